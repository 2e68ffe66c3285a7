#pragma once
// The version of the settings library installed beside the materials
// database: the text the pages' header shows after "Library Version".
#include <string>

namespace klv::zrvgui {

// The version of "<program files>\KLVDB\ZRVGUI.DLL"; empty when the file or
// its version information cannot be read.
std::wstring InstalledLibraryVersion();

}  // namespace klv::zrvgui
