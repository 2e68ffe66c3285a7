/*
 * Chooses jog commands from the marks of six directions. A press sends a step and starts a timer,
 * or leaves the choice to the timer of a direction already held; the tick then looks at the marks
 * again and picks a straight move, a diagonal or HALT. Held joins the key, button and engaged
 * marks, and engaged_ also makes a second press of a running direction do nothing. KeyDown, KeyUp
 * and TrackButton change their own mark before they call Press or Release, and last_ filters
 * repeated commands out of these paths.
 */
#include "Control/panel/view/JogControl.h"

namespace klv {
namespace {

// What a direction needs when it starts: its step command, its timer and the direction that
// cancels it.
struct AxisFacts {
    int step;
    int timer;
    JogAxis opposite;
};

// Indexed by JogAxis, so the rows must stay in the order of that enum.
constexpr AxisFacts kFacts[kJogAxes] = {
    {kJogStepNorth, kJogTimerNorth, kJogSouth}, {kJogStepSouth, kJogTimerSouth, kJogNorth},
    {kJogStepLeft, kJogTimerLeft, kJogRight},   {kJogStepRight, kJogTimerRight, kJogLeft},
    {kJogStepZUp, kJogTimerZUp, kJogZDown},     {kJogStepZDown, kJogTimerZDown, kJogZUp},
};

bool IsX(JogAxis axis) { return axis == kJogLeft || axis == kJogRight; }
bool IsY(JogAxis axis) { return axis == kJogNorth || axis == kJogSouth; }

}  // namespace

// kRepeated is not a failure: callers treat the command as already in force and go on as if it had
// been signalled.
JogControl::Sent JogControl::SendIfNew(int command) {
    if (command == last_) return Sent::kRepeated;
    return SendAlways(command);
}

JogControl::Sent JogControl::SendAlways(int command) {
    last_ = command;  // before the signal: the machine thread may answer at once
    return out_.Signal(command) ? Sent::kSignalled : Sent::kFailed;
}

// Z counts as held by its button alone, so a Z move engaged from the front panel does not count
// here. For X and Y one of the three marks is enough.
bool JogControl::Held(JogAxis axis) const {
    if (axis == kJogZUp || axis == kJogZDown) return buttonHeld_[axis];
    return keyHeld_[axis] || buttonHeld_[axis] || engaged_[axis];
}

void JogControl::PressHalt(JogAxis axis) { engaged_[axis] = SendIfNew(kJogHalt) != Sent::kFailed; }

// A repeated step still starts the timer; a failed one does not, and the result then leaves the
// direction unengaged.
bool JogControl::StepAndTime(int command, int timer) {
    if (SendIfNew(command) == Sent::kFailed) return false;
    return out_.StartTimer(timer);
}

void JogControl::PressLeft() { Press(kJogLeft); }
void JogControl::PressRight() { Press(kJogRight); }
void JogControl::PressZUp() { Press(kJogZUp); }
void JogControl::PressZDown() { Press(kJogZDown); }

// virtualKey lets the arrow key just pressed count as held beside the marks; Press passes 0, which
// matches none of the arrow keys. The opposite direction is tested first, so it wins over a
// diagonal.
void JogControl::PressNorth(int virtualKey) {
    if (engaged_[kJogNorth]) return;
    if (Held(kJogSouth) || virtualKey == kJogKeyDown) {
        PressHalt(kJogNorth);
    } else if (Held(kJogLeft) || virtualKey == kJogKeyLeft) {
        // No step goes out here. With Left held, its timer is restarted, and OnXTimer then finds
        // Left and North together and signals kJogMoveNorthLeft.
        engaged_[kJogNorth] = out_.StartTimer(kJogTimerLeft);
    } else if (Held(kJogRight) || virtualKey == kJogKeyRight) {
        engaged_[kJogNorth] = out_.StartTimer(kJogTimerRight);
    } else {
        engaged_[kJogNorth] = StepAndTime(kJogStepNorth, kJogTimerNorth);
    }
}

void JogControl::PressSouth(int virtualKey) {
    if (engaged_[kJogSouth]) return;
    if (Held(kJogNorth) || virtualKey == kJogKeyUp) {
        PressHalt(kJogSouth);
    } else if (Held(kJogLeft) || virtualKey == kJogKeyLeft) {
        engaged_[kJogSouth] = out_.StartTimer(kJogTimerLeft);
    } else if (Held(kJogRight) || virtualKey == kJogKeyRight) {
        engaged_[kJogSouth] = out_.StartTimer(kJogTimerRight);
    } else {
        engaged_[kJogSouth] = StepAndTime(kJogStepSouth, kJogTimerSouth);
    }
}

// North and South go to their own methods; the rest follows the same order of tests: opposite
// direction, then diagonal for X, then a plain step with its timer.
void JogControl::Press(JogAxis axis) {
    if (axis == kJogNorth) return PressNorth(0);
    if (axis == kJogSouth) return PressSouth(0);
    if (engaged_[axis]) return;
    const AxisFacts& facts = kFacts[axis];
    if (Held(facts.opposite)) {
        PressHalt(axis);
    } else if (IsX(axis) && Held(kJogNorth)) {
        // The Y timer turns both into the diagonal.
        engaged_[axis] = out_.StartTimer(kJogTimerNorth);
    } else if (IsX(axis) && Held(kJogSouth)) {
        engaged_[axis] = out_.StartTimer(kJogTimerSouth);
    } else {
        engaged_[axis] = StepAndTime(facts.step, facts.timer);
    }
}

void JogControl::ReleaseLeft() { Release(kJogLeft); }
void JogControl::ReleaseRight() { Release(kJogRight); }
void JogControl::ReleaseNorth() { Release(kJogNorth); }
void JogControl::ReleaseSouth() { Release(kJogSouth); }
void JogControl::ReleaseZUp() { Release(kJogZUp); }
void JogControl::ReleaseZDown() { Release(kJogZDown); }

// Decides by what is still held after this direction ends. The caller clears the key or button
// mark beforehand; this method clears the engaged mark, which would otherwise keep the direction
// held.
void JogControl::Release(JogAxis axis) {
    engaged_[axis] = false;
    const AxisFacts& facts = kFacts[axis];
    const bool otherAxisHeld = IsX(axis)   ? Held(kJogNorth) || Held(kJogSouth)
                               : IsY(axis) ? Held(kJogLeft) || Held(kJogRight)
                                           : false;
    if (otherAxisHeld) {
        // Stops one axis and lets the other run: when North ends while Left is held, kJogHaltY is
        // sent instead of kJogHalt.
        SendIfNew(IsX(axis) ? kJogHaltX : kJogHaltY);
    } else if (Held(facts.opposite)) {
        const AxisFacts& other = kFacts[facts.opposite];
        // The opposite direction starts afresh with a step and its timer, since the two together
        // had been answered with HALT.
        engaged_[facts.opposite] = StepAndTime(other.step, other.timer);
    } else {
        // Recording this HALT is also what lets a second tap step again: two taps of Left send 8,
        // 24, 8, and without the 24 the second 8 would be dropped as a repeat.
        SendIfNew(kJogHalt);
    }
}

// Z has no arrow key and is ignored. Further key-downs while the key stays down end in Press at
// the engaged mark.
void JogControl::KeyDown(JogAxis axis) {
    if (!IsX(axis) && !IsY(axis)) return;
    keyHeld_[axis] = true;
    Press(axis);
}

void JogControl::KeyUp(JogAxis axis) {
    if (!IsX(axis) && !IsY(axis)) return;
    keyHeld_[axis] = false;
    Release(axis);
}

void JogControl::ReleaseKeys() {
    bool released[kJogAxes] = {};
    // All marks first, so that no release goes on in a direction whose key
    // is just as gone.
    for (int axis = 0; axis < kJogAxes; ++axis) {
        released[axis] = keyHeld_[axis];
        keyHeld_[axis] = false;
    }
    // A direction whose jog button is still down is left running, although its key mark is gone.
    for (int axis = 0; axis < kJogAxes; ++axis)
        if (released[axis] && !buttonHeld_[axis]) Release(static_cast<JogAxis>(axis));
}

// Works on changes of state: drawing the button again in the same state neither presses nor
// releases.
bool JogControl::TrackButton(JogAxis axis, bool pressed) {
    if (pressed && !buttonHeld_[axis]) {
        buttonHeld_[axis] = true;
        Press(axis);
        out_.PollStatusFast();
        return true;
    }
    if (!pressed && buttonHeld_[axis]) {
        buttonHeld_[axis] = false;
        Release(axis);
    }
    return false;
}

// A tick can arrive after the release, because Release does not stop the timer; the Held test
// drops it. A Y direction is looked for before the opposite one, so a diagonal wins over HALT.
void JogControl::OnXTimer(JogAxis axis) {
    if (!Held(axis)) return;
    const bool left = axis == kJogLeft;
    int command;
    if (Held(kJogNorth)) {
        command = left ? kJogMoveNorthLeft : kJogMoveNorthRight;
    } else if (Held(kJogSouth)) {
        command = left ? kJogMoveSouthLeft : kJogMoveSouthRight;
    } else if (Held(kFacts[axis].opposite)) {
        command = kJogHalt;
    } else {
        command = left ? kJogMoveLeft : kJogMoveRight;
    }
    const Sent sent = SendIfNew(command);
    // After a HALT or a failed signal the direction is not engaged; a repeated move keeps it
    // engaged.
    engaged_[axis] = command != kJogHalt && sent != Sent::kFailed;
}

// The mirror of OnXTimer: with an X direction held, both methods arrive at the same diagonal
// command, so it does not matter which of the two timers ends first.
void JogControl::OnYTimer(JogAxis axis) {
    if (!Held(axis)) return;
    const bool north = axis == kJogNorth;
    int command;
    if (Held(kJogLeft)) {
        command = north ? kJogMoveNorthLeft : kJogMoveSouthLeft;
    } else if (Held(kJogRight)) {
        command = north ? kJogMoveNorthRight : kJogMoveSouthRight;
    } else if (Held(kFacts[axis].opposite)) {
        command = kJogHalt;
    } else {
        command = north ? kJogMoveNorth : kJogMoveSouth;
    }
    const Sent sent = SendIfNew(command);
    engaged_[axis] = command != kJogHalt && sent != Sent::kFailed;
}

// The range test relies on the timer ids being contiguous from kJogTimerZDown (6) to
// kJogTimerNorth (11).
bool JogControl::OnTimer(int id) {
    if (id < kJogTimerZDown || id > kJogTimerNorth) return false;
    out_.StopTimer(id);  // one-shot
    switch (id) {
    case kJogTimerLeft: OnXTimer(kJogLeft); break;
    case kJogTimerRight: OnXTimer(kJogRight); break;
    case kJogTimerNorth: OnYTimer(kJogNorth); break;
    case kJogTimerSouth: OnYTimer(kJogSouth); break;
    // Z has no diagonals, and its ticks go by the button marks, so a tick after the button's
    // release sends nothing.
    case kJogTimerZUp:
        if (buttonHeld_[kJogZUp]) {
            const int command = buttonHeld_[kJogZDown] ? kJogHalt : kJogMoveZUp;
            const Sent sent = SendIfNew(command);
            if (command == kJogHalt || sent == Sent::kFailed) buttonHeld_[kJogZUp] = false;
        }
        break;
    case kJogTimerZDown:
        if (buttonHeld_[kJogZDown]) {
            const int command = buttonHeld_[kJogZUp] ? kJogHalt : kJogMoveZDown;
            const Sent sent = SendIfNew(command);
            if (sent != Sent::kRepeated) buttonHeld_[kJogZDown] = sent == Sent::kSignalled;
        }
        break;
    default: break;
    }
    return true;
}

void JogControl::KillTimers() {
    for (int id = kJogTimerZDown; id <= kJogTimerNorth; ++id) out_.StopTimer(id);
}

// Engages the directions as if they were pressed, so that a later HaltX, HaltY or Release knows
// what is running. A command that is not one of the ten moves is neither signalled nor recorded.
bool JogControl::SignalFrontPanelMove(int command) {
    switch (command) {
    case kJogMoveNorth: engaged_[kJogNorth] = true; break;
    case kJogMoveSouth: engaged_[kJogSouth] = true; break;
    case kJogMoveLeft: engaged_[kJogLeft] = true; break;
    case kJogMoveRight: engaged_[kJogRight] = true; break;
    case kJogMoveZUp: engaged_[kJogZUp] = true; break;
    case kJogMoveZDown: engaged_[kJogZDown] = true; break;
    case kJogMoveNorthLeft: engaged_[kJogNorth] = engaged_[kJogLeft] = true; break;
    case kJogMoveNorthRight: engaged_[kJogNorth] = engaged_[kJogRight] = true; break;
    case kJogMoveSouthLeft: engaged_[kJogSouth] = engaged_[kJogLeft] = true; break;
    case kJogMoveSouthRight: engaged_[kJogSouth] = engaged_[kJogRight] = true; break;
    default: return false;
    }
    return SendAlways(command) == Sent::kSignalled;
}

bool JogControl::SignalOtherMotion(int command) { return SendAlways(command) == Sent::kSignalled; }

// Key and button marks stay, so a direction still pressed there continues to count as held.
bool JogControl::SignalFrontPanelHalt() {
    ClearEngaged();
    return SendAlways(kJogHalt) == Sent::kSignalled;
}

// With kJogMoveNorthLeft running from the front panel, HaltX releases Left and sends kJogHaltX as
// North is still engaged; HaltY then finds nothing else held and sends kJogHalt.
void JogControl::HaltX() { Release(Held(kJogLeft) ? kJogLeft : kJogRight); }
void JogControl::HaltY() { Release(Held(kJogNorth) ? kJogNorth : kJogSouth); }

void JogControl::ClearEngaged() {
    for (bool& engaged : engaged_) engaged = false;
}

}  // namespace klv
