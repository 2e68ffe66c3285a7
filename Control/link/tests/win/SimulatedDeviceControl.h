#pragma once
// Routes the link's two device requests that no pipe carries (configuration
// query, re-enumeration) to a simulated engraver for the lifetime of one
// test, then gives the system's answers back.
#include "Control/link/win/DeviceControl.h"
#include "simulator/EngraverSimulator.h"

namespace klv {

class SimulatedDeviceControl final : public DeviceControl {
public:
    explicit SimulatedDeviceControl(EngraverSimulator& simulator) : simulator_(simulator) {
        SetDeviceControl(this);
    }
    ~SimulatedDeviceControl() override {
        if (&CurrentDeviceControl() == this) SetDeviceControl(nullptr);
    }
    SimulatedDeviceControl(const SimulatedDeviceControl&) = delete;
    SimulatedDeviceControl& operator=(const SimulatedDeviceControl&) = delete;

    bool QueryConfiguration(HANDLE pipe, BYTE* buffer, DWORD capacity, DWORD* returned) override {
        return simulator_.QueryConfiguration(pipe, buffer, capacity, returned);
    }
    bool Reenumerate() override { return simulator_.Reenumerate(); }

private:
    EngraverSimulator& simulator_;
};

}  // namespace klv
