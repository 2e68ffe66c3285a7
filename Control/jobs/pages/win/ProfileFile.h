#pragma once
// A section of an ini-format file through the operating system's profile
// functions (a file that starts with a UTF-16 byte-order mark stays UTF-16).
#include <string>

#include "Control/jobs/pages/ProfileSection.h"

namespace klv {

class ProfileFile : public ProfileSection {
public:
    ProfileFile(std::wstring file, std::wstring section)
        : file_(std::move(file))
        , section_(std::move(section)) {}

    bool WriteText(std::u16string_view key, std::u16string_view value) override;
    std::u16string ReadText(std::u16string_view key, size_t capacity) override;
    int32_t ReadInt(std::u16string_view key, int32_t defaultValue) override;
    bool WriteStruct(std::u16string_view key, const void* data, size_t size) override;
    bool ReadStruct(std::u16string_view key, void* data, size_t size) override;

private:
    std::wstring file_;
    std::wstring section_;
};

}  // namespace klv
