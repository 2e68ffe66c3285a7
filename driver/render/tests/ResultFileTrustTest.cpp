// Which result folders and files of the materials program the driver writes
// and believes: its own, never a link, another user's or a file with a second
// name.
#include "driver/render/ResultFileTrust.h"

#include <gtest/gtest.h>

namespace klv {
namespace {

constexpr char16_t kDriver[] = u"S-1-5-21-100-200-300-1000";  // the account the driver runs as
constexpr char16_t kOtherUser[] = u"S-1-5-21-100-200-300-1001";
constexpr uint32_t kNormalFile = 0x20;  // the archive attribute alone

TEST(ResultFileTrust, Folder) {
    struct Case {
        uint32_t attributes;
        const char16_t* owner;
        ResultEntryVerdict verdict;
    };
    const Case cases[] = {
        {kAttributeDirectory, kSystemAccount, ResultEntryVerdict::Trusted},
        {kAttributeDirectory, kAdministratorsGroup, ResultEntryVerdict::Trusted},
        {kAttributeDirectory, kDriver, ResultEntryVerdict::Trusted},
        {kAttributeDirectory, kOtherUser, ResultEntryVerdict::ForeignOwner},
        {kAttributeDirectory, u"S-1-5-32-545", ResultEntryVerdict::ForeignOwner},  // the users group
        {kAttributeDirectory, u"S-1-1-0", ResultEntryVerdict::ForeignOwner},       // everyone
        {kAttributeDirectory, u"", ResultEntryVerdict::ForeignOwner},              // unreadable
        {kAttributeDirectory, u"S-1-5-18-1", ResultEntryVerdict::ForeignOwner},    // not the system itself
        // A junction or directory link, even one the system made, leads elsewhere.
        {kAttributeDirectory | kAttributeReparsePoint, kSystemAccount, ResultEntryVerdict::Link},
        {kNormalFile, kSystemAccount, ResultEntryVerdict::WrongKind},
    };
    for (const Case& c : cases) {
        ResultEntryFacts facts;
        facts.attributes = c.attributes;
        facts.owner = c.owner;
        EXPECT_EQ(JudgeResultFolder(facts, kDriver), c.verdict) << "case " << &c - cases;
    }
}

TEST(ResultFileTrust, File) {
    struct Case {
        uint32_t attributes;
        const char16_t* owner;
        uint32_t names;
        uint64_t bytes;
        ResultEntryVerdict verdict;
    };
    const Case cases[] = {
        {kNormalFile, kSystemAccount, 1, 0, ResultEntryVerdict::Trusted},
        {kNormalFile, kAdministratorsGroup, 1, kLargestResultFileBytes, ResultEntryVerdict::Trusted},
        {kNormalFile, kDriver, 1, 40, ResultEntryVerdict::Trusted},
        {kNormalFile, kOtherUser, 1, 40, ResultEntryVerdict::ForeignOwner},
        {kNormalFile | kAttributeReparsePoint, kSystemAccount, 1, 0, ResultEntryVerdict::Link},
        {kNormalFile, kSystemAccount, 2, 40, ResultEntryVerdict::SeveralNames},
        {kNormalFile, kSystemAccount, 0, 40, ResultEntryVerdict::SeveralNames},  // a count that cannot be
        {kNormalFile, kSystemAccount, 1, kLargestResultFileBytes + 1, ResultEntryVerdict::TooLarge},
        {kAttributeDirectory, kSystemAccount, 1, 0, ResultEntryVerdict::WrongKind},
    };
    for (const Case& c : cases) {
        ResultEntryFacts facts{c.attributes, c.names, c.bytes, c.owner};
        EXPECT_EQ(JudgeResultFile(facts, kDriver), c.verdict) << "case " << &c - cases;
    }
}

// A volume without owners (FAT) cannot be secured; a link is still refused.
TEST(ResultFileTrust, VolumeWithoutOwners) {
    ResultEntryFacts folder;
    folder.attributes = kAttributeDirectory;
    folder.ownersKept = false;
    EXPECT_EQ(JudgeResultFolder(folder, kDriver), ResultEntryVerdict::Trusted);
    folder.attributes |= kAttributeReparsePoint;
    EXPECT_EQ(JudgeResultFolder(folder, kDriver), ResultEntryVerdict::Link);
    ResultEntryFacts file;
    file.attributes = kNormalFile;
    file.ownersKept = false;
    EXPECT_EQ(JudgeResultFile(file, kDriver), ResultEntryVerdict::Trusted);
    file.bytes = kLargestResultFileBytes + 1;
    EXPECT_EQ(JudgeResultFile(file, kDriver), ResultEntryVerdict::TooLarge);
}

TEST(ResultFileTrust, UnknownDriverAccountTrustsOnlyTheSystemAndAdministrators) {
    EXPECT_TRUE(OwnerTrusted(kSystemAccount, u""));
    EXPECT_TRUE(OwnerTrusted(kAdministratorsGroup, u""));
    EXPECT_FALSE(OwnerTrusted(u"", u""));
    EXPECT_FALSE(OwnerTrusted(kOtherUser, u""));
}

}  // namespace
}  // namespace klv
