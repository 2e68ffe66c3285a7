/*
 * Sorts window messages by plain arithmetic on their numbers, with no window and no stored state.
 * CheckAppMessage tests the message range, then the sender, then the values, and the first failure
 * decides the verdict. Go-to targets have separate range functions because they need the machine's
 * limits, which CheckAppMessage is not given; its kHandle for them says nothing about reach.
 */
#include "Control/panel/AppMessages.h"

namespace klv {
namespace {

constexpr uint64_t kWordMask = 0xFFFF;
constexpr uint64_t kLow32 = 0xFFFFFFFFull;

bool Fits32(uint64_t value) { return value <= kLow32; }

// A 32-bit value that a 64-bit build receives sign-extended is the same value.
bool FitsSigned32(uint64_t value) {
    // 0xFFFFFFFFFFFFFF9C (-100) passes, since the high half is all ones and bit 31 is set.
    // 0xFFFFFFFF00000064 fails, because its bit 31 is clear.
    const uint64_t high = value >> 32;
    return high == 0 || (high == kLow32 && (value & 0x80000000ull) != 0);
}

bool FireRequestInRange(const FireRequest& fire) {
    bool frequencyKnown = false;
    for (uint32_t f : kFireFrequenciesKHz) frequencyKnown = frequencyKnown || fire.frequencyKHz == f;
    return frequencyKnown && fire.powerTenths >= kFirePowerMin && fire.powerTenths <= kFirePowerMax &&
           fire.timeMs >= kFireTimeMinMs && fire.timeMs <= kFireTimeMaxMs && fire.laser <= kFireLaserMax;
}

bool KnownPushCode(uint64_t code) {
    // 0..5 push a value of the first pending byte, 8..11 of the second.
    return code <= 5 || (code >= 8 && code <= 11);
}

}  // namespace

FireRequest SplitFireRequest(uint64_t wParam, uint64_t lParam) {
    // The values follow FireRequest's field order. With wParam 0x000501F4 and lParam 0x000103E8
    // this gives 1000 ms, 5 kHz, 500 tenths and laser 1. Bits above 32 are dropped, so the caller
    // checks Fits32 first.
    return {static_cast<uint16_t>(lParam & kWordMask), static_cast<uint16_t>((wParam >> 16) & kWordMask),
            static_cast<uint16_t>(wParam & kWordMask), static_cast<uint16_t>((lParam >> 16) & kWordMask)};
}

bool NeedsOwnSender(uint32_t message) {
    switch (message) {
    case kMsgHomeXY:
    case kMsgHomeZ:
    case kMsgPowerButton:
    case kMsgGotoXY:
    case kMsgGotoZ:
    case kMsgFireLaser:
    case kMsgPointer:
    case kMsgRunEvent:
    case kMsgStartEstimate:
    case kMsgAutofocus: return true;
    default: return false;
    }
}

MessageVerdict CheckAppMessage(uint32_t message, uint64_t wParam, uint64_t lParam, bool ownSender) {
    if (message < kFirstAppMessage || message > kLastAppMessage || message == kMsgUnused)
        return MessageVerdict::kNotAppMessage;
    if (NeedsOwnSender(message) && !ownSender) return MessageVerdict::kForeignSender;
    bool valid = true;
    switch (message) {
    case kMsgJobArrived:  // the arrival checks its port and tag itself
    case kMsgTrayNotify: break;
    case kMsgStatusText:
        // The end is exclusive: 2000 to 3999 pass, 4000 does not.
        valid = wParam == 0 || (wParam >= kFirstStatusStringId && wParam < kEndStatusStringId);
        break;
    case kMsgPush: valid = KnownPushCode(wParam); break;
    case kMsgGotoXY: valid = Fits32(wParam) && Fits32(lParam); break;
    case kMsgGotoZ: valid = wParam == 0 && FitsSigned32(lParam); break;
    case kMsgFireLaser:
        valid = Fits32(wParam) && Fits32(lParam) && FireRequestInRange(SplitFireRequest(wParam, lParam));
        break;
    case kMsgPointer: valid = Fits32(wParam); break;
    case kMsgRunEvent: valid = wParam < kRunEventCount; break;
    default: break;  // the rest carry nothing
    }
    return valid ? MessageVerdict::kHandle : MessageVerdict::kBadValue;
}

bool GotoXYInRange(uint64_t x, uint64_t y, const MachineLimits& limits) {
    // Limits must be positive before the cast, as a negative one would turn into a huge unsigned
    // bound. A negative coordinate arrives as a huge number and fails the comparison.
    return limits.fieldXMils > 0 && limits.fieldYMils > 0 && x <= static_cast<uint64_t>(limits.fieldXMils) &&
           y <= static_cast<uint64_t>(limits.fieldYMils);
}

bool GotoZInRange(uint64_t z, const MachineLimits& limits) {
    if (limits.zTravelMils <= 0 || !FitsSigned32(z)) return false;
    // The low half is turned back into a signed number: 0xFFFFFF9C becomes -100, which a travel of
    // 50 refuses.
    const int32_t mils = static_cast<int32_t>(static_cast<uint32_t>(z & kLow32));
    return mils >= -limits.zTravelMils && mils <= limits.zTravelMils;
}

}  // namespace klv
