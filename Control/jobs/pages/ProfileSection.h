#pragma once
// One section of an ini-format file such as a job's info file. On Windows the
// operating system's profile functions stand behind it; tests use a map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

class ProfileSection {
public:
    virtual ~ProfileSection() = default;

    virtual bool WriteText(std::u16string_view key, std::u16string_view value) = 0;
    // The key's text, at most capacity - 1 characters; empty when missing.
    virtual std::u16string ReadText(std::u16string_view key, size_t capacity) = 0;
    // The key's leading decimal integer; the default when the key is missing.
    virtual int32_t ReadInt(std::u16string_view key, int32_t defaultValue) = 0;

    // A block of bytes in the profile functions' struct form: two upper-case
    // hexadecimal digits per byte, then the low byte of the bytes' sum the
    // same way. The defaults go through WriteText and ReadText.
    virtual bool WriteStruct(std::u16string_view key, const void* data, size_t size);
    // False, with the destination unchanged, when the key is missing, its
    // length does not fit the size or the checksum differs.
    virtual bool ReadStruct(std::u16string_view key, void* data, size_t size);
};

// The struct form of a block, and the block of a struct-form text.
std::u16string FormatProfileStruct(const void* data, size_t size);
bool ParseProfileStruct(std::u16string_view text, void* data, size_t size);

}  // namespace klv
