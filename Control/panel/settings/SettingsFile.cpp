/*
 * Init asks the host for the folder, builds the path and opens the section, and Read and Write
 * then go through that section. Integers travel as unsigned decimal text, which keeps the bit
 * pattern of negative values. The free functions forward to one process-wide SettingsFile, so
 * InitSettingsFile has to run before them; until then reads hand back the caller's value and
 * writes return false.
 */
#include "Control/panel/settings/SettingsFile.h"

#include <cstdio>

namespace klv {
namespace {

// "%u" of the value's 32-bit pattern: -1 is stored as "4294967295".
std::u16string UnsignedText(int32_t value) {
    // The largest 32-bit value has ten digits, so sixteen characters also hold the terminator.
    char digits[16];
    const int length =
        std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(static_cast<uint32_t>(value)));
    // Digits are plain ASCII, so widening char by char gives valid UTF-16.
    return std::u16string(digits, digits + length);
}

}  // namespace

void SettingsFile::Init(ProfileHost& host, std::u16string_view productLine) {
    std::u16string folder;
    if (!host.CommonAppDataPath(productLine, folder) || folder.empty()) return;
    std::u16string path = folder + u"\\" + kSettingsFileName;
    // size() leaves out the terminator, so 259 characters is the longest path accepted.
    if (path.size() >= kSettingsPathCapacity) return;
    std::unique_ptr<ProfileSection> settings = host.OpenSection(path, kSettingsSection);
    if (!settings) return;
    // Both members change together, after the last check, so a failed Init leaves the earlier path
    // and section paired.
    state_.path = std::move(path);
    state_.settings = std::move(settings);
}

int32_t SettingsFile::Read(const char16_t* key, int32_t& value) const {
    // Without a path the system would fall back to a file of its own choice.
    if (!state_.settings) return value;
    // The reader returns the 32-bit word it parsed: "4294967295" is the -1 that was written.
    value = state_.settings->ReadInt(key, value);
    return value;
}

bool SettingsFile::Write(const char16_t* key, int32_t value) const {
    if (!state_.settings) return false;
    return state_.settings->WriteText(key, UnsignedText(value));
}

SettingsFile& ProcessSettingsFile() {
    // Built on the first call and empty until Init succeeds.
    static SettingsFile file;
    return file;
}

void InitSettingsFile(ProfileHost& host, std::u16string_view productLine) {
    ProcessSettingsFile().Init(host, productLine);
}

const std::u16string& GetSettingsFilePath() { return ProcessSettingsFile().Path(); }

int32_t ReadSetting(const char16_t* key, int32_t& value) { return ProcessSettingsFile().Read(key, value); }

bool WriteSetting(const char16_t* key, int32_t value) { return ProcessSettingsFile().Write(key, value); }

bool IsRetailMode(int32_t mask) {
    // The zero matters, since it is the default for a missing key. A stored 3 with mask 2 gives 2,
    // so true; with mask 4 it gives 0, so false.
    int32_t retailMode = 0;
    return (ReadSetting(kRetailModeKey, retailMode) & mask) != 0;
}

int32_t ReadPowerTopSetting(int32_t& value) { return ReadSetting(kPowerTopKey, value); }
int32_t ReadPowerBottomSetting(int32_t& value) { return ReadSetting(kPowerBottomKey, value); }
int32_t ReadAirAssistSetting(int32_t& value) { return ReadSetting(kAirAssistKey, value); }
int32_t ReadTwinbeamSetting(int32_t& value) { return ReadSetting(kTwinbeamKey, value); }
int32_t ReadLanguageSetting(int32_t& value) { return ReadSetting(kLangKey, value); }
bool WritePowerTopSetting(int32_t value) { return WriteSetting(kPowerTopKey, value); }
bool WritePowerBottomSetting(int32_t value) { return WriteSetting(kPowerBottomKey, value); }
bool WriteAirAssistSetting(int32_t value) { return WriteSetting(kAirAssistKey, value); }
bool WriteTwinbeamSetting(int32_t value) { return WriteSetting(kTwinbeamKey, value); }
bool WriteLanguageSetting(int32_t value) { return WriteSetting(kLangKey, value); }

}  // namespace klv
