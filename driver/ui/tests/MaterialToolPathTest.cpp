#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/ui/MaterialToolPath.h"

namespace klv {
namespace {

// The path is as long as the driver directory makes it: a directory of
// MAX_PATH characters and more still gives the whole path in a buffer sized
// for it, and a buffer one character short is refused, never overrun.
TEST(MaterialToolPath, LongDirectoriesGiveTheWholePath) {
    const std::u16string shortDir = u"C:\\Windows\\system32\\spool\\drivers\\w32x86";
    const std::u16string longDir = u"C:\\" + std::u16string(400, u'd');
    for (const std::u16string& dir : {shortDir, longDir, longDir + u"\\"}) {
        for (bool version : {false, true}) {
            const std::u16string expected =
                dir + (dir.back() == u'\\' ? u"" : u"\\") + (version ? u"3\\" : u"") + u"klvdb.exe";
            const size_t capacity = MaterialToolPathCapacity(dir);
            ASSERT_GE(capacity, expected.size() + 1);
            auto path = std::make_unique<char16_t[]>(capacity);
            ASSERT_TRUE(MaterialToolPath(dir, version, path.get(), capacity));
            EXPECT_EQ(std::u16string(path.get()), expected);
            // Exactly as long as needed fits; one less is refused.
            auto exact = std::make_unique<char16_t[]>(expected.size() + 1);
            EXPECT_TRUE(MaterialToolPath(dir, version, exact.get(), expected.size() + 1));
            auto tight = std::make_unique<char16_t[]>(expected.size());
            EXPECT_FALSE(MaterialToolPath(dir, version, tight.get(), expected.size()));
        }
    }
}

TEST(MaterialToolPath, FolderOfAPath) {
    EXPECT_EQ(FolderLength(u"C:\\drivers\\3\\klvdb.exe"), 12u);
    EXPECT_EQ(FolderLength(u"klvdb.exe"), 0u);
}

}  // namespace
}  // namespace klv
