#pragma once
// Where the material database page finds the materials program: in the
// printer driver directory the spooler names, as help is found, never in a
// folder the caller's environment chooses. The path is as long as the
// directory makes it: the caller sizes its buffer from
// MaterialToolPathCapacity.
#include <cstddef>
#include <string_view>

namespace klv {

// The materials program's file name.
inline constexpr char16_t kMaterialToolName[] = u"klvdb.exe";

// Characters (with the terminating NUL) the program's path needs under
// `driverDirectory`, in the directory itself or in its version folder.
size_t MaterialToolPathCapacity(std::u16string_view driverDirectory);

// The program's path in the driver directory, or in its version folder "3";
// false (nothing usable written) when `capacity` is too small.
bool MaterialToolPath(std::u16string_view driverDirectory, bool inVersionFolder, char16_t* path,
                      size_t capacity);

// The length of the folder part of a path (up to its last backslash, which
// is not counted); 0 when the path names no folder.
size_t FolderLength(std::u16string_view path);

}  // namespace klv
