#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "Control/session/FrontPanelLink.h"
#include "Control/queue/tests/QueueFixture.h"
#include "common/base/Thread.h"

namespace klv {
namespace {

TEST(PanelCharacters, FollowThePanelsCharacterSet) {
    const struct {
        char16_t in;
        uint8_t out;
    } cases[] = {
        {u'A', 'A'},  {u' ', ' '},  {u'`', '`'}, {u'a', 'A'},  {u'z', 'Z'},   {u'{', '?'},
        {u'\t', '?'}, {0x9F, '?'},  {0xA0, '?'}, {0xAA, 0xAA}, {0xE9, 0xE9},  // é unchanged
        {0xF3, 237},  {0xF8, 250},  {0xDF, '?'}, {0xE4, 0xE4}, {0xEF, 0xEF},  {0xF0, '?'},
        {0xF1, 0xF1}, {0xFC, 0xFC}, {0xFF, '?'}, {0x100, '?'}, {0x20AC, '?'},
    };
    for (const auto& c : cases) EXPECT_EQ(PanelCharacter(c.in), c.out) << static_cast<int>(c.in);
}

class FrontPanelTest : public test::QueueFixture {
protected:
    std::string Name(const FrontPanelLink& panel) {
        return std::string(reinterpret_cast<const char*>(panel.Record().name));
    }
};

TEST_F(FrontPanelTest, JobNamesAreCutAtThirteenAndNeverShowAnEarlierName) {
    auto queue = LoadedQueue();
    FrontPanelLink panel(*queue);
    panel.SetJobName(u"a much longer job name");
    EXPECT_EQ(Name(panel), "A MUCH LONGER");
    // One character (or none) used to leave the earlier name's first character.
    panel.SetJobName(u"x");
    EXPECT_EQ(Name(panel), "X");
    panel.SetJobName(u"");
    EXPECT_EQ(Name(panel), "");
    panel.SetJobName(u"Caf\u00e9 \u00f3\u00f8\u00df");
    EXPECT_EQ(Name(panel), "CAF\xE9 \xED\xFA?");
}

// The panel's requests: the letter it then shows, what is sent, whether the
// job's pen values changed.
TEST_F(FrontPanelTest, RequestsSetTheLetterAndTheReply) {
    auto queue = QueueOf(3);
    queue->Select(1);
    const struct {
        char request;
        int32_t state;
        char letter;  // after the request; 'X' is the letter shown before
        size_t bytes;
        bool changed;
    } cases[] = {
        {'B', 0, 'B', 13, false}, {'L', 5, 'B', 13, false}, {'C', 0, 'C', 5, false},  {'M', 0, 'C', 5, false},
        {'D', 5, 'D', 5, false},  {'N', 1, 'D', 5, false},  {'N', 5, 'X', 0, false},  {'E', 0, 'E', 5, false},
        {'O', 0, 'E', 5, false},  {'O', 6, 'X', 0, false},  {'J', 0, '@', 28, false}, {'J', 4, 'X', 0, false},
        {'K', 4, 'A', 28, false}, {'Q', 0, 'A', 28, true},  {'Q', 5, 'A', 0, false},  {'R', 1, 'A', 28, true},
        {'S', 5, 'A', 28, true},  {'T', 0, 'A', 28, true},  {'U', 0, 'X', 0, true},   {'Z', 0, 'X', 0, false},
    };
    for (const auto& c : cases) {
        FrontPanelLink panel(*queue);
        panel.SetLetter('X');
        uint8_t out[kPanelRecordCapacity] = {};
        bool changed = false;
        EXPECT_EQ(panel.HandleRequest(c.request, 700, out, changed, c.state), c.bytes)
            << c.request << c.state;
        EXPECT_EQ(panel.Letter(), c.letter) << c.request << c.state;
        EXPECT_EQ(changed, c.changed) << c.request << c.state;
        if (c.bytes > 0) {
            EXPECT_EQ(out[0], static_cast<uint8_t>(c.letter)) << c.request << c.state;
        }
    }
}

TEST_F(FrontPanelTest, StatusRecordShowsTheDisplayedJob) {
    auto queue = QueueOf(3);
    queue->Select(1);
    PrintJob* job = queue->GetSelectedJob();
    job->SetMaxZMils(100);
    job->SetPenParam(3, PenParam{400, 500, 600, 0, 3, 0, 0, 0, 0, 0});
    job->SetCurrentPen(3);
    job->SetTimer(4500);
    FrontPanelLink panel(*queue);
    uint8_t out[kPanelRecordCapacity] = {};
    bool changed = false;
    ASSERT_EQ(panel.HandleRequest('K', 0, out, changed, 0), kPanelStatusRecordBytes);
    PanelStatusRecord record{};
    std::memcpy(&record, out, sizeof record);
    EXPECT_EQ(record.letter, 'A');
    EXPECT_EQ(record.penIndex, 3);
    EXPECT_EQ(record.jobCount, 3);
    EXPECT_EQ(record.jobsFromEnd, 2);
    EXPECT_EQ(record.timeSeconds, 4);
    EXPECT_EQ(record.power, 500);
    EXPECT_EQ(record.speed, 400);
    EXPECT_EQ(record.ppi, 600);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.name), "JOB 2");
    // A pen number the panel cannot show starts it at pen 0; the pen keys wrap.
    job->SetCurrentPen(-1);
    panel.HandleRequest('T', 0, out, changed, 0);
    EXPECT_EQ(job->GetCurrentPen(), 7);
    panel.HandleRequest('S', 0, out, changed, 0);
    EXPECT_EQ(job->GetCurrentPen(), 0);
}

