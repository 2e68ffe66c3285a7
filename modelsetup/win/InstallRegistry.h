#pragma once
// The installed-models value the installer and the control panel share.
#include <windows.h>

#include <cstdint>

namespace klv::install {

constexpr wchar_t kInstallKey[] = L"Software\\KLV\\NRQ";

// "InstallModels"; 0 when it is missing or unreadable.
uint32_t ReadInstallModels();
// A failed write is the caller's to ignore: the mask is still the answer.
bool WriteInstallModels(uint32_t mask);

}  // namespace klv::install
