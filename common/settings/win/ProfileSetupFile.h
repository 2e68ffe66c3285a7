#pragma once
// The engraver settings file on disk, read and written through the Windows
// private-profile functions.
#include <windows.h>

#include "common/settings/EngraverSettingsFile.h"

namespace klv {

class ProfileSetupFile : public SetupFile {
public:
    explicit ProfileSetupFile(const wchar_t* path) : path_(path) {}
    bool FirstSection(std::u16string& name) const override;
    bool ReadValue(std::u16string_view section, std::u16string_view key,
                   std::u16string& value) const override;
    bool WriteValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) override;

private:
    const wchar_t* path_;
};

// 0 loaded, -1 the file cannot be opened, -2 another model's file (its first
// section name then goes to `section`, 32 characters with the NUL, when given).
int LoadDevModeFile(const wchar_t* path, EngraverDevMode& record, wchar_t* section);

// 1 written, 0 the file cannot be created or a key could not be written.
int SaveDevModeFile(const wchar_t* path, const EngraverDevMode& record);

}  // namespace klv
