/*
 * Checks that a library path is built only from a folder that is absolute by itself, either a
 * drive with a root or a network share, and from a plain file name.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/LibraryPath.h"

namespace klv {
namespace {

TEST(LibraryPath, OnlyAFullFolderGivesALibraryPath) {
    const struct {
        const char16_t* folder;
        const char16_t* file;
        const char16_t* path;  // null: refused
    } cases[] = {
        {u"C:\\Program Files\\KLVDb", u"ZRVGUI.DLL", u"C:\\Program Files\\KLVDb\\ZRVGUI.DLL"},
        {u"c:\\KLVDb\\", u"SLIDER.DLL", u"c:\\KLVDb\\SLIDER.DLL"},
        {u"D:\\", u"FBCLIENT.DLL", u"D:\\FBCLIENT.DLL"},
        {u"\\\\server\\share", u"KLVGUI.DLL", u"\\\\server\\share\\KLVGUI.DLL"},
        {u"", u"SLIDER.DLL", nullptr},       // no folder: never the bare name
        {u"KLVDb", u"SLIDER.DLL", nullptr},  // relative: the current folder
        {u".\\KLVDb", u"SLIDER.DLL", nullptr},
        {u"C:KLVDb", u"SLIDER.DLL", nullptr},  // relative to the drive's current folder
        {u"\\KLVDb", u"SLIDER.DLL", nullptr},  // relative to the current drive
        {u"C:\\KLVDb", u"", nullptr},
        {u"C:\\KLVDb", u"..\\SLIDER.DLL", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + std::u16string_view(c.folder).size()));
        // The buffer starts non-empty, so a refused call has to clear it for the comparison with
        // the empty string to pass.
        char16_t path[260] = u"x";
        EXPECT_EQ(LibraryPathInFolder(c.folder, c.file, path, 260), c.path != nullptr);
        EXPECT_EQ(std::u16string(path), std::u16string(c.path ? c.path : u""));
    }
}

TEST(LibraryPath, APathThatDoesNotFitIsRefused) {
    // The folder's 8 characters, a separator and the 9 of the file name make 18, so 19 is the
    // exact size with the terminator. With 16 the call fails and leaves an empty string, not a
    // shortened path.
    char16_t path[19];
    EXPECT_TRUE(LibraryPathInFolder(u"C:\\KLVDb", u"ABCDE.DLL", path, 19));
    EXPECT_FALSE(LibraryPathInFolder(u"C:\\KLVDb", u"ABCDE.DLL", path, 16));
    EXPECT_EQ(path[0], u'\0');
}

}  // namespace
}  // namespace klv
