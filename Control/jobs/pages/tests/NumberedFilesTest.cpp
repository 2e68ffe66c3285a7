/*
 * Checks the naming of numbered file families and their stop at the first gap, using file
 * operations held in memory. The fake keeps the existing paths in a set and logs copies and
 * deletions in call order, so a test can compare either the names left over or the exact
 * operations.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Control/jobs/pages/NumberedFiles.h"

namespace klv {
namespace {

class FakeFiles : public NumberedFileSystem {
public:
    std::set<std::u16string> present;
    std::vector<std::u16string> log;

    bool Exists(const std::u16string& path) override { return present.count(path) != 0; }
    void Copy(const std::u16string& from, const std::u16string& to) override {
        log.push_back(u"copy " + from + u" " + to);
        // The target becomes present, so a later Exists finds it as it would on a disk.
        present.insert(to);
    }
    void Delete(const std::u16string& path) override {
        log.push_back(u"delete " + path);
        present.erase(path);
    }
};

TEST(NumberedFiles, StemIsTheNameBeforeItsLastExtension) {
    const struct {
        const char16_t* name;
        const char16_t* extension;
        const char16_t* stem;
    } cases[] = {
        {u"a.BMP", u".BMP", u"a"},
        {u"C:\\Q\\job.TMP.BMP", u".BMP", u"C:\\Q\\job.TMP"},
        {u"x.BMP.BMP", u".BMP", u"x.BMP"},
        {u".BMP", u".BMP", u".BMP"},        // at the first character: the whole name
        {u"job.TMP", u".BMP", u"job.TMP"},  // no extension: the whole name
        {u"a.bmp", u".BMP", u"a.bmp"},      // the extension's case matters
    };
    for (const auto& c : cases) EXPECT_EQ(NumberedFileStem(c.name, c.extension), c.stem);
    EXPECT_EQ(NumberedFileName(u"job.TMP", 12, u".BMP"), u"job.TMP_12.BMP");
}

TEST(NumberedFiles, DeleteStopsAtTheFirstGap) {
    FakeFiles files;
    // Number 3 is missing, so a_4 must survive although its name fits the family.
    files.present = {u"a_1.BMP", u"a_2.BMP", u"a_4.BMP"};
    DeleteNumberedFiles(u"a.BMP", u".BMP", files);
    EXPECT_EQ(files.present, (std::set<std::u16string>{u"a_4.BMP"}));
}

TEST(NumberedFiles, CopyRenamesTheFamilyAndStopsAtTheFirstGap) {
    FakeFiles files;
    files.present = {u"x_1.BMP", u"x_2.BMP", u"x_4.BMP"};
    // Only the last ".BMP" is taken off the target, which leaves the stem "job.TMP".
    CopyNumberedFiles(u"x.BMP", u"job.TMP.BMP", u".BMP", files);
    // The log shows the order as well as that x_4 was not copied.
    EXPECT_EQ(files.log,
              (std::vector<std::u16string>{u"copy x_1.BMP job.TMP_1.BMP", u"copy x_2.BMP job.TMP_2.BMP"}));
}

}  // namespace
}  // namespace klv
