// The jog control as a sequence of operator inputs and passing time against
// the commands the machine thread is signalled. Timers are one-shot and fire
// when the fake clock passes their due time.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Control/panel/view/JogControl.h"

namespace klv {
namespace {

// Signal looks commands up here with at(), so a command absent from this table throws and fails
// the test instead of being logged without a name. The "fm" input searches it the other way, from
// name to command, which needs the names to stay unique.
const std::map<int, std::string> kNames = {
    {kJogStepNorth, "STEPNORTH"},
    {kJogStepSouth, "STEPSOUTH"},
    {kJogStepLeft, "STEPLEFT"},
    {kJogStepRight, "STEPRIGHT"},
    {kJogStepZUp, "STEPZUP"},
    {kJogStepZDown, "STEPZDOWN"},
    {kJogMoveNorth, "MOVENORTH"},
    {kJogMoveSouth, "MOVESOUTH"},
    {kJogMoveLeft, "MOVELEFT"},
    {kJogMoveRight, "MOVERIGHT"},
    {kJogMoveNorthRight, "MOVENORTHRIGHT"},
    {kJogMoveNorthLeft, "MOVENORTHLEFT"},
    {kJogMoveSouthLeft, "MOVESOUTHLEFT"},
    {kJogMoveSouthRight, "MOVESOUTHRIGHT"},
    {kJogMoveZUp, "MOVEZUP"},
    {kJogMoveZDown, "MOVEZDOWN"},
    {kJogHaltX, "HALTX"},
    {kJogHaltY, "HALTY"},
    {kJogHalt, "HALT"},
};

// Stands in for the machine thread, the timers and the status poll. It only records what the jog
// control asks for, and RunScript plays the part of time by moving the clock and firing what is
// due.
class FakeOutputs final : public JogOutputs {
public:
    std::vector<std::string> signalled;
    std::vector<std::string> timerLog;  // "start 9", "stop 9"
    // Keyed by timer id, with the due time in absolute milliseconds of the fake clock. Starting a
    // timer again replaces its due time.
    std::map<int, uint32_t> due;        // running timers
    uint32_t now = 0;
    int fastPolls = 0;

