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
    virtual bool WriteText(std::u16string_view key, std::u16string_view value) = 0;
    // The key's text, at most capacity - 1 characters; empty when missing.
    virtual std::u16string ReadText(std::u16string_view key, size_t capacity) = 0;
    // The key's leading decimal integer; the default when the key is missing.
    virtual int32_t ReadInt(std::u16string_view key, int32_t defaultValue) = 0;

protected:
    ~ProfileSection() = default;
};

}  // namespace klv
