#pragma once
// The install helper's texts: its language's block first, then English,
// else "????".
#include <windows.h>

#include "common/framework/StringSource.h"

namespace klv::install {

class InstallStrings final : public StringSource {
public:
    InstallStrings(HINSTANCE module, uint32_t languageIndex) : module_(module), language_(languageIndex) {}
    int Load(uint32_t id, char16_t* buffer, int capacity) const override;

private:
    HINSTANCE module_;
    uint32_t language_;
};

// "Language" under the helper's key, kept when it reads and is in the table.
uint32_t ReadLanguageIndex();

}  // namespace klv::install
