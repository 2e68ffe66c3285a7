/*
 * Translates between model codes, lens types, status bits and physical values, mostly by small
 * fixed tables. Codes outside a table give 0 or false instead of an out-of-range read. The door
 * tests rely on an earlier Decode, since a fresh DoorState counts every door as open. The fire
 * timing is worked out in doubles and stored only once each value is known to fit.
 */
#include "Control/session/ModelTables.h"

#include <cmath>

namespace klv {

int32_t FamilyFromProductId(const char16_t* productId) { return LookUpProductId(productId).sessionFamily; }

bool LookUpModel(int32_t modelCode, ModelConstants& constants, ModelEffects& effects) {
    struct Entry {
        int32_t code, width, height, family, activated;
    };
    static const Entry kModels[] = {
        {12, 384000, 192000, 1, 1},  {21, 384000, 288000, 1, 1},  {23, 512000, 288000, 1, 1},
        {25, 512000, 288000, 1, 1},  {38, 576000, 384000, 3, 1},  {40, 768000, 384000, 3, 1},
        {50, 256000, 192000, 2, -1}, {51, 384000, 192000, 2, -1}, {60, 384000, 192000, -1, 0},
        {62, 384000, 288000, -1, 0}, {64, 512000, 288000, -1, 0}, {65, 256000, 192000, 2, 0}};
    for (const Entry& m : kModels) {
        if (m.code != modelCode) continue;
        // Resetting first clears the reserved words and whatever an earlier model left; without a
        // match both outputs stay untouched.
        constants = ModelConstants{};
        constants.fieldWidth = m.width;
        constants.fieldHeight = m.height;
        constants.motionA = 192000;
        constants.motionB = 318080;
        constants.parkX = m.width;
        constants.parkY = 0;
        constants.motionC = 159040;
        effects.family = m.family;
        effects.activated = m.activated;
        return true;
    }
    return false;
}

uint8_t LensCodeFor(int32_t modelFamily, int32_t lensType) {
    static const uint8_t kFamily3[7] = {0, 0, 2, 0, 0, 1, 3};
    static const uint8_t kFamily5[7] = {0, 1, 2, 3, 0, 4, 5};
    static const uint8_t kOthers[7] = {0, 1, 2, 0, 3, 4, 5};
    // Slot 0 of the tables is only filler so that the lens type can index them directly.
    if (lensType < 1 || lensType > 6) return 0;
    if (modelFamily == 3) return kFamily3[lensType];
    if (modelFamily == 5) return kFamily5[lensType];
    return kOthers[lensType];
}

int32_t LensTypeFromStatus(int32_t modelFamily, uint8_t high) {
    if (modelFamily == 3) {
        static const int32_t kTop[4] = {0, 5, 2, 4};
        return kTop[high >> 6];
    }
    // The sign matters: 0x50 gives 5 and so lens type 6, while 0x90 gives -7, which fails the
    // range checks below and yields 0.
    const int32_t n = static_cast<int8_t>(high) >> 4;  // negative from 128 on
    if (n == 5) return 6;
    if (modelFamily == 5) {
        static const int32_t kFamily5[5] = {0, 1, 2, 3, 5};
        return (n >= 1 && n <= 4) ? kFamily5[n] : 0;
    }
    static const int32_t kOthers[5] = {0, 1, 2, 4, 5};
    return (n >= 1 && n <= 4) ? kOthers[n] : 0;
}

void DoorState::Decode(uint8_t b5, uint16_t w) {
    top = (b5 & 0x04) != 0;
    front = (b5 & 0x08) != 0;
    rear = (b5 & 0x10) != 0;
    right = (b5 & 0x20) != 0;
    left = (b5 & 0x40) != 0;
    // The override needs both the status word bit and bit 0 of the door byte. Door byte 0x21 with
    // status word 0x1000 therefore reports the right door closed, though its own bit is set.
    override = (w & 0x1000) != 0 && (b5 & 0x01) != 0;
    if (override) right = left = false;
}

bool DoorState::AllClosed() const { return !top && !front && !rear && (override || (!right && !left)); }

bool DoorState::OnlyTopOpen() const { return top && !front && (override || (!right && !left)); }

int32_t DensityFocusTable::AValue(int32_t lensType, int32_t i) const {
    if (i < 0 || i > 8 || disabled) return 0;
    // The product is cut towards zero: entry 1, 657, becomes 985 and not 985.5.
    if (lensType == 2 || lensType == 5) return static_cast<int32_t>(a[i] * 1.5);
    if (lensType == 6) return a[i];
    return 0;
}

int32_t DensityFocusTable::BValue(int32_t lensType, int32_t i) const {
    if (i < 0 || i > 8) return 0;
    return (lensType == 2 || lensType == 5 || lensType == 6) ? b[i] / 2 : 0;
}

int32_t DensityFocusTable::Check(int32_t lensType) const {
    if (!present) return 23;
    return (lensType == 2 || lensType == 4 || lensType == 5) ? 0 : 24;
}

bool ComputeFireTiming(double d, double f, double p, FireTiming& out) {
    // Only whole pulses count, and the duration is then shared among them: 0.5 ms at 5 kHz gives 2
    // pulses of 250000 ns, and 500 per mille keeps the laser on for 125000 ns of each.
    const double n = std::trunc(d * f);
    if (!(n >= 1.0) || n > 4294967295.0) return false;  // also refuses NaN
    const double dwell = std::trunc(d * 1e6 / n);
    if (!(dwell >= 0.0) || dwell > 4294967295.0) return false;
    const double onTime = std::trunc(dwell * (p / 10) / 100);
    // Power above 1000 per mille can make the on time longer than the pulse, and negative power
    // can make it negative; both are refused before out is written.
    if (!(onTime >= 0.0) || onTime > dwell) return false;
    out.count = static_cast<uint32_t>(n);
    out.dwellNs = static_cast<uint32_t>(dwell);
    out.onTimeNs = static_cast<uint32_t>(onTime);
    return true;
}

}  // namespace klv
