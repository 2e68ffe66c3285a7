#pragma once
// The Print file of the Motion Parameters dialog in its own encoding. The
// file may be any ini file the engineer picks, the system's own profile files
// included, which are UTF-16: the section is set in the text as the file
// holds it, never by appending 8-bit lines to UTF-16 text.
#include <string>
#include <string_view>
#include <vector>

#include "Control/motion/MotionParameterFields.h"

namespace klv {

// How the bytes of an ini file hold their text.
enum class IniEncoding {
    Bytes,    // 8-bit text without a byte-order mark (ASCII or an ANSI code page)
    Utf8,     // UTF-8 behind its byte-order mark EF BB BF
    Utf16Le,  // UTF-16 little-endian behind FF FE, as the profile functions write it
    Utf16Be,  // UTF-16 big-endian behind FE FF
    Unknown,  // none of these: a zero byte without a mark (binary, or UTF-16
              // without its mark), or UTF-16 of an odd byte count
};

IniEncoding ini_encoding(std::string_view fileBytes);

// The file's bytes with the section's keys set (set_ini_section), written in
// the encoding they came in, byte-order mark included; every character of
// the other lines is kept. False, and `out` left empty, for an Unknown file
// (not an ini file this can change without damage) or without the memory for
// the new text.
bool set_ini_section_in_file(std::string_view fileBytes, std::string_view section,
                             const std::vector<MotionPrintEntry>& entries, std::string& out);

}  // namespace klv
