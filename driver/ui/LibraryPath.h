#pragma once
// Where the driver finds the printer settings library and its companions:
// only in the folder the installation registered, by full path. The
// libraries run inside the printing application, whose current folder the
// system would search for a bare or relative name.
#include <cstddef>
#include <string_view>

namespace klv {

// The companions, in the order they are loaded before the settings library.
constexpr char16_t kSliderLibraryFile[] = u"SLIDER.DLL";
constexpr char16_t kDatabaseClientFile[] = u"FBCLIENT.DLL";

// True for a drive path ("C:\...") or a network path ("\\server\...").
bool IsFullFolderPath(std::u16string_view folder);

// folder + "\" + file into `path` (capacity in characters, NUL included);
// false, with an empty path, when the folder is not a full path, the file
// name is empty or names a folder, or the result does not fit.
bool LibraryPathInFolder(std::u16string_view folder, std::u16string_view file, char16_t* path,
                         size_t capacity);

}  // namespace klv