// 'U', 'V' and 'W' carry the panel's power, speed and PPI; applied, they go
// into the job's pen and the job stops following its material.
TEST_F(FrontPanelTest, PenValuesSetOnThePanelGoBackIntoTheJob) {
    auto queue = QueueOf(1);
    queue->Select(0);
    PrintJob* job = queue->GetSelectedJob();
    job->SetMaxZMils(100);
    job->SetPenParam(2, PenParam{400, 500, 600, 0, 2, 0, 0, 0, 0, 0});
    job->SetCurrentPen(2);
    job->SetMaterialCode(9);
    FrontPanelLink panel(*queue);
    uint8_t out[kPanelRecordCapacity] = {};
    bool changed = false;
    panel.HandleRequest('K', 0, out, changed, 0);
    panel.ApplyPenChange();  // nothing changed: the material stays
    EXPECT_EQ(job->GetMaterialCode(), 9);
    for (const auto& [request, value] : {std::pair{'U', 650}, {'V', 300}, {'W', 250}}) {
        EXPECT_EQ(panel.HandleRequest(request, static_cast<uint16_t>(value), out, changed, 5), 0u);
        EXPECT_TRUE(changed);
        panel.ApplyPenChange();
    }
    PenParam pen{};
    job->GetPenParamRaw(2, pen);
    EXPECT_EQ(pen.power, 650u);
    EXPECT_EQ(pen.speed, 300u);
    EXPECT_EQ(pen.rate, 250u);
    EXPECT_EQ(job->GetMaterialCode(), 0);
    EXPECT_EQ(panel.Record().power, 650);
}

// The user interface deletes the shown job while the machine thread serves
// the panel's pen requests. The deleter takes the queue's lock the moment the
// panel lets go of it, wherever that is: a pen request that used the job
// outside the lock would touch a deleted record (which the sanitizer reports).
TEST_F(FrontPanelTest, PenRequestsNeverUseAJobTheUserInterfaceDeletes) {
    constexpr uint32_t kJobs = 40;
    // The deleter gives up on a lock it never finds free after this many tries.
    constexpr long kMaxTries = 100000000;
    auto queue = QueueOf(kJobs);
    queue->Select(kJobs - 1);
    FrontPanelLink panel(*queue);
    std::atomic<uint32_t> requests{0};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> deleted{0};
    Thread deleter([&] {
        for (uint32_t left = kJobs; left > 1; --left) {
            // Each deletion lands somewhere in a later request.
            const uint32_t seen = requests.load();
            for (long i = 0; i < kMaxTries && requests.load() == seen; ++i) {
            }
            long tries = 0;
            while (!queue->Lock().TryEnter() && ++tries < kMaxTries) {
            }
            if (tries == kMaxTries) break;
            // The selected job is the last; the one before it is selected next.
            if (queue->DeleteJob(queue->GetSelectedIndex())) ++deleted;
            queue->Lock().Leave();
        }
        done = true;
    });
    ASSERT_TRUE(deleter.Started());
    while (!done) {
        panel.StepPen(+1);
        panel.SetPen(static_cast<uint8_t>(requests.load() % 8));
        panel.ApplyPenChange();
        ++requests;
    }
    deleter.Join();
    EXPECT_EQ(deleted.load(), kJobs - 1);
    EXPECT_EQ(queue->GetCount(), 1u);
}

TEST(PanelKeys, ReportStepKeysEveryTimeAndHeldMovesOnlyWhenIdle) {
    const struct {
        uint8_t code;
        uint16_t value;
        int32_t state;
        bool motionIdle;
        bool isKey;
        int32_t event;
        bool coarseZ;
    } presses[] = {
        {30, 0, 0, false, true, 5, false},   // step left
        {30, 0, 0, false, true, 5, false},   // again: every press counts
        {16, 0, 0, false, true, 13, false},  // move north
        {16, 0, 0, false, true, -1, false},  // held: not again while moving
        {16, 0, 1, true, true, 13, false},   // reported again once idle
        {36, 1, 0, false, true, 9, true},    // step Z up carries the coarse mode
        {36, 0, 0, false, true, 9, false},
        {18, 0, 4, false, true, -1, false},   // a Z move ignores the X/Y keys
        {25, 0, 4, false, true, 16, false},   // but not the Z moves
        {40, 0, 4, false, true, 23, false},   // nor the halts
        {16, 0, 5, false, false, -1, false},  // a running job: no key at all
        {'_', 0, 0, false, false, -1, false},
        {26, 0, 0, false, false, -1, false},  // no key: a request, if anything
        {'K', 0, 0, false, false, -1, false},
    };
    PanelKeyFilter keys;
    int n = 0;
    for (const auto& p : presses) {
        PanelKeyAction action;
        EXPECT_EQ(keys.OnMessage(p.code, p.value, p.state, p.motionIdle, action), p.isKey) << n;
        EXPECT_EQ(action.event, p.event) << n;
        EXPECT_EQ(action.coarseZ, p.coarseZ) << n;
        EXPECT_EQ(action.setCoarseZ, p.event == 9 || p.event == 10) << n;
        ++n;
    }
    EXPECT_EQ(PanelKeyToEvent(15), -1);
    EXPECT_EQ(PanelKeyToEvent(41), -1);
}

}  // namespace
}  // namespace klv
