/*
 * Checks the narrowing of UTF-16 text and the building of file dialog filter lists.
 */
#include <gtest/gtest.h>

#include "common/framework/AnsiText.h"
#include "common/framework/FileDialogFilter.h"
#include "common/framework/tests/FakeStrings.h"

namespace klv {
namespace {

TEST(ToAnsiString, ConvertsOrKeepsTheDestination) {
    std::string narrow = "old";
    EXPECT_TRUE(ToAnsiString(narrow, u"C:\\Q\\KLVPRINTFILE-1.TMP"));
    EXPECT_EQ(narrow, "C:\\Q\\KLVPRINTFILE-1.TMP");
    EXPECT_TRUE(ToAnsiString(narrow, u"caf\u00e9"));
    EXPECT_EQ(narrow, "caf\xe9");
    // These characters have no narrow form here, so the call fails and the earlier text must
    // survive.
    EXPECT_FALSE(ToAnsiString(narrow, u"\u65e5\u672c"));
    EXPECT_EQ(narrow, "caf\xe9");
}

// The s suffix keeps the embedded zeros, where a plain literal would end at the first one. An id
// of 0 for the second description leaves out its pair. The capacities are 128 and 32, so 200
// characters are cut to 127 and 31.
TEST(FileDialogFilter, BuildsTheListWithItsDoubleTerminator) {
    const FakeStrings strings = {
        {2050, u"Print Jobs (*.emf)"}, {2055, u"Any File (*.*)"}, {9, std::u16string(200, u'x')}};
    using namespace std::string_literals;
    EXPECT_EQ(BuildFileDialogFilter(strings, 2050, u"emf", 2055),
              u"Print Jobs (*.emf)\0*.emf\0Any File (*.*)\0*.*\0\0"s);
    EXPECT_EQ(BuildFileDialogFilter(strings, 2050, u"ini", 0), u"Print Jobs (*.emf)\0*.ini\0\0"s);
    // Descriptions are cut to their capacities, terminator included.
    EXPECT_EQ(BuildFileDialogFilter(strings, 9, u"wav", 9),
              std::u16string(127, u'x') + u"\0*.wav\0"s + std::u16string(31, u'x') + u"\0*.*\0\0"s);
}

}  // namespace
}  // namespace klv
