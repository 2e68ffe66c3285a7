#pragma once
// Names in the queue folder: the numbered info files, and the test that a
// path read from an info file (which any signed-in user may edit) names a
// file directly inside the folder before the queue deletes or overwrites it.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

// folder + "\~KLV%03u.DAT" (at least three digits: ~KLV000.DAT, ~KLV012.DAT).
std::u16string InfoFileName(std::u16string_view folder, uint32_t position);

// True when the path is the folder (compared without regard to the case of
// ASCII letters), a backslash and one plain file name: no further folder,
// no "." or "..", no drive, stream or wildcard characters.
bool IsFileInFolder(std::u16string_view folder, std::u16string_view path);

}  // namespace klv
