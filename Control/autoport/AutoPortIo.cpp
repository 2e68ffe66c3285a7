/*
 * Turns status reports into input notifications and job events into output commands. Both
 * directions use the codes set by SetFunctions() and do nothing while present is false.
 */
#include "Control/autoport/AutoPortIo.h"

namespace klv {

namespace {

constexpr uint8_t kOutput1Active = 156;
constexpr uint8_t kOutput1Inactive = 157;
constexpr uint8_t kOutput2Active = 158;
constexpr uint8_t kOutput2Inactive = 159;

}  // namespace

void AutoPortIo::SetFunctions(const int32_t* actions, const int32_t* outputs) {
    // The range is checked before narrowing to a byte, where 256 would become 0. A skipped code
    // leaves the earlier one in place.
    for (int i = 0; actions != nullptr && i < kAutoPortInputs; ++i)
        if (actions[i] >= 0 && actions[i] <= kAutoPortMaxAction)
            actions_[i] = static_cast<uint8_t>(actions[i]);
    for (int i = 0; outputs != nullptr && i < kAutoPortOutputs; ++i)
        if (outputs[i] >= 0 && outputs[i] <= kAutoPortMaxOutputEvent)
            outputs_[i] = static_cast<uint8_t>(outputs[i]);
}

bool AutoPortIo::OnInputBits(uint8_t bits) {
    if (!present) return false;
    // A bit falls when it was 1 and is now 0: 0xFF followed by 0xEB gives 0x14, inputs 2 and 4, of
    // which only 2 is reported.
    const uint8_t fell = static_cast<uint8_t>(lastBits_ & ~bits);
    lastBits_ = bits;
    for (int i = 0; i < kAutoPortInputs; ++i) {
        if ((fell & (1u << i)) != 0 && actions_[i] != 0) {
            lastFired_ = i;
            link_.SignalInputFired();
            return true;
        }
    }
    return false;
}

void AutoPortIo::SetOutputs(int32_t event) {
    if (!present) return;
    outputState_ = 255;
    // Event 0 must not be compared, since it would match a disabled output. A clear bit means
    // active: event 1 with outputs {1, 2} gives state 2 and sends 156 and 159.
    if (event != 0) {
        outputState_ = 0;
        if (event != outputs_[0]) outputState_ |= 1;
        if (event != outputs_[1]) outputState_ |= 2;
    }
    link_.SendCommand((outputState_ & 1) == 0 ? kOutput1Active : kOutput1Inactive);
    link_.SendCommand((outputState_ & 2) == 0 ? kOutput2Active : kOutput2Inactive);
    if (callback_ != nullptr) callback_(callbackData_);
}

void AutoPortIo::SetOutputCallback(OutputCallback callback, void* data) {
    callback_ = callback;
    callbackData_ = data;
}

}  // namespace klv
