#pragma once
// The control panel's side of the job arrival: which spool file a WM_APP+1
// names, and how each outcome is answered. The port monitor deletes whatever
// is left of the spool file once it is acknowledged and then marks the
// printer's job as sent; without an acknowledgement it gives up after its
// own limit, deletes the file and leaves the job in the printer's queue as
// not sent. So an arrival is acknowledged when the job is in the control
// panel's queue or when there is nothing left to lose; a spool file that
// could not be queued is not acknowledged: it is copied where the user can
// find it, the user is told, and the printer's job stays in its queue. When
// the spool folder cannot be found at all the monitor is not left waiting:
// the arrival is acknowledged and the user is told to print the job again.
#include <cstdint>
#include <string>

namespace klv {

struct ArrivalPlan {
    bool take = false;    // the tag is one of the two accepted and the port is 1..4
    unsigned port = 0;    // 1..4
    std::u16string stem;  // the spool file's name without ".TMP"
};

// The system tag names the port's numbered spool file, the older
// generation's tag the file "NRQ"; any other tag, or a port outside 1..4,
// is ignored.
ArrivalPlan PlanArrival(uint64_t wParam, uint64_t lParam);

// folder + "\" + stem + ".TMP".
std::u16string SpoolFilePath(const std::u16string& folder, const std::u16string& stem);

// Where a spool file that could not be queued is kept: the same folder,
// "NOTQUEUED-" + stem + "-" + n + ".TMP" with the first n not yet taken.
std::u16string KeptFileName(const std::u16string& stem, unsigned n);

enum class ArrivalOutcome {
    kQueued,         // the job is in the queue
    kNoSpoolFile,    // nothing to take: an earlier message took it, or the monitor deleted it
    kNotQueued,      // the spool file is there but the queue did not take it
    kFolderUnknown,  // the common application data folder cannot be read
};

struct ArrivalAnswer {
    bool acknowledge;   // send "Acknowledge" to the port
    bool keepCopy;      // copy the spool file to a kept name first
    bool selectJob;     // select the new job (unless the running job is selected)
    uint32_t statusId;  // the status text afterwards; 0: the machine's own again
    bool tellUser;      // show an error box
};

ArrivalAnswer AnswerArrival(ArrivalOutcome outcome);

}  // namespace klv
