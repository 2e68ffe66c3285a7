/*
 * Checks the stored form of the automation port's entries and the bookkeeping of AutoPortConfig.
 * The parse function is tried directly on odd values; the other tests go through a fake settings
 * section, either saving and loading again or planting keys by hand. Loading is done into a second
 * configuration, so that what is read back can come only from the section.
 */
#include <gtest/gtest.h>

#include "Control/autoport/AutoPortConfig.h"
#include "Control/jobs/pages/tests/FakeProfile.h"

namespace klv {
namespace {

std::u16string Text(size_t length, char16_t fill = u'm') { return std::u16string(length, fill); }

TEST(AutoPortConfigTest, ValuesParseAsStoredOrKeepTheEntry) {
    struct Case {
        const char16_t* value;
        AutoPortInput expected;
    };
    // Each field differs from its default, so a field that was kept can be told from one that was
    // reset.
    const AutoPortInput start{kAutoPauseJob, kAutoMessageAlarm, 3000, u"old"};
    const Case cases[] = {
        {u"1 0 2000", {kAutoStartJob, 0, 2000, u"old"}},  // no bracket: the text stays
        {u"7 64 0 [Load the next plate]", {kAutoMessage, 64, 0, u"Load the next plate"}},
        {u"7 64 0 [a ] inside]", {kAutoMessage, 64, 0, u"a ] inside"}},  // only the final ']' goes
        {u"7 64 0 [no closing", {kAutoMessage, 64, 0, u"no closing"}},
        {u"7 64 0 []", {kAutoMessage, 64, 0, u""}},
        {u"x 1 2 [t]", {kAutoPauseJob, kAutoMessageAlarm, 3000, u"t"}},  // numbers that do not parse stay
        {u"5 48", {kAutoPauseJob, kAutoMessageAlarm, 3000, u"old"}},     // nor do two of three
        {u"  -1\t+2 4294967295 [", {-1, 2, 4294967295u, u"old"}},        // '[' with nothing after it
    };
    for (const Case& c : cases) {
        AutoPortInput entry = start;
        ParseAutoInputValue(c.value, entry);
        // Prints the first four characters to name the failing case. The shortest value, "5 48",
        // has exactly four, so a new case should not be shorter.
        EXPECT_EQ(entry.action, c.expected.action) << std::string(c.value, c.value + 4);
        EXPECT_EQ(entry.messageType, c.expected.messageType);
        EXPECT_EQ(entry.delayMs, c.expected.delayMs);
        EXPECT_TRUE(entry.text == c.expected.text);
    }
}

TEST(AutoPortConfigTest, EveryTextTheDialogTakesSurvivesASaveAndALoad) {
    // The longest length gives "7 64 4000 [", which is 11 characters, then 1023 of text and the
    // bracket: 1035 in all, within the read capacity.
    for (size_t length :
         {size_t{0}, size_t{1}, size_t{511}, size_t{512}, size_t{1000}, kAutoMessageMaxChars}) {
        FakeProfile section;
        AutoPortConfig saved;
        saved.SetInput(2, {kAutoMessage, kAutoMessageInformation, 4000, Text(length)});
        ASSERT_TRUE(saved.SaveInput(section, 2));
        EXPECT_FALSE(saved.InputDirty(2));
        AutoPortConfig loaded;
        loaded.Load(section);
        const AutoPortInput entry = loaded.GetInput(2);
        EXPECT_EQ(entry.text.size(), length);
        EXPECT_EQ(entry.delayMs, 4000u);
        EXPECT_EQ(entry.action, kAutoMessage);
    }
}

TEST(AutoPortConfigTest, ALongerTextIsCutWhenSavedAndAForeignLongValueIsNotLoaded) {
    FakeProfile section;
    AutoPortConfig config;
    // 1223 characters go in, and the expected value below holds 1023 of them.
    config.SetInput(0, {kAutoMessage, kAutoMessageAlarm, 0, Text(kAutoMessageMaxChars + 200)});
    ASSERT_TRUE(config.SaveInput(section, 0));
    EXPECT_EQ(section.keys[u"Input0"], u"7 48 0 [" + Text(kAutoMessageMaxChars) + u"]");

    // After the opening bracket come 1024 characters and the closing one, 1025 in all, one more
    // than the parser takes.
    section.keys[u"Input1"] = u"7 48 0 [" + Text(kAutoMessageMaxChars + 1) + u"]";
    AutoPortConfig loaded;
    loaded.SetInput(1, {0, 0, 0, u"kept"});
    loaded.Load(section);
    EXPECT_TRUE(loaded.GetInput(1).text == u"kept");
    // Only the text is refused; the numbers in front of it are still loaded, so the action goes
    // from 0 to 7.
    EXPECT_EQ(loaded.GetInput(1).action, kAutoMessage);
}

TEST(AutoPortConfigTest, EntriesOutputsAndDirtyFlags) {
    FakeProfile section;
    section.keys[u"Input3"] = u"1 0 2000";
    section.keys[u"Output0"] = u"2";
    section.keys[u"Output1"] = u"seven";  // does not parse: the default stays
    AutoPortConfig config;
    config.Load(section);
    EXPECT_EQ(config.GetInput(3).action, kAutoStartJob);
    EXPECT_EQ(config.GetInput(3).delayMs, 2000u);
    EXPECT_TRUE(config.GetInput(3).text.empty());
    // The default of output 0 is job completed, so this value must have come from the section.
    EXPECT_EQ(config.GetOutput(0), kAutoJobAborted);
    EXPECT_EQ(config.GetOutput(1), kAutoJobAborted);
    EXPECT_EQ(config.GetOutput(7), kAutoJobAborted);  // out of range reads output 0
    EXPECT_EQ(config.GetInput(9).action, config.GetInput(0).action);

    // Nothing dirty is written; an edit is written once.
    const size_t stored = section.keys.size();
    // Saving a clean entry reports success without writing, so the number of keys stays at the
    // three planted above.
    for (int n = 0; n < kAutoPortInputs; ++n) EXPECT_TRUE(config.SaveInput(section, n));
    EXPECT_EQ(section.keys.size(), stored);
    config.SetOutput(1, kAutoJobCompleted);
    config.SetInput(6, {kAutoQuit, 0, 0, u""});  // out of range: nothing
    EXPECT_TRUE(config.OutputDirty(1));
    EXPECT_TRUE(config.SaveOutput(section, 1));
    EXPECT_EQ(section.keys[u"Output1"], u"1");
    EXPECT_FALSE(config.OutputDirty(1));

    int32_t actions[kAutoPortInputs], outputs[kAutoPortOutputs];
    // The snapshot holds the loaded input 3 and both outputs, now the reverse of their defaults.
    config.Functions(actions, outputs);
    EXPECT_EQ(actions[3], kAutoStartJob);
    EXPECT_EQ(outputs[0], kAutoJobAborted);
    EXPECT_EQ(outputs[1], kAutoJobCompleted);
}

}  // namespace
}  // namespace klv
