#pragma once
// What the alignment and deflection dialogs read of the engraver and how
// they reach it, from their own threads: the head and the machine state as
// the control panel last saw them, whether a job runs, the STOP command
// event, and the control panel window's messages (sent with the program's
// voucher). The system page hands one over; tests fit a recording stand-in.
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace klv {

struct AlignmentHead {
    int32_t x = 0;  // mils
    int32_t y = 0;
};

class AlignmentMachine {
public:
    virtual AlignmentHead Head() const = 0;
    virtual int32_t MachineState() const = 0;
    // The job queue's mode says a job is active.
    virtual bool JobActive() const = 0;
    virtual void SignalStop() = 0;
    virtual LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~AlignmentMachine() = default;
};

// What the dialog knows from its opening on.
struct AlignmentSetup {
    uint32_t fieldWidth = 0;  // mils
    uint32_t fieldHeight = 0;
    bool laserChoice = false;  // the engraver has two lasers
    bool twinbeam = false;     // the two-beam module is present
    bool metric = false;       // coordinates in millimetres
    // The control panel's two-beam deflection value, steps.
    std::atomic<int32_t>* deflection = nullptr;
};

}  // namespace klv
