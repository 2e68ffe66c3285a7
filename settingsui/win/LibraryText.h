#pragma once
// A text of the library's string table in the current language.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/FrameworkBuild.h"

namespace klv::zrvgui {

inline std::wstring LibraryText(uint32_t id) {
    constexpr int kTextChars = 256;  // the longest text of the table fits
    wchar_t text[kTextChars];
    LoadFrameworkString(id, text, kTextChars);
    return text;
}

}  // namespace klv::zrvgui
