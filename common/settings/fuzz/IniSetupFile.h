#pragma once
// A settings file read from a fuzzer's ini text, as the system's profile
// functions read one: its first section, values cut at 1024 characters, and
// nothing written.
#include "common/fuzz/IniText.h"
#include "common/settings/EngraverSettingsFile.h"

namespace klv::fuzz {

class IniSetupFile final : public SetupFile {
public:
    explicit IniSetupFile(const IniText& text) : text_(text) {}
    bool FirstSection(std::u16string& name) const override {
        const std::vector<std::u16string> names = text_.SectionNames();
        if (names.empty()) return false;
        name = names.front();
        return true;
    }
    bool ReadValue(std::u16string_view section, std::u16string_view key,
                   std::u16string& value) const override {
        if (!text_.Find(section, key, value)) return false;
        if (value.size() > kValueChars) value.resize(kValueChars);
        return true;
    }
    bool WriteValue(std::u16string_view, std::u16string_view, std::u16string_view) override { return false; }

private:
    static constexpr size_t kValueChars = 1024;  // a value is read as at most 1024 characters
    const IniText& text_;
};

}  // namespace klv::fuzz
