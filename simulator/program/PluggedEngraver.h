#pragma once
// The stand-in engraver as a USB device: plugged in, it serves its pipes and
// its device requests, is found in the registry's enumeration keys and is
// announced to the windows that watch USB devices; pulled out, all of that
// goes again, in the order a real device goes (the device first, then the
// system's entries, then the notice).
#include <string>
#include <vector>

#include "simulator/EngraverSimulator.h"
#include "simulator/program/DeviceRequests.h"
#include "simulator/program/ScaledClock.h"

namespace klv::sim {

struct PlugOptions {
    SimulatorOptions device;
    int32_t modelCode = 0;      // what the connect report names; 0 leaves the report's
    bool rotaryFixture = true;  // a rotary fixture attached
    bool homed = false;         // homed already: its connect report says no homing is needed
    // The X travel, mils. A homed engraver stands at its home, the right end
    // of its travel (X count the width's, Y count 0), where its counts are
    // never below zero after the connect's back-off; it needs the width.
    int32_t fieldWidthMils = 0;
    double speed = 0;                    // moves in real time times this; 0: all at once
    std::vector<std::wstring> watchers;  // window classes told of arrival and removal
};

class PluggedEngraver {
public:
    PluggedEngraver() = default;
    ~PluggedEngraver() { Unplug(); }
    PluggedEngraver(const PluggedEngraver&) = delete;
    PluggedEngraver& operator=(const PluggedEngraver&) = delete;

    // False with `error` set when the device cannot be served.
    bool Plug(const PlugOptions& options, std::string& error);
    // Returns how many watching windows took the removal notice.
    int Unplug();
    bool Plugged() const { return plugged_; }
    // How many watching windows took the arrival notice.
    int ArrivalAnswers() const { return arrivalAnswers_; }
    EngraverSimulator& Engraver() { return engraver_; }

private:
    PlugOptions options_;
    EngraverSimulator engraver_;
    DeviceRequests requests_;
    ScaledClock clock_;
    bool plugged_ = false;
    int arrivalAnswers_ = 0;
};

}  // namespace klv::sim
