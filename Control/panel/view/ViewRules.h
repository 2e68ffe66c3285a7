#pragma once
// The main view page's decisions, apart from its windows: which machine
// buttons are enabled, which face the pause button shows, how the job list
// and the job number map to queue indices, and the texts of the job number,
// the run time and the page strip.
#include <cstdint>
#include <string>

namespace klv {

// Queue modes and machine states the rules read.
constexpr int32_t kViewQueueIdle = 0;
constexpr int32_t kViewQueueRunning = 1;
constexpr int32_t kViewQueuePaused = 2;
constexpr int32_t kViewQueueEstimating = 3;
constexpr int32_t kViewMachineInitialising = 2;
constexpr int32_t kViewMachineHoming = 3;

struct ViewMachineInputs {
    bool connected = false;
    int32_t machineState = 0;
    int32_t queueMode = kViewQueueIdle;
    bool selectionIsActive = false;  // the selected job is the active (run) job
    bool estimateView = false;       // Estimate View is the current mode
    bool errorBox = false;           // the control panel's threaded error box is shown
};

struct ViewButtonStates {
    bool start = false;
    bool pause = false;
    bool jog = false;    // X left, X right, Y up, Y down, Z up, home X/Y, home Z
    bool zDown = false;  // like jog, but an open error box leaves it enabled
    bool resumeFace = false;
};

// A job being run: the queue runs one, or the machine engraves (5),
// processes a file (10) or is in state 12.
bool JobRunning(int32_t queueMode, int32_t machineState);
ViewButtonStates ViewButtonRules(const ViewMachineInputs& in);
// The pause button's face: Resume only for the paused active job.
bool PauseShowsResume(int32_t queueMode, bool selectionIsActive);

// The job list shows the highest queue index first; -1 when out of range.
int32_t JobListItemForIndex(int32_t count, int32_t index);
int32_t QueueIndexForItem(int32_t count, int32_t item);

// "n of m" with n = count - selected index; empty for an empty queue or a
// selection that names no job.
std::u16string JobNumberText(int32_t count, int32_t selectedIndex, const std::u16string& of);
// The number typed into the job number field (read as a leading unsigned
// number, as the field's own "n of m" reads n): the queue index it selects,
// or -1 when it is no number or not 1..count.
int32_t IndexForTypedNumber(const std::u16string& text, int32_t count);

// "h:mm:ss".
std::u16string RunTimeText(uint32_t milliseconds);
// While the selected job is the running active job its live time counts,
// else its stored time.
uint32_t ShownRunTime(int32_t queueMode, bool selectionIsActive, uint32_t liveMs, uint32_t storedMs);
// The run time field is green on black while it counts.
bool RunTimeCounts(int32_t queueMode, bool selectionIsActive);

// The page strip: only for jobs of more than one page; "n of m" with the
// 0-based current page.
bool PageStripShown(int32_t pageCount);
std::u16string PageText(int32_t currentPage, int32_t pageCount, const std::u16string& of);

// The power button of the family 2 and 5 view pages.
bool PowerButtonEnabled(bool machineThreadRunning, int32_t machineState);

}  // namespace klv
