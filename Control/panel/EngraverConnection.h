#pragma once
// The choices of the engraver connection, apart from the windows and the
// machine thread: which device broadcasts are the engraver's, the settings
// waiting to be pushed to the engraver and their order, and how long a
// disconnect waits for each step, and what each hand-shake takes of the
// machine session into the control panel's copy. Portable.
#include <cstddef>
#include <cstdint>

#include "Control/panel/AppMessages.h"
#include "Control/session/DisplayStatus.h"
#include "Control/session/ModelTables.h"

namespace klv {

// A GUID as the device broadcasts carry it.
struct DeviceClassId {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
// The USB device interface class {A5DCBF10-6530-11D2-901F-00C04FB951ED}.
extern const DeviceClassId kUsbDeviceInterfaceClass;

// The fields of a device-interface broadcast; `nameChars` is how many
// characters of the name the broadcast holds (its size less the header).
struct DeviceBroadcastFields {
    uint32_t size = 0;        // bytes of the whole broadcast
    uint32_t deviceType = 0;  // 5: a device interface
    DeviceClassId classId = {};
    const char16_t* name = nullptr;
    size_t nameChars = 0;
};
constexpr uint32_t kDeviceTypeInterface = 5;
constexpr uint32_t kDeviceBroadcastMinBytes = 32;
// "\\?\USB#Vid_" and the four digits of the vendor id.
constexpr size_t kEngraverPathPrefixChars = 16;

// The broadcast names an engraver: a USB device interface whose name begins,
// in any case, with "\\?\USB#Vid_" and the engraver's vendor id (four
// characters). Reads no character beyond the ones the broadcast holds.
bool IsEngraverDevicePath(const DeviceBroadcastFields& broadcast, const char16_t* vendorId);

// The settings that wait to be pushed to the engraver, one per second, in a
// fixed order. A set bit means the control panel's value is newer than the
// engraver's: the status refresh leaves it alone until it is through.
enum class PushKind {
    kNone,
    kModelCode,
    kMachineTweak,
    kManualFocus,
    kLensType,
    kUnits,
    kColdStart,
    kDualHead,
    kFocusOffset,
    kPanelLanguage,
    kTableValue,  // no engraver call: the table value is taken again from the session
};
// The first push after a request waits this long, a failed one is tried
// again after the second, ms.
constexpr uint32_t kPushFirstDelayMs = 100;
constexpr uint32_t kPushRetryMs = 1000;

// The push request code of the units (the process-wide units flag).
constexpr uint32_t kPushCodeUnits = 4;

class PendingPushes {
public:
    // The push request's code (WM_APP+9's wParam): false for an unlisted code.
    bool Request(uint32_t code);
    bool Any() const { return first_ != 0 || second_ != 0; }
    bool IsPending(PushKind kind) const;
    // The push to make next; kNone when none waits.
    PushKind Next() const;
    void Clear(PushKind kind);
    void ClearAll() { first_ = second_ = 0; }

private:
    uint8_t first_ = 0;   // 0x01 model, 0x02 tweak, 0x04 manual focus, 0x08 lens, 0x10 units, 0x20 cold start
    uint8_t second_ = 0;  // 0x01 dual head, 0x02 panel language, 0x04 focus offset, 0x08 table value
};

// One tick of the push timer: when the machine thread was parked
// (`synced`), makes the next push with `push` and clears it when it
// succeeded (the table value is cleared without a call). Returns the delay
// of the next tick, or 0 when nothing is pending any more.
template <typename PushFn>
uint32_t StepPendingPushes(PendingPushes& pending, bool synced, PushFn push) {
    if (synced) {
        const PushKind kind = pending.Next();
        if (kind == PushKind::kTableValue) {
            pending.Clear(kind);
            push(kind);
        } else if (kind != PushKind::kNone && push(kind)) {
            pending.Clear(kind);  // a failed push keeps its bit for the next tick
        }
    }
    return pending.Any() ? kPushRetryMs : 0;
}

// The waits of a disconnect, ms. STOP is signalled to a running job while
// the pipes are still open and its answer (the machine leaving the job's
// states) is awaited so long; then QUIT, and the machine thread is given the
// disconnect wait to end.
constexpr uint32_t kStopAnswerWaitMs = 2000;
constexpr uint32_t kDisconnectWaitMs = 3000;
constexpr uint32_t kDisconnectJobWaitMs = 10000;  // a job runs or the head is homing
// How long a connect waits for an ending machine thread before it gives up.
constexpr uint32_t kConnectThreadWaitMs = 5000;

uint32_t DisconnectWaitMs(int32_t queueMode, int32_t machineState);
// The machine has answered STOP: it no longer engraves or processes a job.
bool StopAnswered(int32_t machineState);

// What becomes of the machine session when the disconnect wait is over: a
// session whose thread still runs is never deleted under it; it is kept
// (and the next connect waits for it) until its thread has ended.
enum class SessionFate { kDelete, kKeepUntilThreadEnds };
inline SessionFate FateOfSession(bool threadEnded) {
    return threadEnded ? SessionFate::kDelete : SessionFate::kKeepUntilThreadEnds;
}

// What each hand-shake takes of the machine session.

// The work table the engraver reports, the three indicators tested in this
// order: the cutting table, the rotary fixture, the engraving table.
enum TableKind : int32_t {
    kTableNone = -1,  // no table detected
    kTableEngraving = 0,
    kTableRotary = 1,
    kTableCutting = 2,  // the autofocus "too tall" message speaks of it
};
int32_t TableKindOf(bool cuttingTable, bool rotaryAttached, bool engravingTable);

// The rotary fixture's Y position (mils) as the view takes it: the engraver's
// value, or half the field's height when the field is not as high as that.
int32_t RotaryTableValue(int32_t engraverValueMils, int32_t fieldYMils);

// The engraver is ready for the pages' keys: its pipes are open and it is
// not homing (and, the hand-shake adds, its status is valid).
bool MachineReady(bool pipesOpen, int32_t machineState);

// While the status is not valid (the engraver is still connecting) the
// alarms the record would show are the session's defaults, not the
// engraver's: over-temperature, low battery, the top door and the top
// laser's fault are cleared.
void ClearUnconfirmedAlarms(DisplayStatus& status);

// The options the engraver reports that the printer settings library reads
// from the settings file ("PowerTop", "PowerBottom", "AirAssist",
// "Twinbeam"): a laser's power (W) counts only when that laser is fitted.
struct ReportedOptions {
    int32_t powerTop = 0;
    int32_t powerBottom = 0;
    int32_t airAssist = 0;  // 0 or 1
    int32_t twinbeam = 0;   // 0 or 1
    bool operator==(const ReportedOptions& o) const {
        return powerTop == o.powerTop && powerBottom == o.powerBottom && airAssist == o.airAssist &&
               twinbeam == o.twinbeam;
    }
};
// The two-beam module's bit of the status word as the windows read it (the
// alignment dialog enables its Twinbeam button by it).
constexpr uint16_t kPresenceTwinbeam = 0x0100;
ReportedOptions ReportedOptionsOf(const DisplayStatus& status);

// The machine's limits in mils from the model's constants (1/16 mil): the
// field X and Y, the Z travel and the rotary reference length. False (all
// cleared, to be read again at the next hand-shake) while the field is not
// a plausible one.
constexpr int32_t kFieldMinSixteenths = 160000;
constexpr int32_t kFieldMaxSixteenths = 1600000;
bool MachineLimitsOf(const ModelConstants& model, MachineLimits& limits);

}  // namespace klv
