/*
 * Checks AutoPortIo against a link that records what it is told. The fixture gives inputs 0, 2 and
 * 4 an action and leaves the outputs at their defaults; the tests then feed it status bytes, job
 * events or new codes and compare signals, opcodes and state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Control/autoport/AutoPortIo.h"

namespace klv {
namespace {

struct RecordingLink final : AutoPortLink {
    void SignalInputFired() override { ++signals; }
    bool SendCommand(uint8_t opcode) override {
        sent.push_back(opcode);
        return true;
    }
    int signals = 0;
    std::vector<uint8_t> sent;
};

class AutoPortIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        port.present = true;
        // The absent output list keeps the defaults, output 0 on event 1 and output 1 on event 2.
        const int32_t actions[6] = {1, 0, 2, 0, 5, 0};
        port.SetFunctions(actions, nullptr);
    }
    // Declared before the port, which keeps a reference to it.
    RecordingLink link;
    AutoPortIo port{link};
};

TEST_F(AutoPortIoTest, InputsFireOnFallingEdgesLowestFirst) {
    struct Step {
        uint8_t bits;
        bool fired;
        int lastFired;
    };
    // The steps build on each other, since each byte is compared with the one before. 0xEB is
    // 11101011, so bits 2 and 4 are low; 0xFB raises bit 4 again, and 0xE9 lowers bit 1 as well.
    const Step steps[] = {
        {0xFE, true, 0},                     // input 0 falls
        {0xFE, false, 0},                    // still low: not again
        {0xFF, false, 0},                    // rises
        {0xEB, true, 2},                     // inputs 2 and 4 fall together: only 2
        {0xEB, false, 2}, {0xFB, false, 2},  // 4 rises
        {0xEB, true, 4},                     // and falls again
        {0xE9, false, 4},                    // input 1 has no action
    };
    int signals = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(port.OnInputBits(s.bits), s.fired) << int(s.bits);
        signals += s.fired;
        EXPECT_EQ(port.LastFiredInput(), s.lastFired);
    }
    EXPECT_EQ(link.signals, signals);
}

TEST_F(AutoPortIoTest, OutputsFollowTheirEvents) {
    int callbacks = 0;
    port.SetOutputCallback([](void* c) { ++*static_cast<int*>(c); }, &callbacks);
    struct Case {
        int32_t event;
        std::vector<uint8_t> sent;
        uint8_t state;
    };
    // For event 2 output 0 does not match and sets bit 0, giving state 1; output 1 matches and is
    // driven active with 158.
    const Case cases[] = {{1, {156, 159}, 2}, {2, {157, 158}, 1}, {0, {157, 159}, 255}};
    for (const Case& c : cases) {
        link.sent.clear();
        port.SetOutputs(c.event);
        EXPECT_EQ(link.sent, c.sent) << c.event;
        EXPECT_EQ(port.OutputState(), c.state);
    }
    // The callback runs once for each call, the reset included.
    EXPECT_EQ(callbacks, 3);
}

TEST_F(AutoPortIoTest, OutOfRangeCodesAreIgnored) {
    const int32_t actions[6] = {9, -1, 8, 0, 3, 100};
    const int32_t outputs[2] = {3, 0};
    port.SetFunctions(actions, outputs);
    // 9, -1 and 100 are skipped and leave the fixture's 1, 0 and 0; the codes 8, 0 and 3 replace
    // what was there.
    const uint8_t expected[6] = {1, 0, 8, 0, 3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(port.Action(i), expected[i]) << i;
    EXPECT_EQ(port.OutputEvent(0), 1);
    EXPECT_EQ(port.OutputEvent(1), 0);
}

TEST_F(AutoPortIoTest, AbsentPortDoesNothing) {
    port.present = false;
    // All six inputs are low here, yet the byte is not remembered, which the last check relies on.
    EXPECT_FALSE(port.OnInputBits(0));
    port.SetOutputs(1);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.signals, 0);
    // The inputs were not watched meanwhile: a fall seen later still fires.
    port.present = true;
    EXPECT_TRUE(port.OnInputBits(0xFE));
}

}  // namespace
}  // namespace klv
