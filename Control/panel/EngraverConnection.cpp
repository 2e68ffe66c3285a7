/*
 * Makes the connection's decisions from plain values passed in. Only PendingPushes holds state:
 * two bytes of request bits, set by Request, read in table order by Next and dropped by Clear,
 * with kPushOrder giving each kind its byte and bit. StepPendingPushes in the header drives them,
 * clearing a bit once its push succeeds. The remaining functions turn machine readings into waits,
 * table kinds, limits and options, and keep nothing between calls.
 */
#include "Control/panel/EngraverConnection.h"

#include "Control/queue/JobQueue.h"
#include "Control/session/SessionState.h"

namespace klv {

const DeviceClassId kUsbDeviceInterfaceClass = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

namespace {

// Folds ASCII letters only, whatever the locale, which is enough for a device path's prefix and
// hex digits.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool SameClass(const DeviceClassId& a, const DeviceClassId& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// One row per push request code, in the order the pushes are made.
struct PushRow {
    uint32_t code;  // WM_APP+9's wParam
    PushKind kind;
    bool second;  // the bit is in the second byte
    uint8_t bit;
};
// Row order is push priority, not code or bit order: the model code (0) goes after the units (4),
// and the focus offset (0x04) before the panel language (0x02). Codes 6 and 7 have no row, so
// Request returns false for them.
constexpr PushRow kPushOrder[] = {
    {1, PushKind::kMachineTweak, false, 0x02},  {2, PushKind::kManualFocus, false, 0x04},
    {3, PushKind::kLensType, false, 0x08},      {kPushCodeUnits, PushKind::kUnits, false, 0x10},
    {0, PushKind::kModelCode, false, 0x01},     {5, PushKind::kColdStart, false, 0x20},
    {8, PushKind::kDualHead, true, 0x01},       {9, PushKind::kFocusOffset, true, 0x04},
    {10, PushKind::kPanelLanguage, true, 0x02}, {11, PushKind::kTableValue, true, 0x08},
};

const PushRow* RowOf(PushKind kind) {
    for (const PushRow& row : kPushOrder)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

bool IsEngraverDevicePath(const DeviceBroadcastFields& b, const char16_t* vendorId) {
    if (b.deviceType != kDeviceTypeInterface || b.size < kDeviceBroadcastMinBytes) return false;
    if (!SameClass(b.classId, kUsbDeviceInterfaceClass)) return false;
    // With at least 16 characters present, both loops below can index the name without looking for
    // a terminator.
    if (b.name == nullptr || vendorId == nullptr || b.nameChars < kEngraverPathPrefixChars) return false;
    static const char kLead[] = "\\\\?\\usb#vid_";
    constexpr size_t kLeadChars = sizeof kLead - 1;
    static_assert(kLeadChars + 4 == kEngraverPathPrefixChars, "the lead and four digits of the vendor id");
    for (size_t i = 0; i < kLeadChars; ++i)
        if (Lower(b.name[i]) != char16_t(kLead[i])) return false;
    for (size_t i = 0; i < 4; ++i) {
        // A vendor id shorter than four characters fails at its terminator, before anything past
        // it is read.
        if (vendorId[i] == 0 || Lower(b.name[kLeadChars + i]) != Lower(vendorId[i])) return false;
    }
    return true;
}

// Requests for a kind that is already waiting merge into one push, since they set the same bit.
bool PendingPushes::Request(uint32_t code) {
    for (const PushRow& row : kPushOrder) {
        if (row.code != code) continue;
        (row.second ? second_ : first_) |= row.bit;
        return true;
    }
    return false;
}

bool PendingPushes::IsPending(PushKind kind) const {
    const PushRow* row = RowOf(kind);
    // kNone has no row, so it is never pending.
    return row != nullptr && ((row->second ? second_ : first_) & row->bit) != 0;
}

PushKind PendingPushes::Next() const {
    for (const PushRow& row : kPushOrder)
        if (((row.second ? second_ : first_) & row.bit) != 0) return row.kind;
    return PushKind::kNone;
}

void PendingPushes::Clear(PushKind kind) {
    const PushRow* row = RowOf(kind);
    if (row != nullptr) (row->second ? second_ : first_) &= static_cast<uint8_t>(~row->bit);
}

uint32_t DisconnectWaitMs(int32_t queueMode, int32_t machineState) {
    return (queueMode == kQueueProcessing || machineState == kStateHoming) ? kDisconnectJobWaitMs
                                                                           : kDisconnectWaitMs;
}

bool StopAnswered(int32_t machineState) {
    return machineState != kStateJobRunning && machineState != kStateJobRun10;
}

// The first indicator set wins: a cutting table with the rotary attached still gives
// kTableCutting.
int32_t TableKindOf(bool cuttingTable, bool rotaryAttached, bool engravingTable) {
    if (cuttingTable) return kTableCutting;
    if (rotaryAttached) return kTableRotary;
    if (engravingTable) return kTableEngraving;
    return kTableNone;
}

// A value of 6000 in a field 5000 high gives 2500; in a field of 6000 or more it stays 6000.
int32_t RotaryTableValue(int32_t engraverValueMils, int32_t fieldYMils) {
    return fieldYMils < engraverValueMils ? fieldYMils / 2 : engraverValueMils;
}

bool MachineReady(bool pipesOpen, int32_t machineState) { return pipesOpen && machineState != kStateHoming; }

void ClearUnconfirmedAlarms(DisplayStatus& status) {
    // Masks out just these bits; the other alarm and fault flags stay as they were.
    status.alarmFlags &= static_cast<uint8_t>(~(kAlarmOverTemperature | kAlarmLowBattery | kAlarmTopDoor));
    status.faultFlags &= static_cast<uint8_t>(~kFaultLaser1);
}

ReportedOptions ReportedOptionsOf(const DisplayStatus& status) {
    const auto fitted = [&](uint16_t bit) { return (status.presenceFlags & bit) != 0; };
    ReportedOptions o;
    o.powerTop = fitted(kPresenceLaser1) ? status.laser1Watts : 0;
    o.powerBottom = fitted(kPresenceLaser2) ? status.laser2Watts : 0;
    o.airAssist = fitted(kPresenceAirAssist) ? 1 : 0;
    o.twinbeam = fitted(kPresenceTwinbeam) ? 1 : 0;
    return o;
}

bool MachineLimitsOf(const ModelConstants& model, MachineLimits& limits) {
    const auto plausible = [](int32_t field) {
        return field >= kFieldMinSixteenths && field <= kFieldMaxSixteenths;
    };
    // At 16 units a mil the accepted range is 10000 to 100000 mils, ends included. Outside it all
    // limits are reset, so no earlier model's values linger.
    if (!plausible(model.fieldWidth) || !plausible(model.fieldHeight)) {
        limits = MachineLimits{};
        return false;
    }
    limits.fieldXMils = model.fieldWidth / kSixteenthsPerMil;
    limits.fieldYMils = model.fieldHeight / kSixteenthsPerMil;
    limits.zTravelMils = model.motionA / kSixteenthsPerMil;
    limits.rotaryMils = model.motionB / kSixteenthsPerMil;
    return true;
}

}  // namespace klv
