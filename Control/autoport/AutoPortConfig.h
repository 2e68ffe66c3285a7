#pragma once
// The automation port's configuration as the control panel keeps it: what
// each of the six inputs does (action, delay, optional message) and which job
// event each of the two outputs reports, stored in section "Automation Port"
// of the settings file. Entries are edited on the user-interface thread and
// on the messages dialog's thread and read when an input fires, so every
// access holds the configuration's lock. Portable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Control/autoport/AutoPortIo.h"
#include "common/framework/CriticalSection.h"

namespace klv {

class ProfileSection;

// What an input does when it fires (the combo boxes list them in this order).
enum AutoPortAction : int32_t {
    kAutoDisabled = 0,
    kAutoStartJob = 1,
    kAutoPauseJob = 2,
    kAutoResumeJob = 3,
    kAutoPreviousJob = 4,
    kAutoNextJob = 5,
    kAutoAutofocus = 6,
    kAutoMessage = 7,
    kAutoQuit = 8,
};

// Which job event an output reports.
enum AutoPortOutputEvent : int32_t { kAutoOutputDisabled = 0, kAutoJobCompleted = 1, kAutoJobAborted = 2 };

// An input's message type: no message, or the icon of the message box.
inline constexpr int32_t kAutoMessageNone = 0, kAutoMessageAlarm = 48, kAutoMessageInformation = 64;

// The longest message the messages dialog lets the operator type; whatever
// it takes is saved and loaded again.
inline constexpr size_t kAutoMessageMaxChars = 1023;
// The longest delay the pages accept, seconds.
inline constexpr uint32_t kAutoDelayMaxSeconds = 5000;
inline constexpr uint32_t kMillisecondsPerSecond = 1000;

inline constexpr char16_t kAutomationPortSection[] = u"Automation Port";

struct AutoPortInput {
    int32_t action = kAutoDisabled;
    int32_t messageType = kAutoMessageNone;
    uint32_t delayMs = 0;
    std::u16string text;
};

// The key of input n ("Input0".."Input5") and of output n ("Output0", "Output1").
std::u16string AutoInputKey(int n);
std::u16string AutoOutputKey(int n);
// An input's stored value: "%d %d %u [%s]" of action, type, delay and text
// (the text cut to the longest message).
std::u16string FormatAutoInputValue(const AutoPortInput& input);
// Reads a stored value into the entry: the three numbers when all three
// parse, the text after '[' (a final ']' removed) when there is one and it
// is not longer than a saved text can be. What does not parse is kept.
void ParseAutoInputValue(std::u16string_view value, AutoPortInput& input);
// An output's stored value ("%d"); false when it does not parse.
bool ParseAutoOutputValue(std::u16string_view value, int32_t& code);

class AutoPortConfig {
public:
    // Reads every input and output from the section; absent keys and values
    // that do not parse leave the entries as they were. Clears the dirty flags.
    void Load(ProfileSection& section);

    // Entry n; entry 0 for n outside 0..5 (output 0 outside 0..1).
    AutoPortInput GetInput(int n) const;
    int32_t GetOutput(int n) const;
    // Replace an entry and mark it dirty; nothing for n out of range.
    void SetInput(int n, const AutoPortInput& input);
    void SetOutput(int n, int32_t code);
    bool InputDirty(int n) const;
    bool OutputDirty(int n) const;
    // Write a dirty entry and clear its flag; true when nothing was left to
    // write (a failed write keeps the entry dirty).
    bool SaveInput(ProfileSection& section, int n);
    bool SaveOutput(ProfileSection& section, int n);

    // The six actions and two events as the machine side takes them.
    void Functions(int32_t (&actions)[kAutoPortInputs], int32_t (&outputs)[kAutoPortOutputs]) const;

private:
    mutable CriticalSection lock_;
    AutoPortInput inputs_[kAutoPortInputs];
    int32_t outputs_[kAutoPortOutputs] = {kAutoJobCompleted, kAutoJobAborted};
    bool inputDirty_[kAutoPortInputs] = {};
    bool outputDirty_[kAutoPortOutputs] = {};
};

}  // namespace klv
