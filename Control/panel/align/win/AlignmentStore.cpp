/*
 * Moves the alignment values between memory and the registry. The targets are one string under a
 * name made from the field's width and height, while the four firing numbers are shared by every
 * field size. Loading puts defaults in place first and lets stored values replace them.
 */
#include "Control/panel/align/win/AlignmentStore.h"

#include <windows.h>

#include "common/framework/win/Registry.h"

namespace klv::align {
namespace {

constexpr wchar_t kKey[] = L"Software\\KLV\\NRQ";
// The point text is read into this many bytes.
constexpr DWORD kPointTextBytes = 2048;

// Leaves the value untouched when the read fails or the type is not REG_DWORD, so the caller's
// default stands.
bool ReadDword(const wchar_t* name, uint32_t& value) {
    DWORD read = 0, type = 0;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kKey, name, &read, sizeof read, &type) || type != REG_DWORD)
        return false;
    value = read;
    return true;
}

void WriteDword(const wchar_t* name, uint32_t value) {
    const DWORD data = value;
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kKey, name, &data, sizeof data, REG_DWORD);
}

}  // namespace

void LoadAlignment(uint32_t width, uint32_t height, AlignmentValues& values) {
    OpeningTargets(width, height, values.targets);
    const std::u16string name = TargetsValueName(width, height);
    // One element more than the read may fill: 2048 bytes are 1024 characters, and the zeroed
    // 1025th ends the text even if the stored string has no terminator.
    wchar_t text[kPointTextBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, kKey, reinterpret_cast<const wchar_t*>(name.c_str()), text,
                          kPointTextBytes, &type) &&
        type == REG_SZ)
        ParseTargets(reinterpret_cast<const char16_t*>(text), values.targets);
    FiringSettings stored;
    ReadDword(L"AlignPower", stored.power);
    ReadDword(L"AlignTenthSecs", stored.tenthSecs);
    ReadDword(L"AlignFreq", stored.freqKhz);
    ReadDword(L"AlignLaser", stored.laser);
    values.firing = ClampStoredFiring(stored.power, stored.tenthSecs, stored.freqKhz, stored.laser);
}

void SaveAlignment(uint32_t width, uint32_t height, const AlignmentValues& values) {
    const std::u16string name = TargetsValueName(width, height);
    const std::u16string text = FormatTargets(values.targets);
    // The byte count includes the terminator: 10 characters are written as 22 bytes.
    WriteRegistryValue(HKEY_LOCAL_MACHINE, kKey, reinterpret_cast<const wchar_t*>(name.c_str()), text.c_str(),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)), REG_SZ);
    WriteDword(L"AlignPower", values.firing.power);
    WriteDword(L"AlignTenthSecs", values.firing.tenthSecs);
    WriteDword(L"AlignFreq", values.firing.freqKhz);
    WriteDword(L"AlignLaser", values.firing.laser);
}

}  // namespace klv::align
