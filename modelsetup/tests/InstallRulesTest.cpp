#include <gtest/gtest.h>

#include "modelsetup/InstallRules.h"

namespace klv::install {
namespace {

TEST(InstallRules, ModelMask) {
    struct Case {
        bool checked[kModelCount];
        uint32_t mask;
    };
    const Case cases[] = {
        {{false, true, false, true, false}, 640},  // Model 40 and Model 62
        {{false, false, false, false, true}, 1024}, {{true, false, false, false, false}, 64},
        {{true, true, true, true, true}, 0x7C0},    {{false, false, false, false, false}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskFromChecks(c.checked), c.mask);

    // 0x440 checks Model 38 and Model 64; bits outside the five are not read.
    const bool expected[kModelCount] = {true, false, false, false, true};
    for (size_t i = 0; i < kModelCount; ++i) {
        EXPECT_EQ(BoxCheckedBy(0x440, i), expected[i]) << i;
        EXPECT_EQ(BoxCheckedBy(0xFFFFF83F, i), false) << i;
    }
}

TEST(InstallRules, ExitCodes) {
    EXPECT_EQ(ExitCodeForDialog(640), 640);
    EXPECT_EQ(ExitCodeForDialog(0), kExitCancelled);
    // A dialog that could not be shown is neither a cancel nor a Windows too old.
    EXPECT_EQ(ExitCodeForDialog(-1), kExitNoDialog);
    EXPECT_NE(kExitNoDialog, kExitWindowsTooOld);
    EXPECT_NE(kExitNoDialog, kExitCancelled);
}

TEST(InstallRules, WindowsVersions) {
    struct Case {
        bool nt;
        uint32_t major, minor;
        bool accepted;
    };
    const Case cases[] = {
        {true, 5, 0, false},  // 2000
        {true, 5, 1, true},   // XP
        {true, 5, 2, true},   // Server 2003
        {true, 6, 0, true},   // Vista
        {true, 6, 1, true},   // 7
        {true, 6, 3, true},  {true, 7, 0, false},  {true, 10, 0, false},
        {true, 4, 0, false}, {false, 5, 1, false},  // not of the NT family
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsVersionAccepted(c.nt, c.major, c.minor), c.accepted) << c.major << '.' << c.minor;
}

TEST(InstallRules, OwnerNumber) {
    struct Case {
        const char16_t* line;
        bool ok;
        int32_t number;
    };
    const Case cases[] = {
        {u"1234", true, 1234},
        {u"  65562 trailing", true, 65562},
        {u"-5", true, -5},
        {u"+7x", true, 7},
        {u"2147483647", true, INT32_MAX},
        {u"-2147483648", true, INT32_MIN},
        {u"2147483648", false, 0},
        {u"99999999999999999999", false, 0},
        {u"", false, 0},
        {u"x12", false, 0},
        {u"-", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        int32_t number = 0;
        EXPECT_EQ(ParseOwnerNumber(c.line, number), c.ok);
        if (c.ok) {
            EXPECT_EQ(number, c.number);
        }
    }
}

TEST(InstallRules, Languages) {
    EXPECT_EQ(LanguageIndex(true, 4), 4u);
    EXPECT_EQ(LanguageIndex(true, 9), 0u);
    EXPECT_EQ(LanguageIndex(false, 4), 0u);
    uint32_t ids[2] = {};
    // Deutsch looks in its 26000 block first, then in English.
    ASSERT_EQ(LocalizedIdCandidates(4, 20005, ids), 2u);
    EXPECT_EQ(ids[0], 26005u);
    EXPECT_EQ(ids[1], 20005u);
    ASSERT_EQ(LocalizedIdCandidates(0, 20006, ids), 1u);
    EXPECT_EQ(ids[0], 20006u);
    ASSERT_EQ(LocalizedIdCandidates(6, 20007, ids), 1u);  // Japanese has no block
    EXPECT_EQ(ids[0], 20007u);
    EXPECT_EQ(LocalizedIdCandidates(9, 20001, ids), 0u);
    EXPECT_EQ(LanguageBase(3), 28000u);
    EXPECT_EQ(LanguageBase(8), 0u);
}

}  // namespace
}  // namespace klv::install
