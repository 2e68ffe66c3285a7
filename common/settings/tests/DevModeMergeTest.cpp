/*
 * Checks how MergeDevMode turns a source record, which may be absent or invalid, into the record
 * handed on. A valid source is copied, anything else gives way to the defaults, and a settings
 * file named in the result is then loaded over it. The fake host serves those files from memory
 * and counts the loads. Most comparisons are byte for byte, so they cover the whole record and not
 * just the fields a test mentions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/settings/DevModeSettings.h"
#include "common/settings/tests/FakeDevModeHost.h"

namespace klv {
namespace {

using test::FakeDevModeHost;
using test::SomePrinter;

class DevModeMerge : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultDevMode(host, SomePrinter(), &defaults);
        // Starts from the defaults and moves away from them in several places, so that a merge
        // which wrongly fell back to the defaults would fail the byte compare.
        valid = defaults;
        valid.Pens[3].Power = 123;
        valid.Mirror = 1;
        SetScanResolution(valid, 250);
        // The fields the settings library and the driver user interface
        // added to the record travel with it.
        valid.HelpShown = 1;
        valid.OriginX = -250;
        valid.OriginY = 4000;
        valid.CurrentPage = 1;
        valid.ZAxisControl = 1;
        valid.Pens[5].Laser = PenLaserBottom;
    }
    FakeDevModeHost host;
    EngraverDevMode defaults;
    EngraverDevMode valid;
};

TEST_F(DevModeMerge, ValidSourceIsCopiedWhole) {
    EngraverDevMode target;
    // Filled with a pattern so that bytes the merge leaves unwritten differ from the source.
    std::memset(&target, 0x77, sizeof target);
    EXPECT_EQ(MergeDevMode(host, SomePrinter(), &valid, &target), 1);
    EXPECT_EQ(std::memcmp(&target, &valid, sizeof target), 0);
    EXPECT_EQ(host.loads, 0);
}

// A sheet's edits set the flag; whatever a merge hands on (a new sheet's
// copy, a caller's output, the stored copy) starts clean, also in place.
TEST_F(DevModeMerge, TheTargetNeverCarriesTheDirtyFlag) {
    EngraverDevMode edited = valid;
    edited.SettingsDirty = 1;
    EngraverDevMode target;
    ASSERT_EQ(MergeDevMode(host, SomePrinter(), &edited, &target), 1);
    EXPECT_EQ(target.SettingsDirty, 0);
    target.SettingsDirty = 0;
    EXPECT_EQ(target.Pens[3].Power, 123) << "the rest is copied as it was";
    // Source and target are the same record here, so the flag must be cleared even when there is
    // nothing to copy.
    ASSERT_EQ(MergeDevMode(host, SomePrinter(), &edited, &edited), 1);
    EXPECT_EQ(edited.SettingsDirty, 0);
}

TEST_F(DevModeMerge, InvalidSourcesAreReplacedByDefaults) {
    struct Corruption {
        const char* what;
        std::function<void(EngraverDevMode&)> apply;
    };
    // Each entry spoils one thing in an otherwise valid record, so each check is proved on its
    // own.
    const Corruption corruptions[] = {
        {"dmSize", [](EngraverDevMode& r) { r.dm.dmSize = 156; }},
        {"dmDriverExtra", [](EngraverDevMode& r) { r.dm.dmDriverExtra = 3576; }},
        {"dmSpecVersion", [](EngraverDevMode& r) { r.dm.dmSpecVersion = 0x0400; }},
        {"dmDriverVersion", [](EngraverDevMode& r) { r.dm.dmDriverVersion = 0x3000; }},
        {"Magic", [](EngraverDevMode& r) { r.Magic = 0x4777; }},
        {"stamp differs by one character", [](EngraverDevMode& r) { r.VersionStamp[3] ^= 1; }},
        {"stamp is longer",
         [](EngraverDevMode& r) {
             // Index length is the place of the terminator; a character there makes the stamp run
             // on past the expected text.
             r.VersionStamp[std::char_traits<char16_t>::length(kDriverVersionStamp)] = u'x';
         }},
        {"stamp is shorter",
         [](EngraverDevMode& r) {
             // Ends the text one character early, which a compare limited to the shorter length
             // would miss.
             r.VersionStamp[std::char_traits<char16_t>::length(kDriverVersionStamp) - 1] = 0;
         }},
    };
    for (const Corruption& c : corruptions) {
        SCOPED_TRACE(c.what);
        EngraverDevMode source = valid;
        c.apply(source);
        EXPECT_EQ(IsValidDevMode(&source), 0);
        EngraverDevMode target;
        std::memset(&target, 0x77, sizeof target);
        // An invalid source is no failure: the result is still 1, with the defaults in the target.
        EXPECT_EQ(MergeDevMode(host, SomePrinter(), &source, &target), 1);
        EXPECT_EQ(std::memcmp(&target, &defaults, sizeof target), 0);
    }
    EXPECT_EQ(IsValidDevMode(nullptr), 0);
    // The defaults name no settings file, so none is loaded.
    EXPECT_EQ(host.loads, 0);
}

TEST_F(DevModeMerge, MissingSourceGivesDefaults) {
    EngraverDevMode target;
    EXPECT_EQ(MergeDevMode(host, SomePrinter(), nullptr, &target), 1);
    EXPECT_EQ(std::memcmp(&target, &defaults, sizeof target), 0);
}

TEST_F(DevModeMerge, NamedSettingsFileOverridesOnEveryMerge) {
    EngraverDevMode file = defaults;
    file.DPI = 777;
    file.Pens[0].Power = 42;
    // The key has to equal the path put into SettingsFile below, since the fake host finds the
    // file by it.
    host.files[u"C:\\jobs\\plaque.las"] = file;
    CopyToField(valid.SettingsFile, u"C:\\jobs\\plaque.las");

    EngraverDevMode target;
    ASSERT_EQ(MergeDevMode(host, SomePrinter(), &valid, &target), 1);
    EXPECT_EQ(target.DPI, 777u);
    EXPECT_EQ(target.Pens[0].Power, 42);
    // The record behind the file has the default power for this pen, yet the source's 123 survives
    // the load.
    EXPECT_EQ(target.Pens[3].Power, 123) << "what the file does not hold stays";

    // Merging the result again loads the file again, over the changed value.
    target.Pens[0].Power = 900;
    // The first merge passed the file name on with the rest of the record, so this one loads
    // again: 900 becomes 42 and the count reaches 2.
    EngraverDevMode again;
    ASSERT_EQ(MergeDevMode(host, SomePrinter(), &target, &again), 1);
    EXPECT_EQ(again.Pens[0].Power, 42);
    EXPECT_EQ(host.loads, 2);
}

TEST_F(DevModeMerge, MissingFileLeavesTheRecordAsItWas) {
    CopyToField(valid.SettingsFile, u"C:\\gone.las");
    EngraverDevMode target;
    ASSERT_EQ(MergeDevMode(host, SomePrinter(), &valid, &target), 1);
    // The name of the absent file stays in the record too, and the merge still reports 1.
    EXPECT_EQ(std::memcmp(&target, &valid, sizeof target), 0);
}

TEST_F(DevModeMerge, MissingPrinterOrTargetFails) {
    EngraverDevMode target;
    std::memset(&target, 0x77, sizeof target);
    const EngraverDevMode before = target;
    EXPECT_EQ(MergeDevMode(host, nullptr, &valid, &target), 0);
    EXPECT_EQ(std::memcmp(&target, &before, sizeof target), 0);
    EXPECT_EQ(MergeDevMode(host, SomePrinter(), &valid, nullptr), 0);
}

TEST_F(DevModeMerge, MergeIntoItselfKeepsTheRecord) {
    EngraverDevMode record = valid;
    // The fixture's record names no file and has a clean flag, so merging in place must not change
    // a byte.
    EXPECT_EQ(MergeDevMode(host, SomePrinter(), &record, &record), 1);
    EXPECT_EQ(std::memcmp(&record, &valid, sizeof record), 0);
}

}  // namespace
}  // namespace klv
