/*
 * Checks the lists that hold several fields in one text value, separated by blanks and quoted
 * where needed. GetListField, which finds a field by index, is pinned first with literal results
 * and then serves as the measure for ListFieldWalk, which reads fields in sequence. SetListField
 * does the same for AppendListField. The last test closes the circle by quoting, storing and
 * reading back texts that contain separators and quotes.
 */
#include <gtest/gtest.h>

#include "common/base/Utf16.h"
#include "common/settings/SetupList.h"

namespace klv {
namespace {

TEST(SetupList, GetListFieldTable) {
    struct Case {
        const char16_t* value;
        size_t index;
        size_t limit;
        bool found;
        const char16_t* field;
    };
    // The limit counts a terminator, so limit 4 leaves three characters of abcdef. Inside quotes a
    // doubled quote stands for one.
    const Case cases[] = {
        {u"10 20 30", 0, 32, true, u"10"},
        {u"10 20 30", 2, 32, true, u"30"},
        {u"10 20 30", 3, 32, false, u""},
        {u"  \t10\x01\x1f"
         u"20",
         1, 32, true, u"20"},  // every code up to 32 separates
        {u"", 0, 32, false, u""},
        {u"abcdef", 0, 4, true, u"abc"},  // cut to limit - 1
        {u"\"SUPER WIDE\" next", 0, 32, true, u"SUPER WIDE"},
        {u"\"SUPER WIDE\" next", 1, 32, true, u"next"},
        {u"\"\" b", 0, 32, true, u""},  // an empty quoted field still counts
        {u"\"\" b", 1, 32, true, u"b"},
        {u"\"say \"\"hi\"\"\"", 0, 32, true, u"say \"hi\""},
        {u"\"open", 0, 32, true, u"open"},  // unterminated quote: rest of the value
    };
    for (const Case& c : cases) {
        // Starts with other text so that a miss is seen to empty the field and not just leave it
        // alone.
        std::u16string field = u"stale";
        EXPECT_EQ(GetListField(c.value, c.index, c.limit, field), c.found)
            << ToUtf8(c.value) << " #" << c.index;
        EXPECT_EQ(field, c.field) << ToUtf8(c.value) << " #" << c.index;
    }
}

// A walk gives every field exactly as GetListField gives it by index.
TEST(SetupList, WalkGivesTheFieldsByIndex) {
    const char16_t* values[] = {u"10 20 30",
                                u"  \t10\x01\x1f"
                                u"20  ",
                                u"",
                                u"   ",
                                u"abcdef ghijkl",
                                u"\"SUPER WIDE\" next \"\" b",
                                u"\"say \"\"hi\"\"\" x\"y z",
                                u"a \"open"};
    for (const char16_t* value : values) {
        // A walk must step over the rest of a field it has cut, so that the next call starts where
        // a search by index would. Limits 0 and 4 put that to the test with abcdef ghijkl.
        for (size_t limit : {size_t{0}, size_t{4}, size_t{32}}) {
            ListFieldWalk walk(value);
            for (size_t index = 0; index < 8; ++index) {
                std::u16string byIndex = u"stale", walked = u"stale";
                const bool found = GetListField(value, index, limit, byIndex);
                EXPECT_EQ(walk.Next(limit, walked), found)
                    << ToUtf8(value) << " #" << index << " limit " << limit;
                EXPECT_EQ(walked, byIndex) << ToUtf8(value) << " #" << index << " limit " << limit;
                // The first miss is compared as well, and only then does the loop end.
                if (!found) break;
            }
        }
    }
}

// Appending is setting the field after the last one, limit included.
TEST(SetupList, AppendIsSettingTheNextField) {
    struct Case {
        const char16_t* value;
        size_t fields;
        const char16_t* text;
        size_t limit;
    };
    // The last two rows sit around the limit: 1 2 345 has seven characters against a limit of 6,
    // and 1 2 34 has exactly six. Values that end in blanks check that both ways put the same
    // separator before the new field.
    const Case cases[] = {
        {u"", 0, u"1", 32},     {u"   ", 0, u"1", 32},         {u"1 2", 2, u"3", 32},
        {u"1 2 ", 2, u"3", 32}, {u"\"a b\"", 1, u"\"c\"", 32}, {u"1 2", 2, u"345", 6},
        {u"1 2", 2, u"34", 6},
    };
    for (const Case& c : cases) {
        std::u16string set = c.value, appended = c.value;
        // Both the return value and the text must agree, which covers refused calls too.
        EXPECT_EQ(AppendListField(appended, c.text, c.limit), SetListField(set, c.fields, c.text, c.limit))
            << ToUtf8(c.value);
        EXPECT_EQ(appended, set) << ToUtf8(c.value);
    }
}

TEST(SetupList, SetListFieldBuildsAndReplaces) {
    std::u16string value;
    // An index equal to the number of fields appends, so a list can be built from empty by
    // counting up.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(SetListField(value, i, WidenAscii(std::to_string(i * 10))));
    EXPECT_EQ(value, u"0 10 20 30 40 50 60 70");
    EXPECT_TRUE(SetListField(value, 3, u"x"));
    EXPECT_EQ(value, u"0 10 20 x 40 50 60 70");
    EXPECT_FALSE(SetListField(value, 10, u"far")) << "no gap may be left";
    EXPECT_EQ(value, u"0 10 20 x 40 50 60 70");
    std::u16string small = u"1 2";
    // A refused call leaves the old value whole; nothing is cut to make it fit.
    EXPECT_FALSE(SetListField(small, 2, u"345", 6)) << "result beyond the limit";
    EXPECT_EQ(small, u"1 2");
}

TEST(SetupList, QuotedTextsComeBackWhole) {
    const char16_t* texts[] = {u"plain", u"SUPER WIDE", u"", u"\"lead", u"mid\"dle", u"tab\there", u" ] [ "};
    for (const char16_t* text : texts) {
        std::u16string value = u"first";
        ASSERT_TRUE(SetListField(value, 1, QuoteListField(text)));
        // The field after the quoted one shows where the quoting ended. A blank or quote that got
        // out would split the text and push last to another index.
        ASSERT_TRUE(SetListField(value, 2, u"last"));
        std::u16string field;
        EXPECT_TRUE(GetListField(value, 1, 256, field));
        EXPECT_EQ(field, text) << ToUtf8(value);
        EXPECT_TRUE(GetListField(value, 2, 256, field));
        EXPECT_EQ(field, u"last") << ToUtf8(value);
    }
    EXPECT_EQ(QuoteListField(u"plain"), u"plain") << "plain fields are written as before";
}

}  // namespace
}  // namespace klv