    // Answers true each time, so these tests cover the control with a machine thread that takes
    // its signals.
    bool Signal(int command) override {
        signalled.push_back(kNames.at(command));
        return true;
    }
    bool StartTimer(int id) override {
        due[id] = now + kJogRepeatMs;
        timerLog.push_back("start " + std::to_string(id));
        return true;
    }
    // Erasing an id that is not running does nothing, so the control may stop a timer more than
    // once.
    void StopTimer(int id) override { due.erase(id); }
    void PollStatusFast() override { ++fastPolls; }
};

// Inputs: "kd L" / "ku L" arrow key down / up (L R N S), "bd U" / "bu U"
// button pressed / released (L R N S U D), "w 100" wait ms, "fm MOVELEFT"
// front-panel move, "hx" / "hy" / "h" front-panel halt keys, "lose" the
// keyboard goes elsewhere.
JogAxis Axis(char c) {
    // D and any letter not listed give Z down, so a mistyped letter in a script becomes a Z jog
    // and not an error.
    switch (c) {
    case 'L': return kJogLeft;
    case 'R': return kJogRight;
    case 'N': return kJogNorth;
    case 'S': return kJogSouth;
    case 'U': return kJogZUp;
    default: return kJogZDown;
    }
}

// Plays one script against a fresh control and returns the signalled names joined by single
// spaces. Nothing carries over between scripts. The outputs are declared before the control
// because it is built on them and must be destroyed first.
std::string RunScript(const std::string& script, std::vector<std::string>* timers = nullptr) {
    FakeOutputs out;
    JogControl jog(out);
    std::istringstream in(script);
    std::string verb;
    while (in >> verb) {
        if (verb == "w") {
            uint32_t ms = 0;
            in >> ms;
            // A timer due exactly at the end of the wait still fires. With a key down at 0 the
            // repeat is due at 333: "w 332" stops short of it and "w 333" reaches it, as the two
            // hold cases show.
            const uint32_t end = out.now + ms;
            for (;;) {  // fire due timers in order of their due time
                // Timer ids are not negative, so -1 marks that none is due. On equal due times the
                // lower id fires first, because the map is walked in id order and the comparison
                // is strict.
                int next = -1;
                for (const auto& [id, at] : out.due)
                    if (at <= end && (next < 0 || at < out.due[next])) next = id;
                if (next < 0) break;
                // The clock stands at the due time while the handler runs, so a timer started
                // inside OnTimer counts from that moment and can still fire within the same wait.
                out.now = out.due[next];
                out.timerLog.push_back("fire " + std::to_string(next));
                // Firing leaves the entry in the due map. OnTimer has to stop the timer or start
                // it anew, or this loop would pick the same entry for ever.
                jog.OnTimer(next);
            }
            out.now = end;
            continue;
        }
        if (verb == "hx") {
            jog.HaltX();
            continue;
        }
        if (verb == "hy") {
            jog.HaltY();
            continue;
        }
        if (verb == "h") {
            // Unlike HaltX and HaltY, this halt is signalled even when the last command was
            // already a halt, as the case "kd L ku L h" expects.
            jog.SignalFrontPanelHalt();
            continue;
        }
        if (verb == "lose") {
            jog.ReleaseKeys();
            continue;
        }
        // The remaining verbs take one argument. It is read before the verb is known, so an
        // unknown verb swallows its argument and does nothing.
        std::string arg;
        in >> arg;
        if (verb == "kd") jog.KeyDown(Axis(arg[0]));
        if (verb == "ku") jog.KeyUp(Axis(arg[0]));
        if (verb == "bd") jog.TrackButton(Axis(arg[0]), true);
        if (verb == "bu") jog.TrackButton(Axis(arg[0]), false);
        if (verb == "fm") {
            // A name that is in no entry signals nothing, so a misspelt move shows up as a missing
            // command in the result.
            for (const auto& [command, name] : kNames)
                if (name == arg) jog.SignalFrontPanelMove(command);
        }
    }
    if (timers != nullptr) *timers = out.timerLog;
    std::string result;
    for (const std::string& name : out.signalled) result += (result.empty() ? "" : " ") + name;
    return result;
}

struct JogCase {
    const char* what;
    const char* inputs;
    const char* signalled;
};

// Each case is a whole signal sequence, so an extra command fails it as much as a missing one. In
// "kd L w 100 kd N w 400 ku N" the second key comes before the repeat time: it adds no step of its
// own, the move that follows is diagonal, and releasing it halts Y alone while X runs on.
const JogCase kCases[] = {
    {"a tap steps and halts", "kd L w 100 ku L", "STEPLEFT HALT"},
    {"a hold steps, moves after 333 ms, halts", "kd L w 332 ku L", "STEPLEFT HALT"},
    {"a hold steps, moves after 333 ms, halts (held)", "kd L w 333 w 500 ku L", "STEPLEFT MOVELEFT HALT"},
    {"left then up moves diagonally, releasing up halts Y", "kd L w 100 kd N w 400 ku N",
     "STEPLEFT MOVENORTHLEFT HALTY"},
    {"up then left moves diagonally too", "kd N w 100 kd L w 400 ku L w 10 ku N",
     "STEPNORTH MOVENORTHLEFT HALTX HALT"},
    {"right while left moves halts", "kd L w 400 kd R", "STEPLEFT MOVELEFT HALT"},
    {"releasing left while right is held steps and moves right", "kd L w 400 kd R w 50 ku L w 400",
     "STEPLEFT MOVELEFT HALT STEPRIGHT MOVERIGHT"},
    {"the opposite direction held at the timer halts", "bd N w 100 kd S w 400", "STEPNORTH HALT"},
    {"Z up button: step, move, halt", "bd U w 400 bu U", "STEPZUP MOVEZUP HALT"},
    {"Z down button: step, move, halt", "bd D w 400 bu D", "STEPZDOWN MOVEZDOWN HALT"},
    {"Z down while Z up is held halts", "bd U w 100 bd D", "STEPZUP HALT"},
    {"releasing Z up while Z down is held steps down", "bd U w 100 bd D w 10 bu U w 400",
     "STEPZUP HALT STEPZDOWN MOVEZDOWN"},
    {"no HALT twice in a row: a release after a halt", "kd L ku L ku L", "STEPLEFT HALT"},
    {"no HALT twice in a row: the key-up after the front panel's halt", "kd L w 400 h ku L",
     "STEPLEFT MOVELEFT HALT"},
    {"a jog button like a key", "bd R w 500 bu R", "STEPRIGHT MOVERIGHT HALT"},
    // The front panel's own move counts for the repeat rule: its halt key reaches the engine.
    {"keyboard jog, then front-panel move left, then its X halt", "kd L ku L fm MOVELEFT hx",
     "STEPLEFT HALT MOVELEFT HALT"},
    {"front-panel diagonal, then its Y halt keeps X", "fm MOVESOUTHRIGHT hy", "MOVESOUTHRIGHT HALTY"},
    {"front-panel halt key after a halt still halts", "kd L ku L h", "STEPLEFT HALT HALT"},
    // Losing the keyboard ends what the keys hold; a held button keeps its jog.
    {"losing the keyboard ends a key's move", "kd L w 400 lose w 400", "STEPLEFT MOVELEFT HALT"},
    {"losing the keyboard ends a key diagonal", "kd L w 100 kd N w 400 lose",
     "STEPLEFT MOVENORTHLEFT HALTY HALT"},
    {"losing the keyboard leaves a button's move", "bd R w 400 lose w 10 bu R", "STEPRIGHT MOVERIGHT HALT"},
    {"a key-up after the loss does nothing more", "kd L w 400 lose ku L", "STEPLEFT MOVELEFT HALT"},
};

TEST(JogControl, SequencesSignalTheirCommands) {
    for (const JogCase& c : kCases) EXPECT_EQ(RunScript(c.inputs), c.signalled) << c.what << ": " << c.inputs;
}

// The ids run from 6 to 11 in the order Z down, Z up, right, left, south, north. No script waits,
// so the first log entry is the start made by the press itself.
TEST(JogControl, EachDirectionStartsItsOwnTimer) {
    const struct {
        const char* inputs;
        const char* firstTimer;
    } cases[] = {{"bd D", "start 6"}, {"bd U", "start 7"},  {"kd R", "start 8"},
                 {"kd L", "start 9"}, {"kd S", "start 10"}, {"kd N", "start 11"}};
    for (const auto& c : cases) {
        std::vector<std::string> timers;
        RunScript(c.inputs, &timers);
        // front() on an empty vector is undefined, so the test stops here if no timer was started.
        ASSERT_FALSE(timers.empty()) << c.inputs;
        EXPECT_EQ(timers.front(), c.firstTimer) << c.inputs;
    }
}

// A button reports its state at each drawing, so the same state arrives repeatedly. Only the
// change from released to pressed returns true and asks for a fast status poll; the repeats add
// neither a second step nor a second HALT.
TEST(JogControl, ButtonTrackingReportsOnlyTheFirstPressedDrawing) {
    FakeOutputs out;
    JogControl jog(out);
    EXPECT_TRUE(jog.TrackButton(kJogLeft, true));
    EXPECT_FALSE(jog.TrackButton(kJogLeft, true));  // a redraw while held
    EXPECT_EQ(out.fastPolls, 1);
    EXPECT_FALSE(jog.TrackButton(kJogLeft, false));
    EXPECT_FALSE(jog.TrackButton(kJogLeft, false));
    EXPECT_EQ(out.signalled, (std::vector<std::string>{"STEPLEFT", "HALT"}));
}

// 5 and 12 lie just outside the jog timers' ids, and a false answer leaves them to the caller. 6
// is taken although no press has started it: the answer depends on the id, not on a running timer.
TEST(JogControl, TimersOutsideTheJogRangeAreNotTaken) {
    FakeOutputs out;
    JogControl jog(out);
    EXPECT_FALSE(jog.OnTimer(5));
    EXPECT_FALSE(jog.OnTimer(12));
    EXPECT_TRUE(jog.OnTimer(6));
}

}  // namespace
}  // namespace klv
