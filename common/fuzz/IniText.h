#pragma once
// Ini-format text read the way the system's private-profile functions read a
// file, for fuzz targets whose readers take their values through those
// functions: "[name]" starts a section, "key=value" lines fill it, names
// compare without regard to case, the first of two equal keys wins, and
// blanks around keys and values are dropped, as are double quotes around a
// whole value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace klv::fuzz {

// Equal texts, compared as bytes in one call: in code built for fuzzing, a
// loop over characters reports every comparison to the fuzzer, and looking
// names up character by character cost more than the readers under test.
struct SameText {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};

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
    // Section and key, both in lower case and joined by a NUL, to the value:
    // hashed, since a reader looks up hundreds of keys per file.
    std::unordered_map<std::u16string, std::u16string, std::hash<std::u16string>, SameText> values_;
    // Where Find builds the name it looks up, kept so that a look-up allocates nothing.
    mutable std::u16string slot_;
};

}  // namespace klv::fuzz
