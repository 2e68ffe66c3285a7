#pragma once
// JogControl: turns the operator's manual motion inputs (the arrow keys, the
// main view's six jog buttons, the focus dialogs' jog buttons and the
// engraver's front-panel jog keys) into the machine thread's jog command
// events. A short press steps once; a press held for one timer period
// (333 ms) becomes a continuous move, diagonal when an X and a Y direction
// are held; a release stops the axis or the head, or goes on in the
// direction still held.
//
// Every motion command goes through one record of the last command
// signalled, also the front-panel moves and halts that the control panel
// signals itself: a jog command equal to the last one is not signalled
// again, so a record that missed a command would swallow the next HALT.
//
// Portable: the events, the window timers and the status poll are reached
// through JogOutputs.
#include <cstdint>

namespace klv {

// The command events of the jog control, numbered as the machine thread's
// command event set numbers them.
enum JogCommand : int {
    kJogNone = 0,
    kJogStepNorth = 6,
    kJogStepSouth = 7,
    kJogStepLeft = 8,
    kJogStepRight = 9,
    kJogStepZUp = 10,
    kJogStepZDown = 11,
    kJogMoveNorth = 12,
    kJogMoveSouth = 13,
    kJogMoveLeft = 14,
    kJogMoveRight = 15,
    kJogMoveNorthRight = 16,
    kJogMoveNorthLeft = 17,
    kJogMoveSouthLeft = 18,
    kJogMoveSouthRight = 19,
    kJogMoveZUp = 20,
    kJogMoveZDown = 21,
    kJogHaltX = 22,
    kJogHaltY = 23,
    kJogHalt = 24,
};

// The six jog directions.
enum JogAxis : int { kJogNorth = 0, kJogSouth, kJogLeft, kJogRight, kJogZUp, kJogZDown, kJogAxes };

// The window timers of the auto-repeat, one per direction, one-shot.
enum JogTimer : int {
    kJogTimerZDown = 6,
    kJogTimerZUp = 7,
    kJogTimerRight = 8,
    kJogTimerLeft = 9,
    kJogTimerSouth = 10,
    kJogTimerNorth = 11,
};
constexpr uint32_t kJogRepeatMs = 333;  // a press held this long becomes a continuous move

// The virtual keys that PressNorth and PressSouth take (the arrow keys).
constexpr int kJogKeyLeft = 0x25;
constexpr int kJogKeyUp = 0x26;
constexpr int kJogKeyRight = 0x27;
constexpr int kJogKeyDown = 0x28;

class JogOutputs {
public:
    // Signals one command event; false when no machine thread listens.
    virtual bool Signal(int command) = 0;
    // Starts (or restarts) a one-shot timer of kJogRepeatMs; false when it
    // could not be started.
    virtual bool StartTimer(int id) = 0;
    virtual void StopTimer(int id) = 0;
    // A jog button began a jog: the status is polled faster while it lasts.
    virtual void PollStatusFast() = 0;

protected:
    ~JogOutputs() = default;
};

class JogControl {
public:
    explicit JogControl(JogOutputs& outputs) : out_(outputs) {}
    JogControl(const JogControl&) = delete;
    JogControl& operator=(const JogControl&) = delete;

    // A direction starts (key 0, or the arrow key just pressed).
    void PressLeft();
    void PressRight();
    void PressNorth(int virtualKey);
    void PressSouth(int virtualKey);
    void PressZUp();
    void PressZDown();
    void Press(JogAxis axis);
    // A direction ends.
    void ReleaseLeft();
    void ReleaseRight();
    void ReleaseNorth();
    void ReleaseSouth();
    void ReleaseZUp();
    void ReleaseZDown();
    void Release(JogAxis axis);

    // The arrow keys: the key's own held mark, then the press or release.
    void KeyDown(JogAxis axis);
    void KeyUp(JogAxis axis);
    // The keyboard or the activation went elsewhere, so the key-ups will not
    // come: every jog an arrow key holds ends as if its key were released.
    void ReleaseKeys();
    bool KeyHeld(JogAxis axis) const { return keyHeld_[axis]; }

    // A jog button drew itself pressed (true) or not: the first pressed
    // drawing presses (and returns true: a jog began), the first unpressed
    // one releases.
    bool TrackButton(JogAxis axis, bool pressed);
    bool ButtonHeld(JogAxis axis) const { return buttonHeld_[axis]; }

    // Window timers 6..11; false for other ids.
    bool OnTimer(int id);
    void KillTimers();

    // The front panel's move keys: the move is signalled and recorded, its
    // direction (both of a diagonal) engaged. Signalled even when it repeats
    // the last command: the operator asked for it on the engraver itself.
    bool SignalFrontPanelMove(int command);
    // A motion the jog control does not choose (home, go-to): signalled and
    // recorded, so that a HALT that follows is not taken for a repeat.
    bool SignalOtherMotion(int command);
    // The front panel's halt key: every engaged mark cleared, HALT signalled
    // and recorded.
    bool SignalFrontPanelHalt();
    // The front panel's X and Y halt keys.
    void HaltX();
    void HaltY();
    void ClearEngaged();

    bool Engaged(JogAxis axis) const { return engaged_[axis]; }
    int LastCommand() const { return last_; }

private:
    enum class Sent { kSignalled, kRepeated, kFailed };
    Sent SendIfNew(int command);
    Sent SendAlways(int command);
    bool Held(JogAxis axis) const;
    // A HALT chosen in a press: the direction counts as engaged when it went
    // out or already was the last command.
    void PressHalt(JogAxis axis);
    // The command, then the direction's timer when it did not fail.
    bool StepAndTime(int command, int timer);
    void OnXTimer(JogAxis axis);
    void OnYTimer(JogAxis axis);

    JogOutputs& out_;
    bool engaged_[kJogAxes] = {};
    bool buttonHeld_[kJogAxes] = {};
    bool keyHeld_[kJogAxes] = {};  // X and Y only: the arrow key is down
    int last_ = kJogNone;
};

}  // namespace klv
