#pragma once
// The machine side of the automation port: watches the engraver's six
// active-low inputs and drives its two outputs on job events.
#include <cstdint>

namespace klv {

constexpr int kAutoPortInputs = 6;
constexpr int kAutoPortOutputs = 2;
constexpr int32_t kAutoPortMaxAction = 8;
constexpr int32_t kAutoPortMaxOutputEvent = 2;

// What the port needs of the machine session: the input notification and
// command packets without data.
class AutoPortLink {
public:
    virtual ~AutoPortLink() = default;
    virtual void SignalInputFired() = 0;
    virtual bool SendCommand(uint8_t opcode) = 0;
};

class AutoPortIo {
public:
    using OutputCallback = void (*)(void* data);

    explicit AutoPortIo(AutoPortLink& link) : link_(link) {}

    // Copies the values in range (actions 0..8, output events 0..2) and skips
    // the others; either list may be absent.
    void SetFunctions(const int32_t* actions, const int32_t* outputs);
    // The input byte of a status report; true when an input fired.
    bool OnInputBits(uint8_t bits);
    // Drives both outputs for a job event (1 completed, 2 aborted); 0 resets.
    void SetOutputs(int32_t event);
    void SetOutputCallback(OutputCallback callback, void* data);

    bool present = false;  // the engraver has the port (status word bit 9)
    int LastFiredInput() const { return lastFired_; }
    uint8_t OutputState() const { return outputState_; }
    uint8_t Action(int input) const { return actions_[input]; }
    uint8_t OutputEvent(int output) const { return outputs_[output]; }

private:
    AutoPortLink& link_;
    uint8_t actions_[kAutoPortInputs] = {};
    uint8_t outputs_[kAutoPortOutputs] = {1, 2};
    uint8_t lastBits_ = 255;
    uint8_t outputState_ = 255;
    int lastFired_ = -1;
    OutputCallback callback_ = nullptr;
    void* callbackData_ = nullptr;
};

}  // namespace klv
