#pragma once
// The user-level options of the control panel (and of the printer settings
// library) in "NRQINFO.INI", section "SETTINGS", one integer per key, in a
// folder of the common application data folder. Every read and write goes to
// the file; nothing is cached. Values are stored as their 32-bit unsigned
// text ("%u"), so a negative value reads back as itself.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Control/panel/settings/ProfileHost.h"

namespace klv {

inline constexpr char16_t kSettingsFileName[] = u"NRQINFO.INI";
inline constexpr char16_t kSettingsSection[] = u"SETTINGS";
// The control panel's product-line word: its file lies in the folder "KLVZRV".
inline constexpr char16_t kControlPanelProductLine[] = u"ZRV";
// Longest path the system's ini functions take, terminator included.
inline constexpr size_t kSettingsPathCapacity = 260;

// Keys of the section.
inline constexpr char16_t kLangKey[] = u"Lang";                // current language index
inline constexpr char16_t kMetricKey[] = u"Metric";            // 1 millimetres, 0 inches
inline constexpr char16_t kRetailModeKey[] = u"RetailMode";    // kRetail* bits, set at installation
inline constexpr char16_t kPowerTopKey[] = u"PowerTop";        // top laser's power; 0 when absent
inline constexpr char16_t kPowerBottomKey[] = u"PowerBottom";  // bottom laser's power; 0 when absent
inline constexpr char16_t kAirAssistKey[] = u"AirAssist";      // 1 when the engraver reports air assist
inline constexpr char16_t kTwinbeamKey[] = u"Twinbeam";        // 1 when it reports the two-beam module
inline constexpr char16_t kDualHeadKey[] = u"DualHead";        // machine options of the system pages
inline constexpr char16_t kExhaustAirflowKey[] = u"ExhaustAirflow";
inline constexpr char16_t kAutoZKey[] = u"AutoZ";
inline constexpr char16_t kDisableGoHomeKey[] = u"DisableGoHome";
inline constexpr char16_t kDisableZHomingKey[] = u"DisableZHoming";
inline constexpr char16_t kTravelExhaustKey[] = u"TravelExhaust";
inline constexpr char16_t kReducedPerformanceKey[] = u"ReducedPerformance";
inline constexpr char16_t kAlwaysHomeXyKey[] = u"AlwaysHomeXy";
inline constexpr char16_t kAutoMessageOptionKey[] = u"AutoMessageOption";  // the automation port's option
inline constexpr char16_t kWizardOnlyKey[] = u"WizardOnly";  // the library's materials-only mode

// Bits of "RetailMode".
inline constexpr int32_t kRetailNoSystemPage = 1;     // the control panel's sheet has no system page
inline constexpr int32_t kRetailPlainStoredJobs = 2;  // the stored-jobs dialog hides its managing controls
inline constexpr int32_t kRetailMaterialsPage = 4;    // the library's materials page in retail form

// One settings file: where it lies and the host that reads and writes it.
class SettingsFile {
public:
    // Builds the path: the host's common application data path for the
    // word, then "\NRQINFO.INI". When the folder cannot be read (or the path
    // would not fit) the path stays as it was, empty at first: every read
    // then gives its default and every write fails.
    void Init(ProfileHost& host, std::u16string_view productLine);
    const std::u16string& Path() const { return state_.path; }
    // Reads the key with the value's current content as the default, stores
    // the result in the value and returns it.
    int32_t Read(const char16_t* key, int32_t& value) const;
    // Writes the value as its 32-bit unsigned text; false when the write failed.
    bool Write(const char16_t* key, int32_t value) const;

private:
    struct State {
        std::u16string path;                       // empty: no usable file
        std::unique_ptr<ProfileSection> settings;  // section "SETTINGS" of the file; null with no path
    };
    State state_;
};

// The process's settings file, set up once at start-up (before any read);
// the functions below use it.
SettingsFile& ProcessSettingsFile();
void InitSettingsFile(ProfileHost& host, std::u16string_view productLine);
const std::u16string& GetSettingsFilePath();
int32_t ReadSetting(const char16_t* key, int32_t& value);
bool WriteSetting(const char16_t* key, int32_t value);

// "RetailMode" (0 when missing) has one of the mask's bits.
bool IsRetailMode(int32_t mask);

// The single keys the control panel reads and writes by name.
int32_t ReadPowerTopSetting(int32_t& value);
int32_t ReadPowerBottomSetting(int32_t& value);
int32_t ReadAirAssistSetting(int32_t& value);
int32_t ReadTwinbeamSetting(int32_t& value);
int32_t ReadLanguageSetting(int32_t& value);
bool WritePowerTopSetting(int32_t value);
bool WritePowerBottomSetting(int32_t value);
bool WriteAirAssistSetting(int32_t value);
bool WriteTwinbeamSetting(int32_t value);
bool WriteLanguageSetting(int32_t value);

}  // namespace klv
