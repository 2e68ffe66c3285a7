#pragma once
// The alignment dialog's values apart from its windows: the nine targets and
// their stored text, the firing settings with their edits and steps, the
// coordinate text, the fire request's packing and the burst's countdown.
#include <cstddef>
#include <cstdint>
#include <string>

namespace klv::align {

constexpr size_t kTargetCount = 9;
// Targets sit this far inside the field's edges (mils); the bottom row sits
// twice as far up when the dialog opens, once as far after Defaults.
constexpr uint32_t kTargetMarginMils = 1000;
constexpr uint32_t kOpeningBottomMarginMils = 2000;
// The field until the dialog learns the engraver's (mils).
constexpr uint32_t kInitialFieldWidthMils = 24000;
constexpr uint32_t kInitialFieldHeightMils = 12000;

struct TargetPoint {
    uint32_t x = 0;  // mils
    uint32_t y = 0;
};
using Targets = TargetPoint[kTargetCount];

// Power in tenths of a percent, time in tenths of a second, frequency in
// kHz, laser 0 both, 1 top, 2 bottom.
constexpr uint32_t kMinPower = 9, kMaxPower = 1000, kDefaultPower = 30;
constexpr uint32_t kMinTenthSecs = 1, kMaxTenthSecs = 250, kDefaultTenthSecs = 15;
constexpr uint32_t kDefaultFreqKhz = 10;
constexpr uint32_t kLaserBoth = 0, kLaserTop = 1, kLaserBottom = 2;
constexpr uint32_t kDefaultLaser = kLaserBoth;

struct FiringSettings {
    uint32_t power = kDefaultPower;
    uint32_t tenthSecs = kDefaultTenthSecs;
    uint32_t freqKhz = kDefaultFreqKhz;
    uint32_t laser = kDefaultLaser;
};

// Index = row * 3 + column, row 0 at the top. The opening grid keeps the
// bottom row 2000 mils up; the Defaults grid 1000.
void OpeningTargets(uint32_t width, uint32_t height, Targets& targets);
void DefaultsTargets(uint32_t width, uint32_t height, Targets& targets);

// The registry value that holds the targets of a field: "Align24x12".
std::u16string TargetsValueName(uint32_t width, uint32_t height);
// "0:[x,y] 1:[x,y] ... 8:[x,y]" read as far as it goes: targets (and
// coordinates) the text does not supply keep what they had.
void ParseTargets(const char16_t* text, Targets& targets);
std::u16string FormatTargets(const Targets& targets);

// Stored firing values limited to what the dialog itself accepts, so a
// stored value can never fire what a typed one could not: power and time
// clamped to their ranges, a frequency off the 2, 5, 10 list taken as 10
// (the list's last entry, as the spinner counts it), a laser choice above 2
// taken as both.
FiringSettings ClampStoredFiring(uint32_t power, uint32_t tenthSecs, uint32_t freqKhz, uint32_t laser);
// The laser the fire request carries: an engraver without the choice (the
// row is hidden) always fires with 0, whatever is stored.
uint32_t FiredLaser(const FiringSettings& firing, bool hasLaserChoice);

// Edits: the text read (at most 15 characters), taken only within range;
// false leaves the value. Steps: +1 up, -1 down, 0 none; whether it changed.
bool ReadPower(const char16_t* text, uint32_t& power);
bool StepPower(uint32_t& power, int direction);
std::u16string FormatPower(uint32_t power);  // "3.0 %"
bool ReadTenthSecs(const char16_t* text, uint32_t& tenthSecs);
bool StepTenthSecs(uint32_t& tenthSecs, int direction);
std::u16string FormatTenthSecs(uint32_t tenthSecs);  // "1.5"
bool ReadFreq(const char16_t* text, uint32_t& freqKhz);
// Next or previous of 2, 5, 10; nothing past either end.
bool StepFreq(uint32_t& freqKhz, int direction);
std::u16string FormatFreq(uint32_t freqKhz, const std::u16string& unit);  // "10 KHz"
// Up 0 -> 2 -> 1 -> 0, down 0 -> 1 -> 2 -> 0.
void StepLaser(uint32_t& laser, int direction);

// A coordinate as shown: "%umm" in millimetres, else inches with one
// (truncated) decimal and an inch mark.
std::u16string FormatAlignLength(uint32_t mils, bool metric);
// A typed coordinate in mils, taken only above 0 and below the limit (the
// field's width for X, its height for Y).
bool ReadCoordinate(const char16_t* text, bool metric, uint32_t limit, uint32_t& mils);

// The fire request's words: frequency over power, laser over milliseconds.
struct FireRequest {
    uint32_t wParam;
    uint32_t lParam;
};
FireRequest PackFire(const FiringSettings& firing, uint32_t laser);

// The countdown on Activate while a burst lasts, polled every 100 ms.
class FireCountdown {
public:
    FireCountdown(uint32_t tenthSecs, uint32_t startMs)
        : tenthSecs_(tenthSecs)
        , startMs_(startMs)
        , shownSeconds_(tenthSecs / kTenthsPerSecond) {}
    struct Step {
        bool showCaption;  // caption Activate with `seconds`
        uint32_t seconds;
        bool over;  // the burst's time has passed
    };
    Step Poll(uint32_t nowMs);

private:
    static constexpr uint32_t kTenthsPerSecond = 10;
    static constexpr uint32_t kMsPerTenth = 100;
    static constexpr uint32_t kMsPerSecond = 1000;
    uint32_t tenthSecs_;
    uint32_t startMs_;
    uint32_t shownSeconds_;
};

}  // namespace klv::align
