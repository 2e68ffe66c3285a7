// Streaming a job's steps: one raster line, one vector chunk or the move
// home per call, as batches of move packets on the move pipe, started with
// START, while the command events and status reports keep being served.
#include <new>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/link/JobPackets.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/win/DeferredCommandEvents.h"
#include "Control/session/win/MachineSession.h"

namespace klv {

namespace {

// START goes out once this much is buffered at the engraver (or all is), bytes.
constexpr uint32_t kStartBufferedBytes = 512000;
constexpr uint32_t kStartMarginBytes = 51200;
// A move write the pipe refused is tried once more after this, ms.
constexpr DWORD kMoveWriteRetryMs = 1000;
// The end stream and the stop wait until the engraver has this many steps left.
constexpr uint32_t kStepSlack = 50;
// Status reads are asked for at most this often while streaming, ms.
constexpr DWORD kStreamStatusGapMs = 34;

}  // namespace

JobStepSource MachineSession::JobSteps(PJP& job, bool twoBeams) {
    const StepArrays& s = job.Steps();
    const uint32_t n = job.NumMoves();
    JobStepSource source;
    const bool complete = s.moveX.size() >= n && s.moveY.size() >= n && s.dwell.size() >= n;
    if (n == 0 || !complete) return source;  // no steps: the encoder refuses it
    source.moveX = s.moveX.data();
    source.moveY = s.moveY.data();
    source.dwell = s.dwell.data();
    if (s.pulses.size() >= n) {
        source.pulses = s.pulses.data();
    } else {
        // A positioning move fires nothing.
        if (noPulseCount_ < n) {
            noPulses_.reset(new (std::nothrow) int32_t[n]());
            noPulseCount_ = noPulses_ ? n : 0;
            if (!noPulses_) return JobStepSource{};
        }
        source.pulses = noPulses_.get();
    }
    if (twoBeams && s.pulses2.size() >= n) source.pulses2 = s.pulses2.data();
    if (s.motorPower.size() >= 2 * size_t{n}) {
        source.powerPairs = s.motorPower.data();
    } else if (s.xPower.size() >= n && s.yPower.size() >= n) {
        source.xPower = s.xPower.data();
        source.yPower = s.yPower.data();
    }
    source.count = n;
    return source;
}

MachineSession::BatchOutcome MachineSession::WriteBatch(const JobStepSource& source,
                                                        const JobBatchOptions& options) {
    StreamCounters& stream = state_.stream;
    const JobBatch batch =
        EncodeJobBatch(source, state_.run.nextStep, options, moveBuffer_.get(), kMoveBufferPackets);
    if (!batch.ok) return kBatchDone;  // nothing (left) to encode
    // The batch index and the steps counted as sent are kept apart: a step
    // that moves neither axis is encoded once but not counted.
    state_.run.nextStep = batch.nextStep;
    stream.stepsSent += batch.stepsCounted;
    if (batch.last) stream.stepsSent = source.count;
    stream.bytesSent += static_cast<uint32_t>(batch.packets * sizeof(MovePacket));
    if (!moveDataPipe_.WriteRetryingOnce(moveBuffer_.get(), batch.packets, kMoveWriteRetryMs, true)) {
        // The batch is not dropped: the head would end elsewhere than planned.
        SetErrorCode(kErrMoveWriteFailed);
        return kBatchFailed;
    }
    state_.run.lastMoveWrite = Now();
    return batch.last ? kBatchDone : kBatchMore;
}

MachineSession::BatchOutcome MachineSession::EncodeJobSteps(const JobStepSource& source, int32_t mode) {
    JobBatchOptions options;
    options.closingCode = state_.stream.sendMode == kStreamVector ? kClosingCodeTwoBeam : kClosingCode;
    options.rotary = state_.report.rotaryAttached && mode != 1;
    options.countIdleSteps = machineState_ == kStateAlignment;
    return WriteBatch(source, options);
}

MachineSession::BatchOutcome MachineSession::EncodeJobChunk(const VectorChunk& chunk, int32_t mode) {
    JobStepSource source;
    const size_t n = chunk.count > 0 ? static_cast<size_t>(chunk.count) : 0;
    if (chunk.moveX.size() >= n && chunk.moveY.size() >= n && chunk.dwell.size() >= n &&
        chunk.pulses.size() >= n && chunk.xPower.size() >= n && chunk.yPower.size() >= n) {
        source.moveX = chunk.moveX.data();
        source.moveY = chunk.moveY.data();
        source.dwell = chunk.dwell.data();
        source.pulses = chunk.pulses.data();  // both beams
        source.xPower = chunk.xPower.data();
        source.yPower = chunk.yPower.data();
        source.count = static_cast<uint32_t>(n);
    }
    JobBatchOptions options;
    options.closingCode = kClosingCodeTwoBeam;
    options.rotary = state_.report.rotaryAttached && mode != 1;
    options.countIdleSteps = machineState_ == kStateAlignment;
    const BatchOutcome outcome = WriteBatch(source, options);
    if (PJP* job = Job()) job->SetChunkAdvance();
    return outcome;
}

void MachineSession::StopAirflowMonitoring() {
    if (HasPowerButton(state_.identity.family) || !WantsExhaustMonitoring(CurrentJobFacts().airAssist))
        return;
    state_.air.monitorStopped = false;
    Command(kCmdStopExhaustMonitoring);
    WaitForReply();
    state_.air.monitorAirflow = false;
    WaitAirOff();
}

int32_t MachineSession::SendJob(int32_t kind) {
    StreamCounters& stream = state_.stream;
    JobRunFlags& run = state_.run;
    stream.stepsSent = stream.bytesSent = 0;
    run.nextStep = 0;
    state_.watch.haltAnswered = false;
    stream.sendMode = kind;
    if (kind == kStreamRaster) run.startSent = false;
    state_.watch.haltPending = false;
    RequestStatus();
    PJP* job = Job();
    if (job == nullptr) return kStateIdle;

    const bool vector = kind == kStreamVector;
    bool stopping = false, stopPending = false, started = false, allSent = false, done = false;
    bool stopAfterLine = false, more = true;
    int32_t ticks = 0;
    uint32_t lastExecuted = stream.executedSteps;
    DWORD progressTick = Now();
    DeferredCommandEvents kept(quitting_);
    while (!done) {
        if (motion_parameters().PrintToFile) break;  // the planners' dumps only: nothing is streamed
        const DWORD r = moveDataPipe_.IsComplete() ? WAIT_IO_COMPLETION : WaitEvents(kMainLoopTickMs);
        switch (r) {
        case kCmdEvQuit:
            // Unwound, not ended here: the run's clean-up and the priority
            // reset still happen on the way out.
            Quit();
            FinishJobWorker();
            job->UnmapJobFile();
            return kStateStopped;
        case kCmdEvStop:
            if (stopping) break;
            if (kind == kStreamRaster) {
                stopAfterLine = true;
                done = state_.report.motionIdle;
            } else {
                state_.watch.haltAnswered = false;
                state_.watch.runTick = Now();
                stopPending = true;
            }
            break;
        case kCmdEvDataExchange: OnDataExchange(); break;
        case kCmdEvUpdateLcdMenu: StartPanelSender(); break;
        case kCmdEvUpdatePrintJob: UpdatePrintJob(); break;
        case kCmdEvTimer:
            if (started) ++ticks;
            if (!stopping && HaltWatch(ticks)) {
                StopStream();
                EndStream();
                SetState(kStateJobResult12);
                AbortJob(kind);
                done = true;
            }
            break;
        case WAIT_IO_COMPLETION:
            if (statusReader_.IsComplete()) {
                statusReader_.SetIdle();
                HandleStatusReport();
                if (quitting_) return kStateStopped;
                if (errorCode_ == 0) SetErrorCode(CheckReady());
                const int32_t code = errorCode_;
                const bool stops = code >= 1 && code <= 29;
                const uint32_t executed = stream.executedSteps;
                if (stops && !stopPending) {
                    // The move home goes on with a door open.
                    if (!(kind == kStreamHome && code == kErrDoorOpen)) stopPending = true;
                } else if (state_.watch.haltAnswered && stopping) {
                    AbortJob(kind);
                    StopAirflowMonitoring();
                    WaitMotionIdle();
                    statusReader_.SetIdle();
                    return kStateStopped;
                } else if (state_.report.doors.topDoorAccepted && state_.report.doors.AllClosed()) {
                    CommandWith(kCmdPenCommandByte, static_cast<uint32_t>(job->Pen().penCommandByte));
                    WaitForReply();
                    state_.report.doors.topDoorAccepted = false;
                } else if (!stopping && allSent && started && executed + kStepSlack >= stream.stepsQueued) {
                    // Done but for the check below: no new report is needed.
                } else if (Now() - lastStatusRequest_ > kStreamStatusGapMs) {
                    RequestStatus();
                }
            }
            MarkWritesIdle();
            if (!stopping && stopPending) {
                state_.watch.runTick = Now() - state_.watch.runTick;
                Command(kCmdHalt);
                WaitForReply();
                WaitMotionIdle();
                stopping = true;
            }
            break;
        case WAIT_TIMEOUT: RequestStatus(); break;
        default:
            if (r > WAIT_IO_COMPLETION) return SetError();  // the wait itself failed
            KeepJobControl(r, kept);
            break;
        }
        if (quitting_) return kStateStopped;
        if (done) break;
        // An engraver that takes nothing for this long is given up on, as a
        // halted one is, even when no timer ticks come to watch it.
        if (stream.executedSteps != lastExecuted) {
            lastExecuted = stream.executedSteps;
            progressTick = Now();
        } else if (Now() - progressTick >= kJobWaitStallMs && Now() - run.lastMoveWrite >= kJobWaitStallMs) {
            StopStream();
            EndStream();
            SetState(kStateJobResult12);
            AbortJob(kind);
            break;
        }

        // Sending.
        VectorChunk* chunk = vector ? job->HeadChunk() : nullptr;
        if (vector && !stopping && !started && run.startSent && run.holdVectors) continue;
        if (vector && !stopping && !job->VectorBuffered() && job->WorkerBusy()) continue;
        const uint32_t total =
            vector ? (chunk != nullptr ? static_cast<uint32_t>(chunk->count) : 0) : job->NumMoves();
        if (!stopping && !moveDataPipe_.IsPending() && kind != kStreamNothing && !allSent) {
            const bool enough =
                stream.bytesSent + kStartMarginBytes >= kStartBufferedBytes || stream.stepsSent >= total;
            if (enough && !started && (!run.startSent || !run.holdVectors) && stream.stepsSent > 0) {
                StartWithPen(static_cast<uint8_t>(job->Pen().penCommandByte));
                run.startSent = true;
                SetState(kStateJobRunning);
                started = true;
            }
            if (more) {
                BatchOutcome outcome = kBatchDone;
                if (!vector) {
                    outcome = EncodeJobSteps(JobSteps(*job, true), 0);
                } else if (chunk != nullptr && job->VectorBuffered()) {
                    outcome = EncodeJobChunk(*chunk, 0);
                }
                if (outcome == kBatchFailed) {
                    AbortJob(kind);
                    return kStateStopped;
                }
                job->SetFirstPiece(false);
                more = outcome == kBatchMore;
                continue;  // the next batch or START once this write is on its way
            }
            if (started && vector && stream.stepsSent >= total && job->NextChunk()) {
                // The next chunk is the next call's.
                stream.stepsQueued += stream.stepsSent;
                stream.stepsSent = 0;
                run.nextStep = 0;
                more = false;
                allSent = true;
                done = true;
                break;
            }
            if (stream.stepsSent >= total && (started || stream.stepsSent == 0)) {
                stream.stepsQueued += stream.stepsSent;
                stream.queuedTotals[0] += total;
                allSent = true;
            }
            if (!started && stream.stepsSent == 0) done = true;  // nothing to send
        }

        // Whether this call is over.
        if (!stopping && allSent && started) {
            if (kind == kStreamRaster) {
                job->SetDefaultPen(-1);
                job->FreeStepArrays();
                done = true;
            } else if (vector) {
                job->SetDefaultPen(-1);
                done = true;
            } else if (stream.executedSteps + kStepSlack >= stream.stepsQueued) {
                StopAirflowMonitoring();
                job->SetDefaultPen(-1);
                state_.watch.haltPending = false;
                done = true;
            }
        }
    }

    if (stopAfterLine) {
        SetState(kStateStopped);
        Command(kCmdHalt);
        WaitForReply();
        ReadProgress();
        WaitMotionIdle();
        AbortJob(kStreamRaster);
        RequestStatus();
    }
    return machineState_;
}

void MachineSession::AbortJob(int32_t kind) {
    SetState(kStateStopped);
    WakeParent();
    Sleep(0);
    state_.stream.bytesSent = state_.stream.stepsSent = 0;
    state_.run.nextStep = 0;
    PJP* job = Job();
    if (job == nullptr) return;
    if (job->VectorBuffered() && kind == kStreamVector) {
        job->NextChunk();
    } else {
        job->FreeStepArrays();
    }
}

}  // namespace klv
