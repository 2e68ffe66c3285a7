#pragma once
// What the machine session knows about the engraver models: families, field
// sizes, lens codes, door bits and the density focus corrections. Portable.
#include <cstdint>

#include "Control/panel/settings/ModelFamilies.h"  // ModelFamily: the family of a model code

namespace klv {

// Families 2, 4 and 5 have a power button and refuse work while switched off.
inline bool HasPowerButton(int32_t family) { return family == 2 || family == 4 || family == 5; }
// Family of the USB product id (four hex digits, any case); -1 when unknown.
int32_t FamilyFromProductId(const char16_t* productId);

// Field size and park position of a model, in sixteenths of a mil.
struct ModelConstants {
    int32_t fieldWidth = 0;
    int32_t fieldHeight = 0;
    int32_t motionA = 0;  // 192000 for every listed model
    int32_t motionB = 0;  // 318080
    int32_t parkX = 0;    // = fieldWidth
    int32_t parkY = 0;
    int32_t reserved[2] = {};
    int32_t motionC = 0;  // 159040
};

// What a model code sets besides its constants: -1 means "leave unchanged".
struct ModelEffects {
    int32_t family = -1;
    int32_t activated = -1;
};

// False (nothing changed) for a code outside the table.
bool LookUpModel(int32_t modelCode, ModelConstants& constants, ModelEffects& effects);

// The engraver's lens code (command 161) for a lens type 1..6.
uint8_t LensCodeFor(int32_t modelFamily, int32_t lensType);
// The lens type the engraver reports in the high byte of its status word.
int32_t LensTypeFromStatus(int32_t modelFamily, uint8_t statusWordHigh);

struct DoorState {
    bool top = true, front = true, rear = true, right = true, left = true;
    bool override = false;
    bool topDoorAccepted = false;

    // Door byte of a report and the status word.
    void Decode(uint8_t doorByte, uint16_t statusWord);
    bool AllClosed() const;
    bool OnlyTopOpen() const;
};

// Focus corrections by lens type and image density (index 0..8).
struct DensityFocusTable {
    int32_t a[9] = {0, 657, 304, 244, 183, 152, 122, 91, 61};
    int32_t b[9] = {0, 12, 6, 4, 2, 2, 2, 0, 0};
    bool present = false;
    bool disabled = false;
    bool applied = false;

    int32_t AValue(int32_t lensType, int32_t index) const;
    int32_t BValue(int32_t lensType, int32_t index) const;
    int32_t Check(int32_t lensType) const;  // 0, or error code 23 / 24
};

// The fire test's pulse train: n pulses of `dwellNs`, the laser on for `onTimeNs` of each.
struct FireTiming {
    uint32_t count = 0;
    uint32_t dwellNs = 0;
    uint32_t onTimeNs = 0;
};
// Duration in ms, frequency in kHz, power in per mille; false when the
// duration and frequency give less than one pulse or a dwell beyond 32 bits.
bool ComputeFireTiming(double durationMs, double frequencyKHz, double powerPerMille, FireTiming& out);

}  // namespace klv
