#pragma once
// Ini-format text read the way the system's private-profile functions read a
// file, for fuzz targets whose readers take their values through those
// functions: "[name]" starts a section, "key=value" lines fill it, names
// compare without regard to case, the first of two equal keys wins, and
// blanks around keys and values are dropped, as are double quotes around a
// whole value.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace klv::fuzz {

class IniText {
public:
    // UTF-16 little-endian when the bytes begin with FF FE (as the info files
    // do), else one character per byte.
    static IniText FromBytes(const uint8_t* data, size_t size);
    explicit IniText(std::u16string_view text);

    // Section names in file order.
    std::vector<std::u16string> SectionNames() const;
    bool Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const;

private:
    std::vector<std::u16string> sectionNames_;
    // Section and key, both in lower case and joined by a NUL, to the value.
    std::map<std::u16string, std::u16string> values_;
};

}  // namespace klv::fuzz
