/*
 * Holds the main view's decisions: which buttons are enabled, how list items and typed numbers map
 * to queue indexes, and the job number, run time and page texts. The functions work on the values
 * passed in and keep no state. ViewButtonRules builds on JobRunning and PauseShowsResume. Items
 * and job numbers count down from the queue's last index, so the four functions that convert them
 * must keep the same direction.
 */
#include "Control/panel/view/ViewRules.h"

#include <cstdio>

#include "Control/panel/view/ViewUnits.h"
#include "common/base/Utf16.h"

namespace klv {
namespace {

constexpr int32_t kMachineEngraving = 5;
constexpr int32_t kMachineProcessingFile = 10;
constexpr int32_t kMachineRunningToo = 12;  // treated like engraving
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;
constexpr size_t kNumberText = 48;
constexpr uint32_t kDecimal = 10;

std::u16string Number(long long value) {
    char text[kNumberText];
    std::snprintf(text, sizeof text, "%lld", value);
    return WidenAscii(text);
}

}  // namespace

// The queue mode or the machine state alone is enough, so a machine that is still working counts
// as running whatever the queue mode says.
bool JobRunning(int32_t queueMode, int32_t machineState) {
    return queueMode == kViewQueueRunning || machineState == kMachineEngraving ||
           machineState == kMachineProcessingFile || machineState == kMachineRunningToo;
}

bool PauseShowsResume(int32_t queueMode, bool selectionIsActive) {
    return queueMode == kViewQueuePaused && selectionIsActive;
}

ViewButtonStates ViewButtonRules(const ViewMachineInputs& in) {
    const bool running = JobRunning(in.queueMode, in.machineState);
    const bool homing = in.machineState == kViewMachineHoming;
    const bool estimating = in.queueMode == kViewQueueEstimating;
    // The conditions that all four buttons share; each adds its own below.
    const bool machineFree = in.connected && !homing && !estimating;
    const bool paused = PauseShowsResume(in.queueMode, in.selectionIsActive);
    ViewButtonStates out;
    out.start = machineFree && !running && !in.estimateView && !in.errorBox;
    // Enabled to pause a running job or to resume a paused one. With the queue paused, another job
    // selected and the machine idle, neither holds and the button is off.
    out.pause = machineFree && !in.estimateView && !in.errorBox && (running || paused);
    out.jog = machineFree && !running && !in.errorBox;
    // Depends on neither the error box nor the estimate view, while jog is still blocked by the
    // error box.
    out.zDown = machineFree && !running;
    // Not tied to machineFree, so the button can show its resume face while it is disabled.
    out.resumeFace = paused;
    return out;
}

int32_t JobListItemForIndex(int32_t count, int32_t index) {
    if (index < 0 || index >= count) return -1;
    // The same formula as in QueueIndexForItem, which makes each the inverse of the other: with 5
    // jobs, index 4 is item 0 and item 0 is index 4.
    return count - 1 - index;
}

int32_t QueueIndexForItem(int32_t count, int32_t item) {
    if (item < 0 || item >= count) return -1;
    return count - 1 - item;
}

std::u16string JobNumberText(int32_t count, int32_t selectedIndex, const std::u16string& of) {
    // An empty queue, or a selection that names no job, shows no number.
    if (count <= 0 || selectedIndex < 0 || selectedIndex >= count) return std::u16string();
    return Number(static_cast<long long>(count) - selectedIndex) + u" " + of + u" " + Number(count);
}

int32_t IndexForTypedNumber(const std::u16string& text, int32_t count) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    // One plus sign is accepted. A minus is not a digit, so "-3" ends with no digits read and
    // gives -1.
    if (i < text.size() && text[i] == u'+') ++i;
    uint64_t number = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        number = number * kDecimal + static_cast<uint64_t>(text[i] - u'0');
        // Checked after every digit, so for a count of 0 or more the number is still small when it
        // is next multiplied, and cannot overflow.
        if (number > static_cast<uint64_t>(count)) return -1;  // also ends an endless string of digits
    }
    if (!digits || number < 1) return -1;
    // Text after the digits is ignored, so "2 of 5" reads as 2. With 5 jobs, number 1 is index 4
    // and number 5 is index 0, matching JobNumberText.
    return count - static_cast<int32_t>(number);
}

std::u16string RunTimeText(uint32_t ms) {
    char text[kNumberText];
    const uint32_t seconds = ms / kViewMsPerSecond;
    // Hours are not wrapped into days, and a part of a second is dropped: 3725900 ms show as
    // "1:02:05".
    std::snprintf(text, sizeof text, "%u:%02u:%02u", ms / kViewMsPerHour,
                  seconds % kSecondsPerHour / kSecondsPerMinute, seconds % kSecondsPerMinute);
    return WidenAscii(text);
}

bool RunTimeCounts(int32_t queueMode, bool selectionIsActive) {
    return queueMode == kViewQueueRunning && selectionIsActive;
}

uint32_t ShownRunTime(int32_t queueMode, bool selectionIsActive, uint32_t liveMs, uint32_t storedMs) {
    return RunTimeCounts(queueMode, selectionIsActive) ? liveMs : storedMs;
}

bool PageStripShown(int32_t pageCount) { return pageCount > 1; }

std::u16string PageText(int32_t currentPage, int32_t pageCount, const std::u16string& of) {
    // Pages count from 0 inside and from 1 on the screen: page 0 of 3 shows 1 and 3 around the
    // given word.
    return Number(static_cast<long long>(currentPage) + 1) + u" " + of + u" " + Number(pageCount);
}

bool PowerButtonEnabled(bool machineThreadRunning, int32_t machineState) {
    // A running job does not turn the button off; only a stopped machine thread or the
    // initialising state does.
    return machineThreadRunning && machineState != kViewMachineInitialising;
}

}  // namespace klv
