/*
 * Runs the session link against the engraver simulator over opened pipes: setting outputs must
 * reach the simulator as commands, and a fired input must wake the notification wait.
 */
#include <gtest/gtest.h>

#include <string>

#include "Control/autoport/win/AutoPortSessionLink.h"
#include "simulator/EngraverSimulator.h"

namespace klv {
namespace {

TEST(AutoPortSessionLinkTest, OutputsAndInputsTakeTheSessionsRoads) {
    EngraverSimulator simulator;
    SimulatorOptions options;
    // The process id keeps test processes running at once from sharing names.
    options.prefix = L"klvauto" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(simulator.Start(options));
    NotificationEvents notes;
    ASSERT_TRUE(notes.Create());
    CommandEvents events;
    events.Create();
    {
        // This scope ends the port, link and pipes before the simulator stops.
        UsbPipes pipes;
        ASSERT_TRUE(pipes.Open());
        CommandPipe commands(pipes, events);
        AutoPortSessionLink link(commands);
        AutoPortIo port(link);
        port.present = true;
        const int32_t actions[6] = {0, 0, 0, 7, 0, 0};
        port.SetFunctions(actions, nullptr);
        port.SetOutputs(2);
        ASSERT_TRUE(
            simulator.WaitUntil([](const EngraverSimulator& s) { return s.Commands().size() == 2; }, 3000));
        EXPECT_EQ(simulator.Commands()[0].opcode, 157);
        EXPECT_EQ(simulator.Commands()[1].opcode, 158);
        EXPECT_EQ(commands.LastOpcode(), 158);

        // 0xF7 clears only bit 3, the index of the one nonzero action.
        EXPECT_TRUE(port.OnInputBits(0xF7));
        DWORD woken = notes.Wait();
        while (woken == kNoteTx || woken == kNoteRx) woken = notes.Wait();  // the activity lights
        EXPECT_EQ(woken, DWORD(kNoteAutoPortInput));
    }
    // An alertable sleep runs completion routines still queued to this thread.
    SleepEx(0, TRUE);
    simulator.Stop();
}

}  // namespace
}  // namespace klv
