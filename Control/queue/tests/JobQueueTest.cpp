/*
 * Tests the print queue's selection, its mode changes and the loading of its folder, on queues
 * built over the fixture's folder host. QueueOf(n) gives a queue whose newest job stands at
 * position 0, so of three jobs "job 3" comes first. State passes from one queue to the next only
 * through the folder: a test lets the first queue go, changes the files, and LoadedQueue() reads
 * what is left. Settings of the host, such as the stored size or the refusal to start threads, are
 * made before the queue that should see them is built.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Control/queue/tests/QueueFixture.h"

namespace klv {
namespace {

using test::QueueFixture;

class JobQueueTest : public QueueFixture {};

// An empty queue answers with one shared record instead of null, so callers may use the result
// unchecked; comparing addresses proves that it is that very object.
TEST_F(JobQueueTest, EmptyQueueHandsOutThePlaceholderJob) {
    auto queue = LoadedQueue();
    EXPECT_TRUE(queue->IsEmpty());
    PrintJob* placeholder = &JobQueue::Placeholder();
    EXPECT_EQ(queue->GetSelectedJob(), placeholder);
    EXPECT_EQ(queue->GetActiveJob(), placeholder);
    EXPECT_EQ(queue->GetDisplayedJob(), placeholder);
    EXPECT_EQ(queue->GetJobAt(3), placeholder);
    EXPECT_TRUE(queue->IsFirstSelected());
    EXPECT_TRUE(queue->IsLastSelected());
    // None of these three calls has a job to move to, so the index must still be 0 afterwards.
    queue->Select(2);
    queue->SelectNext();
    queue->SelectPrevious();
    EXPECT_EQ(queue->GetSelectedIndex(), 0u);
    EXPECT_FALSE(queue->DeleteJob(0));
    EXPECT_FALSE(queue->SaveInBackground(0));
}

TEST_F(JobQueueTest, SelectionStopsAtTheEndsAndResetsTheSelectedPen) {
    auto queue = QueueOf(3);
    queue->Select(2);
    PrintJob* last = queue->GetSelectedJob();
    last->SetFirstColorIndex(5);
    // A pen other than the job's first one (5), or the reset below would not show.
    last->SetCurrentPen(1);
    queue->SelectNext();  // the last job: the selection stays, the pen returns to the job's first
    EXPECT_EQ(queue->GetSelectedIndex(), 2u);
    EXPECT_EQ(last->GetCurrentPen(), 5);
    EXPECT_TRUE(queue->IsLastSelected());
    queue->Select(0);
    queue->SelectPrevious();
    EXPECT_EQ(queue->GetSelectedIndex(), 0u);
    EXPECT_TRUE(queue->IsFirstSelected());
    queue->Select(7);  // out of range: ignored
    EXPECT_EQ(queue->GetSelectedIndex(), 0u);
}

// Selecting a job normally puts its pen back to the first one. For the job being processed that
// would change the pen under the run, so there pen 6 must survive a second Select(1).
TEST_F(JobQueueTest, TheRunningJobKeepsItsPenWhenItIsSelectedAgain) {
    auto queue = QueueOf(2);
    queue->Select(1);
    queue->ProcessSelected();
    ASSERT_EQ(queue->GetMode(), kQueueProcessing);
    PrintJob* running = queue->GetActiveJob();
    running->SetFirstColorIndex(0);
    running->SetCurrentPen(6);
    queue->Select(1);
    EXPECT_EQ(running->GetCurrentPen(), 6);
    EXPECT_TRUE(queue->SelectionIsActive());
    // Once the queue is idle the same call resets the pen again, from 6 to 0.
    queue->SetMode(kQueueIdle);
    queue->Select(1);
    EXPECT_EQ(running->GetCurrentPen(), 0);
}

// Which record's state each mode change touches.
TEST_F(JobQueueTest, ModeChangesSetTheStatesOfTheirJobs) {
    // The expected states belong to positions 0, 1 and 2 in that order. Compare the first row with
    // the last: from idle, processing marks the selected record active, but from displaying it
    // changes none, and record 2 stays displayed.
    const struct {
        int32_t from, to;
        int32_t selectedState, activeState, displayedState;
    } cases[] = {
        {kQueueIdle, kQueueProcessing, kJobActive, kJobIdle, kJobIdle},
        {kQueueIdle, kQueueDisplaying, kJobDisplayed, kJobIdle, kJobIdle},
        {kQueueIdle, kQueueStopped, kJobIdle, kJobIdle, kJobIdle},  // no record changes
        {kQueueProcessing, kQueueStopped, kJobIdle, kJobStopped, kJobIdle},
        {kQueueStopped, kQueueIdle, kJobIdle, kJobIdle, kJobIdle},
        {kQueueDisplaying, kQueueIdle, kJobIdle, kJobIdle, kJobIdle},
        {kQueueDisplaying, kQueueProcessing, kJobIdle, kJobIdle, kJobDisplayed},
    };
    for (const auto& c : cases) {
        // The selected, active and displayed jobs are three different records here, so a state set
        // on the wrong one is seen.
        auto queue = QueueOf(3);
        // Selected 0, active 1, displayed 2, each record in the state of its position.
        queue->SetActiveJob(1);
        queue->SetDisplayedJob(2);
        queue->GetJobAt(1)->SetState(kJobActive);
        queue->Select(0);
        queue->SetMode(c.from);
        // Reaching the start mode has already changed states by the rules under test. The three
        // records are therefore put back by hand, and only the second SetMode is measured.
        queue->GetJobAt(0)->SetState(kJobIdle);
        queue->GetJobAt(1)->SetState(c.from == kQueueProcessing ? kJobActive
                                     : c.from == kQueueStopped  ? kJobStopped
                                                                : kJobIdle);
        queue->GetJobAt(2)->SetState(c.from == kQueueDisplaying ? kJobDisplayed : kJobIdle);
        queue->SetMode(c.to);
        EXPECT_EQ(queue->GetMode(), c.to);
        EXPECT_EQ(queue->GetJobAt(0)->GetState(), c.selectedState) << c.from << " -> " << c.to;
        EXPECT_EQ(queue->GetJobAt(1)->GetState(), c.activeState) << c.from << " -> " << c.to;
        EXPECT_EQ(queue->GetJobAt(2)->GetState(), c.displayedState) << c.from << " -> " << c.to;
    }
}

TEST_F(JobQueueTest, ActiveAndDisplayedJobsCarryTheirPages) {
    auto queue = QueueOf(2);
    int32_t page = 0;
    // Moves job 1 from page 0 to page 1 before it is started; the run must take over that page.
    queue->GetJobAt(1)->StepPage(kNextPage, page);
    queue->Select(1);
    queue->ProcessSelected();
    EXPECT_EQ(queue->GetActiveIndex(), 1u);
    EXPECT_EQ(queue->GetActivePage(), 1);
    EXPECT_EQ(queue->GetActiveJob()->GetState(), kJobActive);
    // The record goes back to page 0 while the run stays on page 1, so the same job no longer
    // counts as the active selection.
    queue->GetJobAt(1)->StepPage(kFirstPage, page);
    EXPECT_FALSE(queue->SelectionIsActive());  // another page of the running job
    queue->SetMode(kQueueIdle);
    queue->Select(0);
    queue->DisplaySelected();
    EXPECT_EQ(queue->GetMode(), kQueueDisplaying);
    EXPECT_TRUE(queue->SelectionIsDisplayed());
    EXPECT_EQ(queue->GetDisplayedJob()->GetState(), kJobDisplayed);
}

TEST_F(JobQueueTest, LoadingStopsAtTheFirstMissingNumber) {
    {
        auto queue = QueueOf(4);
        queue->GetJobAt(1)->SetPermanent(1);
        // SetPermanent changes the record alone; the next queue sees the flag only because it is
        // written to the info file here.
        queue->GetJobAt(1)->SavePermanent(queue->GetInfoFileName(1));
    }
    // Files 000, 001 and 003 remain. Loading counts up from 000 and ends at the gap, so "job 1" in
    // file 003 is not listed although its file exists.
    files.Delete(files.In(u"~KLV002.DAT"));
    auto queue = LoadedQueue();
    EXPECT_EQ(ListedNames(*queue), (std::vector<std::u16string>{u"job 4", u"job 3"}));
    EXPECT_EQ(queue->GetJobAt(1)->GetPermanent(), 1);
    EXPECT_EQ(queue->GetJobAt(0)->GetPageCount(), 2);
    EXPECT_EQ(queue->CountNonPermanent(), 1u);
    EXPECT_EQ(queue->LastNonPermanentIndex(), 0u);
}

// A stored size is taken as it is: the queue may have grown past what the
// size setting offers, and those jobs stay listed. Only a size that keeps no
// job is refused. It used to be cut to 2000.
TEST_F(JobQueueTest, AStoredQueueSizeIsUsedUnchanged) {
    // A size that was not stored and a stored 0 both give 2000; the largest 32-bit value must come
    // through whole.
    const struct {
        bool stored;
        uint32_t value, expected;
    } cases[] = {{false, 0, 2000}, {true, 25, 25}, {true, 5000, 5000},
                 {true, 0, 2000},  {true, 1, 1},   {true, 0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        files.hasQueueSize = c.stored;
        files.storedQueueSize = c.value;
        auto queue = LoadedQueue();
        EXPECT_EQ(queue->GetQueueSize(), c.expected) << c.value;
    }
}

// Destroying a queue whose load thread never started used to wait forever
// for the load to finish.
TEST_F(JobQueueTest, DestructionDoesNotWaitForALoadThatNeverStarted) {
    files.threadsStart = false;
    const auto start = std::chrono::steady_clock::now();
    {
        JobQueue queue(host);
        EXPECT_TRUE(queue.IsLoaded());
        EXPECT_EQ(queue.GetCount(), 0u);
    }
    // An endless wait would not reach this line; the limit catches a wait that does end, but late.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(JobQueueTest, DestroyingAQueueWhileItLoadsLeavesTheFolderAsItWas) {
    { auto queue = QueueOf(3); }
    { JobQueue queue(host); }  // gone while its load may still run
    auto queue = LoadedQueue();
    EXPECT_EQ(ListedNames(*queue), (std::vector<std::u16string>{u"job 3", u"job 2", u"job 1"}));
}

TEST_F(JobQueueTest, WithoutADataFolderNothingIsQueued) {
    files.hasFolder = false;
    // Loading must still finish without a folder, or this call would have no loaded queue to
    // return.
    auto queue = LoadedQueue();
    EXPECT_TRUE(queue->GetFolder().empty());
    EXPECT_FALSE(queue->AddJob(SpoolJob(u"nowhere"), 0, true));
    EXPECT_EQ(queue->GetCount(), 0u);
}

}  // namespace
}  // namespace klv
