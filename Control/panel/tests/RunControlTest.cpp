// The job run control's choices: starting, pausing and resuming, machine
// faults, the model check, the estimate and the pens of a running job.
#include <gtest/gtest.h>

#include <cstdint>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/RunControl.h"
#include "Control/panel/StatusText.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/PrintJob.h"
#include "Control/session/SessionState.h"
#include "common/framework/CriticalSection.h"
#include "common/jobstream/JobStreamWriter.h"

namespace klv {
namespace {

// Both sides must agree. The queue may be idle, paused or showing an estimate, and the machine
// idle, stopped or ready. The last row has an idle machine and is refused by the queue alone,
// which keeps a second job from starting in the gap before the machine has taken the first.
TEST(RunControl, AJobStartsOnlyFromAnIdleQueueOnAnIdleStoppedOrReadyMachine) {
    struct Case {
        const char* name;
        int32_t queueMode, machineState;
        bool starts;
    };
    const Case cases[] = {
        {"idle machine", kQueueIdle, kStateIdle, true},
        {"stopped machine", kQueueIdle, kStateStopped, true},
        {"ready machine", kQueueIdle, kStateJobRun11, true},
        {"after an estimate", kQueueDisplaying, kStateIdle, true},
        {"paused job", kQueueStopped, kStateStopped, true},
        {"jogging", kQueueIdle, kStateZMove, false},
        {"homing", kQueueIdle, kStateHoming, false},
        {"a job runs", kQueueProcessing, kStateIdle, false},
    };
    for (const Case& c : cases) EXPECT_EQ(MayStartJob(c.queueMode, c.machineState), c.starts) << c.name;
}

// Pausing is held back for 2000 ms after the last start or resume, the end of that time excluded:
// 11999 - 10000 is dropped and 12000 - 10000 pauses. The hold concerns a running job without a
// fault. Resuming a paused job, stopping an estimate and a pause for a machine fault go through at
// once.
TEST(RunControl, APauseWithinTwoSecondsOfAStartOrResumeIsDropped) {
    struct Case {
        const char* name;
        PauseRequest request;
        PauseAction action;
    };
    PauseRequest running;
    running.queueMode = kQueueProcessing;
    running.machineState = kStateJobRunning;
    running.lastStartOrResume = 10000;
    // Takes the request by value, so the shared starting requests keep their own time and can be
    // used for several rows.
    auto at = [](PauseRequest r, uint32_t now) {
        r.now = now;
        return r;
    };
    PauseRequest paused = running;
    // A paused job on a stopped machine, the one pair from which a resume is granted. The request
    // derived from it below differs in the machine state alone.
    paused.queueMode = kQueueStopped;
    paused.machineState = kStateStopped;
    PauseRequest pausedNotStopped = paused;
    pausedNotStopped.machineState = kStateJobRunning;
    PauseRequest disabledButton = at(running, 20000);
    disabledButton.pauseEnabled = false;
    PauseRequest estimate = running;
    estimate.queueMode = kQueueDisplaying;
    PauseRequest wrapped = running;
    // The tick count wraps to 0 after 32 bits. In unsigned arithmetic 0x100 - 0xFFFFFF00 is 0x200,
    // or 512 ms, still within the hold. Comparing the two times directly, or subtracting them in
    // 64 bits, would go wrong here.
    wrapped.lastStartOrResume = 0xFFFFFF00u;
    PauseRequest refused = running;
    // The queue still says processing while the machine has already stopped. The fault code makes
    // the difference: without it this request would be dropped as too early, and the queue would
    // go on showing a job that is not running.
    refused.machineState = kStateStopped;
    refused.fault = 9;  // the engraver refused the start at once

    const Case cases[] = {
        {"0.5 s after the resume", at(running, 10500), PauseAction::kNothing},
        {"1.999 s after", at(running, 11999), PauseAction::kNothing},
        {"2 s after", at(running, 12000), PauseAction::kPause},
        {"the tick count wrapped, 0.2 s after", at(wrapped, 0x100u), PauseAction::kNothing},
        {"pause button disabled", disabledButton, PauseAction::kNothing},
        {"paused and stopped: resume", at(paused, 10100), PauseAction::kResume},
        {"paused, machine still running: refused aloud", at(pausedNotStopped, 20000),
         PauseAction::kRefuseResume},
        {"an estimate shows: stop it", at(estimate, 10100), PauseAction::kStopEstimate},
        {"a machine fault 0.1 s after the start", at(refused, 10100), PauseAction::kPause},
    };
    for (const Case& c : cases) EXPECT_EQ(DecidePauseOrResume(c.request), c.action) << c.name;
}

// A paused job resumes only from a stopped machine. A resume pressed while
// the head still goes home after the stop, or before the machine has taken
// the stop, is refused with a status text that says why, never dropped in
// silence; the text stands while the machine stays where it refused.
TEST(RunControl, AResumeBeforeTheMachineHasStoppedIsRefusedAloud) {
    struct Case {
        const char* name;
        int32_t machineState;
        PauseAction action;
        uint32_t text;  // the refusal's status text, 0 when none
    };
    const Case cases[] = {
        {"stopped: resumed", kStateStopped, PauseAction::kResume, 0},
        {"the head on its way home", kStateHoming, PauseAction::kRefuseResume, kStrResumeWhileGoingHome},
        {"the stop not yet taken", kStateJobRunning, PauseAction::kRefuseResume, kStrResumeBeforeStopped},
        {"the record loop not yet left", kStateJobRun10, PauseAction::kRefuseResume, kStrResumeBeforeStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PauseRequest r;
        r.queueMode = kQueueStopped;
        r.machineState = c.machineState;
        r.now = 50000;
        // An assert, because the checks below make sense only for the action the row expects.
        ASSERT_EQ(DecidePauseOrResume(r), c.action);
        // A granted resume has no refusal text, so there is nothing to show in the status line.
        if (c.action != PauseAction::kRefuseResume) continue;
        EXPECT_EQ(ResumeRefusalTextId(c.machineState), c.text);

        StatusInputs in;
        in.machineThreadRunning = true;
        in.queueMode = kQueueStopped;
        in.machineState = c.machineState;
        // A refusal is recorded with the machine state and the queue mode it was given in. The
        // status text compares both with the present ones, so nobody has to clear the refusal: a
        // change in either makes it lapse.
        in.refusal = {c.text, c.machineState, kQueueStopped};
        EXPECT_EQ(StatusTextId(in), c.text) << "while the machine stays there";
        in.machineState = kStateStopped;
        // With the refusal lapsed, the normal choice applies again, and a stopped machine with a
        // paused queue reads as paused.
        EXPECT_EQ(StatusTextId(in), static_cast<uint32_t>(kStrPaused)) << "once it has stopped";
        in.machineState = c.machineState;
        in.queueMode = kQueueIdle;
        EXPECT_NE(StatusTextId(in), c.text) << "once the job is no longer paused";
    }
    // The view disables its resume button while the head goes home: the press
    // is still refused aloud. With the machine stopped and the button disabled
    // (the error box, the estimate view) it takes nothing.
    PauseRequest disabled;
    disabled.queueMode = kQueueStopped;
    disabled.machineState = kStateHoming;
    disabled.pauseEnabled = false;
    // The refusal is decided before the button's state is looked at, whereas a resume that could
    // be granted does respect a disabled button, as the next check shows.
    EXPECT_EQ(DecidePauseOrResume(disabled), PauseAction::kRefuseResume);
    disabled.machineState = kStateStopped;
    EXPECT_EQ(DecidePauseOrResume(disabled), PauseAction::kNothing);
}

// A start the machine cannot take yet (a stopped run still winds down, the
// head still goes home after it, the machine is busy) is refused aloud, not in
// silence; the text stands while the machine and the queue stay as they were
// refused, in an idle queue (an aborted job) as in a paused one.
TEST(RunControl, AStartBeforeTheMachineCanTakeItIsRefusedAloud) {
    struct Case {
        const char* name;
        int32_t queueMode, machineState;
        uint32_t text;  // the refusal's status text, 0 when none
    };
    // The machine state picks the text: homing, a run that is still winding down, or anything else
    // that keeps the machine busy. The queue mode makes no difference between a paused and an
    // aborted job, but a running job gets no text, since a press then is no failed start.
    const Case cases[] = {
        {"paused, the head on its way home", kQueueStopped, kStateHoming, kStrStartWhileGoingHome},
        {"aborted, the head on its way home", kQueueIdle, kStateHoming, kStrStartWhileGoingHome},
        {"paused, the stop not yet taken", kQueueStopped, kStateJobRunning, kStrStartBeforeStopped},
        {"paused, the record loop not yet left", kQueueStopped, kStateJobRun10, kStrStartBeforeStopped},
        {"idle, the head moved by hand", kQueueIdle, kStateZMove, kStrStartWhileBusy},
        {"an estimate runs", kQueueDisplaying, kStateEstimating, kStrStartWhileBusy},
        {"a job runs: nothing to say", kQueueProcessing, kStateJobRunning, 0},
        {"stopped: started", kQueueStopped, kStateStopped, 0},
        {"idle: started", kQueueIdle, kStateIdle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StartRefusalTextId(c.queueMode, c.machineState), c.text);
        // 0 covers two different cases, a start that is granted and a job that already runs. The
        // text alone therefore does not tell whether a start is allowed; MayStartJob does.
        if (c.text == 0) continue;
        // Ties the two functions together: wherever there is a refusal text, the start must really
        // be forbidden. A state added to one of them has to be considered in the other.
        EXPECT_FALSE(MayStartJob(c.queueMode, c.machineState));

        StatusInputs in;
        in.machineThreadRunning = true;
        in.queueMode = c.queueMode;
        in.machineState = c.machineState;
        in.refusal = {c.text, c.machineState, c.queueMode};
        EXPECT_EQ(StatusTextId(in), c.text) << "while the machine stays there";
        in.machineState = kStateStopped;
        EXPECT_NE(StatusTextId(in), c.text) << "once it has stopped";
        in.machineState = c.machineState;
        // Any queue mode other than the refused one serves here. The machine state is put back
        // first, so the queue's change alone has to end the refusal.
        in.queueMode = c.queueMode == kQueueProcessing ? kQueueIdle : kQueueProcessing;
        EXPECT_NE(StatusTextId(in), c.text) << "once the queue has moved on";
    }
}

// The presses come 300 ms and 1900 ms after the resume at 5000, and both are dropped. The time of
// the last resume stays as it was in between, so a dropped press does not prolong the hold.
TEST(RunControl, PressingPauseTwiceWithinTwoSecondsOfAResumeLeavesTheJobRunning) {
    PauseRequest r;
    r.queueMode = kQueueProcessing;
    r.machineState = kStateJobRunning;
    r.lastStartOrResume = 5000;
    for (uint32_t now : {5300u, 6900u}) {
        r.now = now;
        EXPECT_EQ(DecidePauseOrResume(r), PauseAction::kNothing) << now;
    }
}

// Follows a fault through its two steps: MachineFaultMessage finds the text, and
// DecideMachineFault draws the outcome from the code, the teach request and whether there was a
// text.
TEST(RunControl, FaultsKeepOrEndTheJobByTheirMessage) {
    struct Case {
        const char* name;
        int32_t code;
        bool teach;
        OpenDoors doors;
        uint32_t text, caption;  // 0: no message
        FaultOutcome outcome;
    };
    // Code 28 has a message and yet lets the job resume, while the other codes with a message
    // abort it. Code 16 depends on the doors: the second and third are open here and the second is
    // named, and with none open there is no message and so no fault. A teach request takes
    // precedence, even over code 17, whose message is still found.
    const Case cases[] = {
        {"28 pauses with the Pause box", 28, false, {}, 2393, 2220, FaultOutcome::kResumable},
        {"17 aborts: no response from USB", 17, false, {}, 2264, 2199, FaultOutcome::kAborted},
        {"low battery", 2, false, {}, 2098, 2199, FaultOutcome::kAborted},
        {"16 names the first open door",
         16,
         false,
         {false, true, true, false},
         2121,
         2199,
         FaultOutcome::kAborted},
        {"16 with every door closed", 16, false, {}, 0, 0, FaultOutcome::kNone},
        {"a code without a message", 11, false, {}, 0, 0, FaultOutcome::kNone},
        {"0: a plain pause", 0, false, {}, 0, 0, FaultOutcome::kNone},
        {"an autofocus teach request", 0, true, {}, 0, 0, FaultOutcome::kTeachRequested},
        {"a teach request beats an abort code", 17, true, {}, 2264, 2199, FaultOutcome::kTeachRequested},
    };
    for (const Case& c : cases) {
        FaultMessage m;
        const bool has = MachineFaultMessage(c.code, c.doors, m);
        EXPECT_EQ(has, c.text != 0) << c.name;
        // The message is read only when the function says it found one, as m need not hold
        // anything meaningful otherwise.
        if (has) {
            EXPECT_EQ(m.textId, c.text) << c.name;
            EXPECT_EQ(m.captionId, c.caption) << c.name;
        }
        EXPECT_EQ(DecideMachineFault(c.code, c.teach, has), c.outcome) << c.name;
    }
}

TEST(RunControl, OnlyAnAbortingFaultIdlesTheQueueAndDeletesTheProcessors) {
    // A successful autofocus teach request is not a fault: the paused job
    // keeps its processors, so a later Resume has one to run.
    EXPECT_FALSE(FaultEndsJob(FaultOutcome::kTeachRequested));
    EXPECT_FALSE(FaultEndsJob(FaultOutcome::kResumable));
    EXPECT_FALSE(FaultEndsJob(FaultOutcome::kNone));
    EXPECT_TRUE(FaultEndsJob(FaultOutcome::kAborted));
}

// The relation has a direction. A job for model 13 runs on 12, but one for 12 does not run on 13,
// and the same goes for 50 and 65. Swapping the two arguments would therefore let the wrong jobs
// through and refuse the right ones.
TEST(RunControl, AJobRunsOnItsModelOrATolerantOne) {
    struct Case {
        int32_t job, machine;
        bool fits;
    };
    const Case cases[] = {
        {26, 25, true}, {26, 23, true},  {12, 13, false}, {13, 12, true},  {50, 65, true}, {65, 50, false},
        {25, 23, true}, {23, 25, false}, {41, 40, true},  {40, 41, false}, {60, 60, true}, {60, 62, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JobModelFits(c.job, c.machine), c.fits) << c.job << " on " << c.machine;
}

// Starts from facts that pass and changes a few per row, so the reported text belongs to what was
// changed.
TEST(RunControl, TheModelDoorAndDualHeadChecksNameTheirReason) {
    struct Case {
        const char* name;
        JobModelFacts facts;
        bool accepted;
        uint32_t text, caption;
    };
    // A job for model 26 on a machine of model 23, an accepted pair though not an equal one. The
    // flags stay at their defaults.
    JobModelFacts fits;
    fits.jobModel = 26;
    fits.machineModel = 23;
    // Works on a copy of the accepted facts, so the rows do not build on one another.
    auto with = [&](auto change) {
        JobModelFacts f = fits;
        change(f);
        return f;
    };
    // An open side door counts when the interlock is fitted and the Class 4 override is off. The
    // dual-head setting must match the job in both directions, with a text for each mismatch.
    // Engravers of the product line are exempt when they have the setting and the job does not.
    const Case cases[] = {
        {"fits", fits, true, 0, 0},
        {"model conflict", with([](JobModelFacts& f) { f.jobModel = 12, f.machineModel = 13; }), false, 2241,
         2242},
        {"side door open", with([](JobModelFacts& f) { f.sideDoorInterlock = f.sideDoorOpen = true; }), false,
         2332, 2331},
        {"side door open with the Class 4 override",
         with([](JobModelFacts& f) { f.sideDoorInterlock = f.sideDoorOpen = f.class4Override = true; }), true,
         0, 0},
        {"dual-head engraver, full-field job", with([](JobModelFacts& f) { f.dualHeadSetting = true; }),
         false, 2283, 2282},
        {"dual-head engraver of the product line, full-field job",
         with([](JobModelFacts& f) { f.dualHeadSetting = f.productLine = true; }), true, 0, 0},
        {"dual-head engraver, dual-head job",
         with([](JobModelFacts& f) { f.dualHeadSetting = f.dualHeadJob = true; }), true, 0, 0},
        {"full-field engraver, dual-head job", with([](JobModelFacts& f) { f.dualHeadJob = true; }), false,
         2284, 2282},
    };
    for (const Case& c : cases) {
        const JobModelVerdict v = CheckJobModel(c.facts);
        EXPECT_EQ(v.accepted, c.accepted) << c.name;
        EXPECT_EQ(v.textId, c.text) << c.name;
        EXPECT_EQ(v.captionId, c.caption) << c.name;
    }
}

// The engraver rasters at one or two motor steps a pixel; the driver writes
// up to five and more, and a job without raster lines runs at any of them.
TEST(RunControl, AJobIsRefusedWhenItsRasterLinesTakeAStepCountTheEngraverCannotBurn) {
    struct Case {
        int32_t stepsPerPixel, stepsPerInch;
        bool rasterLines, accepted;
        int32_t jobDpi;
    };
    // The resolution is the steps an inch divided by the steps a pixel, rounded down: 1000 / 3 is
    // 333 and 1000 / 12 is 83. Zero or negative steps give 0 instead of a division. An unknown 0
    // steps an inch counts as 1000. The step count decides and not the resolution: 1200 / 3 is a
    // plain 400 and is refused all the same.
    const Case cases[] = {
        {1, 1000, true, true, 1000}, {2, 1000, true, true, 500},  {3, 1000, true, false, 333},
        {4, 1000, true, false, 250}, {5, 1000, true, false, 200}, {12, 1000, true, false, 83},
        {0, 1000, true, false, 0},   {-1, 1000, true, false, 0},  {5, 1000, false, true, 200},
        {0, 1000, false, true, 0},   {2, 0, true, true, 500},     {5, 0, true, false, 200},
        {3, 1200, true, false, 400},
    };
    for (const Case& c : cases) {
        // The three facts are given by position: steps a pixel, steps an inch, and whether the job
        // has raster lines.
        const JobResolutionVerdict v = CheckJobResolution({c.stepsPerPixel, c.stepsPerInch, c.rasterLines});
        const std::string name = std::to_string(c.stepsPerPixel) + " steps, " +
                                 std::to_string(c.stepsPerInch) + " an inch" +
                                 (c.rasterLines ? ", raster" : ", vectors only");
        EXPECT_EQ(v.accepted, c.accepted) << name;
        EXPECT_EQ(v.jobDpi, c.jobDpi) << name;
        EXPECT_EQ(v.textId, c.accepted ? 0u : 2490u) << name;
        EXPECT_EQ(v.captionId, c.accepted ? 0u : 2491u) << name;
        // The two resolutions the engraver can burn, at one and at two steps a pixel. They are
        // filled in for accepted jobs too, and follow the same fallback to 1000: an engraver of
        // 1200 steps gives 1200 and 600.
        const int32_t inch = c.stepsPerInch > 0 ? c.stepsPerInch : 1000;
        EXPECT_EQ(v.rasterDpi[0], inch) << name;
        EXPECT_EQ(v.rasterDpi[1], inch / 2) << name;
    }
}

// Only raster lines make the resolution matter: a page of vectors printed at
// five steps a pixel has none, the sample page has them after its pens.
TEST(RunControl, TheRasterLinesOfAPageAreFoundWhereverTheyAre) {
    std::vector<uint8_t> vectors;
    // The sink writes into the vector by reference, so the records must be complete before the
    // bytes are copied into the pages below.
    ByteVectorSink sink(vectors);
    WriteTokenHeader(sink);
    // Five steps a pixel would be refused for raster lines. This is the kind of job that must
    // still pass, as it has a polyline and nothing to raster.
    WriteTokenRecord(sink, "STEPDPI(5)");
    WriteTokenRecord(sink, "PENCOLOR(0)");
    const PolylinePoint path[] = {{16 * 100, 16 * 100}, {16 * 900, 16 * 400}};
    WritePolylineRecord(sink, path, 2);
    WriteEndRecord(sink);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool raster;
    } pages[] = {{"run-control-vectors.job", vectors, false},
                 {"run-control-raster.job", test::WriteSampleJob({test::MakeSamplePage(0)}), true}};
    for (const auto& page : pages) {
        PJP processor(test::WriteTestFile(page.name, page.bytes), nullptr, 0);
        ASSERT_TRUE(processor.MapJobFile(0, 0));
        ASSERT_TRUE(processor.ParseHeader());
        // Looking for raster lines means reading ahead through the records. The position is noted
        // first because the run that follows reads on from it; a reader left further along would
        // skip part of the job.
        const int32_t cursor = processor.CursorOffset();
        EXPECT_EQ(processor.HasRasterLines(), page.raster) << page.name;
        EXPECT_EQ(processor.CursorOffset(), cursor) << page.name;  // the reader is left where it was
        processor.UnmapJobFile();
    }
}

TEST(RunControl, AnEstimateOfZeroLeavesTheStoredEstimate) {
    struct Case {
        double estimate;
        bool stores;
        int32_t ms;
    };
    const Case cases[] = {{0.0, false, 0}, {0.9, false, 0},        {-5.0, false, 0},
                          {1.0, true, 1},  {61234.9, true, 61234}, {3.0e10, false, 0}};
    for (const Case& c : cases) {
        int32_t ms = -1;
        EXPECT_EQ(EstimateToStore(c.estimate, ms), c.stores) << c.estimate;
        // The number counts for stored estimates alone. For the others it is enough that the
        // function says no.
        if (c.stores) {
            EXPECT_EQ(ms, c.ms) << c.estimate;
        }
    }
}

// The share is rounded down and kept from 0 to 1000: 1 of 3 is 333, and 5000 of 1000 is a full
// bar. A size of 0 or less gives an empty bar, which avoids the division.
TEST(RunControl, AnEstimatesBarIsThePartOfItsDataRead) {
    struct Case {
        int64_t position, size;
        int32_t perMille;
    };
    // The last two rows guard the arithmetic. The position times 1000 would overflow 64 bits, and
    // as doubles INT64_MAX - 1 and INT64_MAX are the same number, which would show a full bar
    // although a byte is still to be read.
    const Case cases[] = {{0, 1000, 0},
                          {500, 1000, 500},
                          {999, 1000, 999},
                          {1000, 1000, 1000},
                          {5000, 1000, 1000},
                          {1, 3, 333},
                          {10, 0, 0},
                          {10, -4, 0},
                          {-3, 100, 0},
                          {INT64_MAX - 1, INT64_MAX, 999},
                          {INT64_MAX / 2 + 1, INT64_MAX, 500}};
    for (const Case& c : cases)
        EXPECT_EQ(EstimatePerMille(c.position, c.size), c.perMille) << c.position << "/" << c.size;
}

// CopyRunningPens has to reach the stored pens and also the pen in execution, which the processor
// holds separately. Updating the stored ones alone would show no effect until the next pen change.
TEST(RunControl, EveryPenOfARunningJobIsUpdatedNotOnlyTheCurrentOne) {
    const std::string file =
        test::WriteTestFile("run-control-pens.job", test::WriteSampleJob({test::MakeSamplePage(0)}));
    PJP processor(file, nullptr, 0);
    ASSERT_TRUE(processor.MapJobFile(0, 0));
    ASSERT_TRUE(processor.ParseHeader());
    // The loops below use pens 0 to 7 of the processor, so the sample job must really have eight.
    ASSERT_EQ(processor.PenCount(), 8u);
    // Makes pen 2 the one being executed, which the checks at the end rely on.
    processor.ChangePen(2);
    // Taken before the copy, as the job's pens are given a Z of 0 below and the processor's own Z
    // must outlast that.
    const PenSettings zBefore = processor.GetPen(5);

    // Declared before the job, which is given its address, so that it is destroyed after the job.
    CriticalSection lock;
    PrintJob job(&lock);
    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        // The values depend on the pen's number, so a pen copied to the wrong place is noticed:
        // pen 5 is set to speed 105, power 205 and rate 305.
        const PenParam pen{100 + n, 200 + n, 300 + n, 0, n, 0, 0, 0, 0, 0};
        ASSERT_TRUE(job.SetPenParam(n, pen)) << n;
    }
    CopyRunningPens(job, processor);

    for (uint32_t n = 0; n < kPenCountPerJob; ++n) {
        // The expected values are read back from the job and not taken from the ones set above,
        // because the job may adjust them on the way out.
        PenParam expected{};
        job.GetPenParam(n, expected);  // the material adjustment applied
        const PenSettings got = processor.GetPen(n);
        EXPECT_EQ(got.Speed, expected.speed) << "pen " << n;
        EXPECT_EQ(got.Power, static_cast<int32_t>(expected.power)) << "pen " << n;
        EXPECT_EQ(got.Rate, static_cast<int32_t>(expected.rate)) << "pen " << n;
    }
    EXPECT_EQ(processor.GetPen(5).ZDisp, zBefore.ZDisp);  // only speed, power and rate change
    PenParam current{};
    job.GetPenParam(2, current);
    // The executing pen holds its power in percent, the job's in tenths: 202 would become 20.2.
    EXPECT_DOUBLE_EQ(processor.Pen().powerPrcntg, current.power / 10.0);  // the pen being executed
    EXPECT_EQ(processor.Pen().ppi, static_cast<int32_t>(current.rate));
    processor.UnmapJobFile();
}

// Checks what the job's record decides over its stream before a run. Enhancement needs the setting
// and a print mode other than 2 and 3. The job's Z needs both the job's own flag and the AutoZ
// option, as the last two rows show by leaving out one at a time.
TEST(RunControl, TheJobRecordOverridesWhatItsStreamSays) {
    const std::string file =
        test::WriteTestFile("run-control-apply.job", test::WriteSampleJob({test::MakeSamplePage(0)}));
    struct Case {
        const char* name;
        int32_t enhanced, printMode, useZPos;
        bool autoZ, disableGoHome;
        bool rasterEnhanced, usesZ;
    };
    const Case cases[] = {
        {"enhanced in an ordinary mode", 1, 0, 1, true, false, true, true},
        {"print mode 2 is never enhanced", 1, 2, 1, true, true, false, true},
        {"print mode 3 is never enhanced", 1, 3, 0, true, false, false, false},
        {"the job's Z only with AutoZ", 0, 0, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A new processor for each row, because the settings applied in one row would otherwise
        // still be there in the next.
        PJP processor(file, nullptr, 0);
        ASSERT_TRUE(processor.MapJobFile(0, 0));
        ASSERT_TRUE(processor.ParseHeader());
        CriticalSection lock;
        PrintJob job(&lock);
        job.SetEnhanced(c.enhanced);
        job.SetPrintMode(c.printMode);
        job.SetUseZPos(c.useZPos);
        job.SetEnhanceContrast(11);
        // Negative on purpose: the tweak must keep its sign on the way into the settings.
        job.SetMechTweak(-7);
        job.SetRelocation({120, 340});
        ASSERT_TRUE(job.SetPenParam(4, PenParam{555, 444, 333, 0, 4, 0, 0, 0, 0, 0}));
        // The options take the home setting first and AutoZ second, the reverse of the order in
        // the table. Both are plain bools, so the compiler would not notice a swap.
        ApplyJobToProcessor(job, processor, JobRunOptions{c.disableGoHome, c.autoZ});
        EXPECT_EQ(processor.Settings().rasterEnhanced, c.rasterEnhanced) << c.name;
        EXPECT_EQ(processor.Settings().useZPos, c.usesZ) << c.name;
        EXPECT_EQ(processor.HomeMoveDisabled(), c.disableGoHome) << c.name;
        EXPECT_EQ(processor.Settings().enhanceContrast, 11u) << c.name;
        EXPECT_EQ(processor.Settings().mechTweak, -7) << c.name;
        // The processor keeps its offsets in sixteenths of the relocation's unit: 120 becomes 1920
        // and 340 becomes 5440.
        EXPECT_EQ(processor.OffsetX16(), 120 * 16) << c.name;
        EXPECT_EQ(processor.OffsetY16(), 340 * 16) << c.name;
        PenParam pen{};
        // Pens are copied as part of applying the job. As above, the expected speed is the one the
        // job hands out, not the 555 that was set.
        job.GetPenParam(4, pen);
        EXPECT_EQ(processor.GetPen(4).Speed, pen.speed) << c.name;
        processor.UnmapJobFile();
    }
}

}  // namespace
}  // namespace klv
