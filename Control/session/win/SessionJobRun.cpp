// The job run: the record loop over the current job's records, each raster
// line and vector path prepared and handed to the streamer, the pen changes
// between pen sections, the end of the job with its move home, the resume
// of an interrupted path and the move home after a stop.
#include <windows.h>

#include <cctype>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/motion/MotionParameters.h"
#include "Control/session/JobRunDecisions.h"
#include "Control/session/win/DeferredCommandEvents.h"
#include "Control/session/win/MachineLogFiles.h"
#include "Control/session/win/JobRecordText.h"
#include "Control/session/win/MachineSession.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {

namespace {

// How long a run waits for its first status report, ms: a silent engraver
// must not hold the run forever.
constexpr DWORD kFirstStatusLimitMs = 2000;
constexpr DWORD kFirstStatusPollMs = 10;
// Between a step's preparation and its stream, ms.
constexpr DWORD kStepGapMs = 10;
// Y of the rotary fixture's park position, 1/16 mil.
constexpr int32_t kRotaryParkY16 = 159040;
// How far a rotary job's end moves Y clear, mils.
constexpr int32_t kRotaryClearY = 9600;
// The move home is started once this much is buffered, bytes.
constexpr uint32_t kHomeStartBytes = 409600;
// After START, the move home counts as not running once the engraver stood
// idle this long without a step, ms.
constexpr DWORD kHomeIdleMs = 1500;
// A status read is asked for at most this often during the move home, ms.
constexpr DWORD kHomeStatusGapMs = 101;
// The move home gives up after this long without a step executed, ms.
constexpr DWORD kHomeStallMs = 120000;
// The automation outputs' events: a run starts, ends normally, ends in error.
constexpr int kOutputsReset = 0;
constexpr int kOutputsJobDone = 1;
constexpr int kOutputsJobError = 2;

// The machine thread runs at high priority while a job runs, and at normal
// priority again on every way out.
class HighPriorityWhileRunning {
public:
    HighPriorityWhileRunning() { SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS); }
    ~HighPriorityWhileRunning() { SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }
    HighPriorityWhileRunning(const HighPriorityWhileRunning&) = delete;
    HighPriorityWhileRunning& operator=(const HighPriorityWhileRunning&) = delete;
};

}  // namespace

uint8_t MachineSession::CurrentPenByte() const {
    const PJP* job = Job();
    if (job == nullptr) return 0;
    if (job->PathHead() != nullptr) return static_cast<uint8_t>(job->CurrentPenSettings().Laser);
    return static_cast<uint8_t>(job->Pen().penCommandByte);
}

void MachineSession::SendPenCommand(uint8_t penByte) {
    if (!state_.report.doors.AllClosed()) return;
    CommandWith(kCmdPenCommandByte, penByte);
    WaitForReply();
}

bool MachineSession::JobAirCheck(bool skip, int32_t airAssist) {
    if (HasPowerButton(state_.identity.family) || !WantsExhaustMonitoring(static_cast<uint32_t>(airAssist)))
        return true;
    if (skip || state_.air.monitorAirflow) return true;
    if (!WaitAirFlow()) {
        SetError();
        return false;
    }
    state_.air.monitorAirflow = true;
    return true;
}

void MachineSession::PositionRotary(PJP& job, int32_t xMils, int32_t fromY, uint8_t penByte) {
    if (job.Settings().fixtureType != kRotaryFixture || state_.run.rotaryPositioned) return;
    GoToXY(xMils, fromY);
    GoToXY(state_.position.posX, state_.settings.rotaryYOffset);
    state_.run.rotaryPositioned = true;
    job.SetHead(state_.position.posX * kSixteenthsPerMil, state_.position.posR * kSixteenthsPerMil);
    SendPenCommand(penByte);
}

bool MachineSession::WaitFirstStatus() {
    RequestStatus();
    const DWORD began = Now();
    while (!statusReader_.IsComplete()) {
        if (quitting_ || Now() - began >= kFirstStatusLimitMs) return false;
        Sleep(kFirstStatusPollMs, true);
    }
    return true;
}

int32_t MachineSession::RunJob(bool resume) {
    if (jobRunner_) return jobRunner_(resume);
    const HighPriorityWhileRunning priority;
    JobRunFlags& run = state_.run;
    run.rotaryPositioned = run.stepDone = run.endReached = run.startSent = false;
    state_.watch.haltAnswered = false;
    PJP* job = Job();
    if (job == nullptr || !transferBuffer_) return kStateJobResult12;

    const int32_t previous = machineState_;
    state_.air.monitorAirflow = false;
    SetState(kStateJobRunning);
    MotionParameters& params = motion_parameters();
    if (!params.PrintToFile) WakeParent();
    Sleep(0);
    const HeadPosition& at = state_.position;
    job->SetHead(at.posX * kSixteenthsPerMil, at.posY * kSixteenthsPerMil);
    SetErrorCode(0);
    WaitFirstStatus();

    autoPort_.SetOutputs(kOutputsReset);
    if (run.homeBeforeJob) HomeXY();
    StopStream();
    EndStream();
    state_.densityFocusTable.applied = false;

    bool skipAirCheck = false;
    int32_t mode = 0;
    if (previous == kStateStopped) {
        SendPenCommand(CurrentPenByte());
        const int32_t airAssist =
            job->PathHead() != nullptr ? job->CurrentPenSettings().AirAssist : job->Pen().airAssist;
        if (!HasPowerButton(state_.identity.family) &&
            WantsExhaustMonitoring(static_cast<uint32_t>(airAssist))) {
            if (!WaitAirFlow()) {
                SetError();
                autoPort_.SetOutputs(kOutputsJobError);
                return machineState_;
            }
            state_.air.monitorAirflow = true;
            skipAirCheck = true;
        }
        SendPanelRecord(true, false);
        if (job->PathHead() != nullptr) {
            bool paused = false;
            SetState(ResumeJob(paused, skipAirCheck, mode));
        } else {
            job->RewindRecord();  // the interrupted record is read again
        }
        WakeParent();
    } else if (machineState_ != kStateStopped) {
        job->SeekRecord(0);
    }
    if (machineState_ != kStateStopped && !quitting_) {
        if (run.endReached) {
            SetState(kStateJobRun11);
        } else {
            SetState(kStateJobRun10);
            SetState(ProcessJob(0, skipAirCheck, mode));
        }
    }
    if (quitting_) return kStateStopped;
    if (machineState_ == kStateStopped) {
        ReadProgress();
        autoPort_.SetOutputs(kOutputsJobError);
    } else {
        autoPort_.SetOutputs(kOutputsJobDone);
    }
    return machineState_;
}

bool MachineSession::ReadJobRecord(PJP& job, int32_t& kind) {
    uint32_t length = 0;
    kind = job.ReadNextToken(transferBuffer_.get(), transferBufferSize_, &length);
    recordLength_ = length;
    recordFresh_ = true;
    if (kind == TokenScan || kind == TokenVector) job.SetFirstPiece(true);
    if (kind >= 0) return true;
    // A record too large for the buffer (or damaged) is not consumed: read
    // again it would come back the same. The job stops instead.
    writeErrorLog(kind == TokenTooLarge ? u"Error: Record Too Large" : u"Error: Damaged Record");
    if (errorCode_ == 0) SetErrorCode(kErrPositionLost);
    SetState(kStateStopped);
    WakeParent();
    return false;
}

int32_t MachineSession::ProcessJob(int32_t kind, bool skipAirCheck, int32_t& mode) {
    PJP* job = Job();
    if (job == nullptr) return machineState_;
    MotionParameters& params = motion_parameters();
    params.RasterPowerVariant = (state_.report.exhaustPresent || state_.settings.dualHead) ? 1 : 0;
    UpdatePrintJob();
    SendPanelRecord(true, false);
    SetState(kStateJobRun10);

    int32_t c = kind;
    bool skip = skipAirCheck;
    while (machineState_ != kStateStopped && !quitting_) {
        if (c == kStreamVector && !job->SplitterDone()) {
            recordFresh_ = false;  // the next piece of the same path
        } else if (!ReadJobRecord(*job, c)) {
            break;
        }
        // What the engraver executes stays the last line's or path's kind
        // through pen changes and the end record: a stop while it finishes
        // must still find the raster lines it has not burnt.
        if (c == TokenScan || c == TokenVector) job->SetLastRecordKind(c);

        if (c == TokenScan || c == TokenVector) {
            const int32_t result = c == TokenVector ? SendVectorStep(skip) : SendRasterStep(skip);
            skip = false;
            if (result == kStepReadOn) continue;
            if (result == kStepFailed) {
                // A step that said why keeps its reason.
                if (errorCode_ == 0) SetErrorCode(kErrPositionLost);
                SetState(kStateStopped);
                break;
            }
            Sleep(kStepGapMs);
            if (c != mode) {
                SetStreamMode(c == TokenVector ? 0 : 1);
                mode = c;
            }
            if (machineState_ != kStateStopped) SetState(SendJob(c));
            continue;
        }
        if (c == TokenPenColor) {
            // What the last pen section queued is burnt before the pen changes.
            state_.watch.jobWaitNeeded = state_.run.stepDone;
            bool flag = false;
            const bool changed = StopJob(flag);
            state_.watch.jobWaitNeeded = false;
            if (!changed) return machineState_;
            if (machineState_ == kStateStopped) break;
            state_.stream.stepsSent = state_.stream.bytesSent = 0;
            job->FreeStepArrays();
            job->FreePathList();
            job->NextChunk();
            job->ResetPathWalk();
            continue;
        }
        if (c == TokenEndOfData) {
            const int32_t result = EndJob();
            if (result == kStepReadOn) break;
            if (result == kStepFailed) {
                SetState(kStateStopped);
                break;
            }
            if (result == kStepJobEnded) SetState(kStateJobRun11);
            state_.run.endReached = true;
            // Planner dumps only: nothing was streamed, so nothing goes home,
            // and the loop ends here instead of reading the end again.
            if (machineState_ != kStateStopped && !params.PrintToFile && !quitting_) {
                // The move home is planned in motor steps, as vectors are:
                // after raster lines (a mil a step) the stream says so.
                if (mode == kStreamRaster) {
                    SetStreamMode(0);
                    mode = kStreamVector;
                }
                FinishJobEnd(*job);
            }
            state_.run.endReached = false;
            break;
        }
        // Other records are read past.
    }
    if (machineState_ == kStateJobRunning) SetState(kStateIdle);
    state_.stream.stepsSent = state_.stream.bytesSent = 0;
    return machineState_;
}

void MachineSession::FinishJobEnd(PJP& job) {
    SetState(SendJob(kStreamHome));
    if (quitting_) return;
    state_.stream.readyForMoves = false;
    Command(kCmdStopMoveStream);
    WaitForReply();
    CommandWith(kCmdBeforePositioning, 0);
    WaitForReply();
    if (machineState_ != kStateStopped && state_.report.rotaryAttached) {
        const ModelConstants& model = state_.identity.model;
        GoToXY(state_.position.posX, model.parkY / kSixteenthsPerMil);
        GoToXY(model.parkX / kSixteenthsPerMil, state_.position.posY);
    }
    job.FreeStepArrays();
    job.FreeVectorState(true);
    job.FreePathList();
}

int32_t MachineSession::SendVectorStep(bool skip) {
    PJP* job = Job();
    state_.run.stepDone = true;
    DensityFocusTable& table = state_.densityFocusTable;
    if (table.applied) {
        CommandWith(kCmdZFocusPosition, static_cast<uint32_t>(state_.settings.focusOffset));
        WaitForReply();
        table.applied = false;
    }
    uint8_t* record = transferBuffer_.get();
    uint32_t count = 0;
    if (!PolylinePointCount(record, recordLength_, count)) {
        writeErrorLog(u"Error: Vector Computation");
        SetState(kStateStopped);
        return kStepFailed;
    }
    PolylinePoint* points = reinterpret_cast<PolylinePoint*>(record + sizeof(PolylineRecordHead));
    // The next piece of a cut path comes from the same record: offset once.
    if (recordFresh_) job->OffsetPoints(points, count);
    recordFresh_ = false;
    const uint8_t penByte = static_cast<uint8_t>(job->Pen().penCommandByte);
    if (count > 0) PositionRotary(*job, points[0].x / kSixteenthsPerMil, state_.position.posY, penByte);
    if (!job->BufferVectorData(points, count, false)) {
        writeErrorLog(u"Error: Vector Computation");
        SetState(kStateStopped);
        return kStepFailed;
    }
    if (!JobAirCheck(skip, job->Pen().airAssist)) return kStepFailed;
    if (!motion_parameters().PrintToFile) SendPenCommand(penByte);
    if (job->FirstPiece()) state_.stream.bytesSent = 0;
    return kStepDone;
}

int32_t MachineSession::SendRasterStep(bool skip) {
    PJP* job = Job();
    JobRunFlags& run = state_.run;
    run.stepDone = true;
    SetState(kStateJobRunning);
    const uint8_t penByte = static_cast<uint8_t>(job->Pen().penCommandByte);
    if (run.endReached) {
        state_.stream.bytesSent = 0;
        SendPenCommand(penByte);
        skip = false;
    }
    if (!JobAirCheck(skip, job->Pen().airAssist)) return kStepFailed;

    ScanLine line;
    if (!job->GetScanLine(transferBuffer_.get(), transferBufferSize_, line)) {
        writeErrorLog(u"Error: Parse Raster File");
        SetState(kStateStopped);
        return kStepFailed;
    }
    line.presetSteps = 0;
    job->OffsetLine(line);
    PositionRotary(*job, line.x / kSixteenthsPerMil, state_.position.posY, penByte);

    const MotionParameters& params = motion_parameters();
    const int32_t tweak = state_.settings.machineTweak;
    const int32_t field = state_.identity.model.fieldWidth;
    if (!job->Settings().twinbeam) {
        job->PrepareRasterLine(line, tweak, params.RasterPowerVariant, field);
        return kStepDone;
    }

    // Two beams: the next SCAN record running the same way is burnt by beam 2
    // on the same pass.
    DensityFocusTable& table = state_.densityFocusTable;
    const int32_t lens = state_.settings.lensType;
    if (const int32_t check = table.Check(lens)) {
        SetErrorCode(check);
        SetState(kStateStopped);
        WakeParent();
        return kStepFailed;
    }
    const int32_t density = job->Settings().imageDensity - kDensityDigitZero;
    uint32_t secondLength = 0;
    const int next = job->ReadNextToken(secondBuffer_.get(), transferBufferSize_, &secondLength);
    line.presetSteps = line.presetTravel = 0;
    line.y += table.BValue(lens, density);
    const uint32_t steps = job->PrepareRasterLine(line, tweak, params.RasterPowerVariant, field);
    bool paired = false;
    if (next == TokenScan && steps > 0) {
        ScanLine second;
        if (job->GetScanLine(secondBuffer_.get(), transferBufferSize_, second)) {
            job->OffsetLine(second);
            if (std::toupper(static_cast<unsigned char>(second.direction)) ==
                std::toupper(static_cast<unsigned char>(line.direction))) {
                second.presetSteps = job->NumMoves();
                second.presetTravel = job->PenUpIndex();
                second.y += table.BValue(lens, density);
                // Beam 2's pulses go to their own array, beside beam 1's.
                job->PrepareRasterLine(second, tweak, params.RasterPowerVariant, field);
                paired = true;
            }
        }
    }
    if (!paired) {
        // The record is read again by the next loop turn; this line runs alone.
        if (next >= 0 && next != TokenEndOfData) job->StepBack(secondLength);
        job->ClearBeam2Pulses();
    }
    if (!table.applied) {
        const int32_t focus = state_.settings.focusOffset + table.AValue(lens, density);
        CommandWith(kCmdZFocusPosition, static_cast<uint32_t>(focus));
        WaitForReply();
        table.applied = true;
    }
    return kStepDone;
}

int32_t MachineSession::EndJob() {
    PJP* job = Job();
    JobRunFlags& run = state_.run;
    if (job == nullptr || !run.stepDone) return kStepJobEnded;  // nothing was executed: nothing goes home
    FinishJobWorker();
    if (machineState_ == kStateStopped) return kStepDone;
    JobWaitLoop();
    if (machineState_ == kStateStopped || quitting_) return kStepDone;
    const ModelConstants& model = state_.identity.model;
    HeadPosition& at = state_.position;
    if (job->Settings().fixtureType == kRotaryFixture) {
        GoToXY(at.posX, model.parkY / kSixteenthsPerMil);
        GoToXY(model.parkX / kSixteenthsPerMil, at.posY);
        MoveY(kRotaryClearY);
    }
    job->FreeStepArrays();
    job->FreeVectorState(true);
    job->FreePathList();
    StopStream();
    EndStream();
    job->SetHead(at.posX * kSixteenthsPerMil, at.posY * kSixteenthsPerMil);

    bool homed = false;
    if (state_.identity.family == 3) {
        int32_t x = 0, y = 0, z = 0;
        GetPosition(x, y, z);
        const PositionCheck check = CheckHeadPosition(model, at.posX, at.posY, x, y);
        if (check == kHeadAtParkOutsideField) {
            HomeXY();
            homed = true;
        } else if (check == kHeadElsewhere) {
            job->SetHead(x * kSixteenthsPerMil, y * kSixteenthsPerMil);
            SetState(kStateHoming);
        }
    }
    if (!homed) job->processHomeVector(model.parkX, model.parkY);
    if (run.startSent) {
        state_.stream.bytesSent = 0;
        run.startSent = false;
    }
    return kStepJobEnded;
}

int32_t MachineSession::ResumeJob(bool& paused, bool skipAirCheck, int32_t& mode) {
    JobRunFlags& run = state_.run;
    run.stepDone = run.endReached = run.startSent = false;
    PJP* job = Job();
    if (job == nullptr || job->PathHead() == nullptr) return machineState_;
    MotionParameters& params = motion_parameters();
    params.RasterPowerVariant = (state_.report.exhaustPresent || state_.settings.dualHead) ? 1 : 0;

    const PathRecord* head = job->PathHead();
    const int32_t kind = head->kind == kPathRecordPolyline ? kStreamVector : kStreamRaster;
    const int32_t penColor = head->penColor;
    const auto penBecomesDefault = [&] {
        job->SetDefaultPen(penColor);
        return int32_t(kStateStopped);
    };
    if (penColor >= 0) job->ChangePen(static_cast<uint32_t>(penColor));
    UpdatePrintJob();
    SendPanelRecord(true, false);
    bool flag = false;
    StopJob(flag);
    if (machineState_ == kStateStopped || quitting_) return penBecomesDefault();
    state_.stream.stepsSent = state_.stream.bytesSent = 0;

    int32_t streamKind = kind;
    DensityFocusTable& table = state_.densityFocusTable;
    const int32_t resumeX = job->ResumeX();
    if (kind == kStreamRaster) {
        if (run.startSent) {
            run.startSent = false;
            state_.stream.bytesSent = 0;
            SendPenCommand(static_cast<uint8_t>(job->Pen().penCommandByte));
        }
        PositionRotary(*job, resumeX, state_.position.posY, CurrentPenByte());
        if (job->SeekPausedLine(transferBuffer_.get(), transferBufferSize_) == 0)
            writeErrorLog(u"Error: Resume Raster Token Returned Zero");
        if (job->Settings().twinbeam && !table.applied) {
            const int32_t lens = state_.settings.lensType;
            if (const int32_t check = table.Check(lens)) {
                SetErrorCode(check);
                return SetError();
            }
            // The focus correction of a resumed two-beam line is the table's
            // alone, as the engraver is still at its focus offset.
            const int32_t density = job->Settings().imageDensity - kDensityDigitZero;
            CommandWith(kCmdZFocusPosition, static_cast<uint32_t>(table.AValue(lens, density)));
            WaitForReply();
            table.applied = true;
        }
        if (!JobAirCheck(skipAirCheck, job->Pen().airAssist)) return penBecomesDefault();
        run.stepDone = true;
        if (mode != kStreamRaster) {
            SetStreamMode(1);
            mode = kStreamRaster;
        }
        // Nothing of the paused line is queued: the record loop reads it
        // again from its start (a line with nothing to burn included).
        return machineState_;
    }

    if (table.applied) {
        CommandWith(kCmdZFocusPosition, static_cast<uint32_t>(state_.settings.focusOffset));
        WaitForReply();
        table.applied = false;
    }
    paused = true;
    if (machineState_ == kStateStopped) return penBecomesDefault();
    PositionRotary(*job, resumeX, state_.position.posY, CurrentPenByte());
    if (head->vertices != nullptr) {
        WaitMotionIdle();
        StopStream();
        EndStream();
        if (!job->ResumePath(true, resumeX * kSixteenthsPerMil, job->ResumeY() * kSixteenthsPerMil)) {
            writeErrorLog(u"Error: Parse Paused Vector Data");
            SetState(kStateStopped);
            streamKind = kStreamNothing;
        }
    }
    if (run.startSent) {
        SendPenCommand(static_cast<uint8_t>(job->Pen().penCommandByte));
        run.startSent = false;
        state_.stream.bytesSent = 0;
    }
    if (!JobAirCheck(skipAirCheck, job->Pen().airAssist)) return penBecomesDefault();
    run.stepDone = true;
    if (mode != kStreamVector) {
        SetStreamMode(0);
        mode = kStreamVector;
    }
    if (machineState_ == kStateStopped) return penBecomesDefault();
    SetState(SendJob(streamKind));
    if (machineState_ == kStateStopped || quitting_) return penBecomesDefault();
    JobWaitLoop();
    if (machineState_ == kStateStopped) job->SetDefaultPen(penColor);
    return machineState_;
}

int32_t MachineSession::MoveHomeAndStart(int32_t retry) {
    PJP* job = Job();
    SetState(kStateHoming);
    WakeParent();
    Sleep(1);
    WaitMotionIdle();
    CommandWith(kCmdBeforePositioning, 0);
    WaitForReply();
    const ModelConstants& model = state_.identity.model;
    HeadPosition& at = state_.position;
    const int32_t family = state_.identity.family;
    if ((family == 3 || family == 4) && job != nullptr) {
        ReadProgress();
        const uint32_t* progress = state_.stream.progressCounters;
        if (static_cast<uint32_t>(model.fieldWidth / kSixteenthsPerMil) < progress[0] ||
            static_cast<uint32_t>(model.fieldHeight / kSixteenthsPerMil) < progress[1])
            job->SetResume(at.posX, at.posY);
    }
    DWORD t = Now();
    int32_t hx = at.posX * kSixteenthsPerMil, hy = at.posY * kSixteenthsPerMil;
    if (job != nullptr) job->SetHead(hx, hy);
    int32_t result = 0;
    const auto clearCounters = [&] {
        state_.stream.stepsSent = state_.stream.bytesSent = state_.stream.stepsQueued = 0;
        state_.stream.queuedTotals[0] = state_.stream.queuedTotals[1] = 0;
        state_.run.nextStep = 0;
    };
    if (family == 3) {
        int32_t x = 0, y = 0, z = 0;
        GetPosition(x, y, z);
        const PositionCheck check = CheckHeadPosition(model, at.posX, at.posY, x, y);
        if (check == kHeadAtParkOutsideField) {
            HomeXY();
            clearCounters();
            return 0;
        }
        if (check == kHeadElsewhere) {
            hx = x * kSixteenthsPerMil;
            hy = y * kSixteenthsPerMil;
            if (job != nullptr) job->SetHead(hx, hy);
            result = 1;
        }
    }
    int32_t tx = model.parkX, ty = model.parkY;
    const bool rotary = state_.report.rotaryAttached;
    if (rotary) {
        tx = at.posX * kSixteenthsPerMil;
        ty = kRotaryParkY16;
        if (job != nullptr) job->SetHead(at.posX * kSixteenthsPerMil, at.posR * kSixteenthsPerMil);
    }
    if (job != nullptr && (tx != hx || ty != hy || rotary) && !job->HomeMoveDisabled() && !quitting_) {
        StopStream();
        EndStream();
        state_.stream.stepsSent = state_.stream.bytesSent = 0;
        state_.run.nextStep = 0;
        state_.stream.sendMode = kStreamHome;
        job->processHomeVector(tx, ty);
        bool modeSent = false, startSentHere = false, startMarkE = false, batchesLeft = true, anySent = false;
        DWORD progressTick = Now();
        uint32_t lastExecuted = state_.stream.executedSteps;
        // A start or resume the control panel has taken while the head goes
        // home is carried out by the main loop once it is there.
        DeferredCommandEvents kept(quitting_);
        for (;;) {
            const DWORD r = WaitEvents(kMainLoopTickMs);
            if (r == kCmdEvQuit) {
                Quit();
                break;
            }
            if (r == WAIT_IO_COMPLETION) {
                if (statusReader_.IsComplete()) {
                    statusReader_.SetIdle();
                    HandleStatusReport();
                }
                MarkWritesIdle();
                if (Now() - lastStatusRequest_ >= kHomeStatusGapMs) RequestStatus();
            } else if (r == kCmdEvUpdateLcdMenu) {
                StartPanelSender();  // the job's record, with the job's pen
            } else {
                NestedEvent(r, kept);  // a START, RESUME or STOP waits for the loop that acts on it
            }
            if (quitting_) break;
            const uint32_t executed = state_.stream.executedSteps;
            if (executed != lastExecuted) {
                lastExecuted = executed;
                progressTick = Now();
            }
            if (Now() - progressTick >= kHomeStallMs) {
                // The engraver does nothing with it: what it holds or still
                // waits for is abandoned, no motion left open.
                HaltAndStopStream();
                break;
            }
            if (!commandPipe_.IsPending()) {
                if (!modeSent) {
                    CommandWith(kCmdStreamMode, 0);
                    WaitForReply();
                    modeSent = true;
                }
                if (state_.stream.bytesSent >= kHomeStartBytes ||
                    state_.stream.stepsSent >= job->NumMoves() || startSentHere) {
                    if (!startSentHere) {
                        CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
                        t = Now();
                        startSentHere = startMarkE = true;
                    } else if (state_.report.motionIdle && Now() - t > kHomeIdleMs && executed == 0) {
                        // Nothing moved: try again from where the head is. Both
                        // positions in mils.
                        t = Now();
                        if (batchesLeft) HaltAndStopStream();  // the motion is left open
                        if (HeadAwayFromPark(model, at.posX, at.posY)) {
                            if (retry != 0) {
                                HomeXY();
                            } else {
                                MoveHomeAndStart(1);
                            }
                        }
                        break;
                    }
                }
            }
            if (!moveDataPipe_.IsPending() && batchesLeft) {
                if (state_.stream.readyForMoves && (anySent || state_.report.motionIdle)) {
                    const BatchOutcome outcome = EncodeJobSteps(JobSteps(*job, false), 0);
                    anySent = true;
                    if (outcome == kBatchFailed) {
                        HaltAndStopStream();  // the batches written before are left open
                        SetState(kStateStopped);
                        WakeParent();
                        break;
                    }
                    if (outcome == kBatchMore) continue;
                    batchesLeft = false;
                    job->FreeStepArrays();
                }
            }
            if (!batchesLeft) {
                if (!startMarkE && state_.stream.stepsSent != 0) {
                    CommandWith(kCmdStartMoves, static_cast<uint32_t>(motion_parameters().gHAP));
                    startMarkE = true;
                }
                // A report from before the last batch arrived shows the
                // engraver idle too: the stream ends once the engraver has
                // taken that batch and run every step sent.
                if (executed != 0 && state_.report.motionIdle && !moveDataPipe_.IsPending() &&
                    executed >= state_.stream.stepsSent) {
                    EndStream();
                    break;
                }
            }
        }
        state_.stream.stepsSent = state_.stream.bytesSent = 0;
        if (!quitting_ && state_.report.rotaryAttached) {
            GoToXY(at.posX, model.parkY / kSixteenthsPerMil);
            GoToXY(model.parkX / kSixteenthsPerMil, model.parkY / kSixteenthsPerMil);
            MoveY(kRotaryClearY);
        }
    }
    WaitMotionIdle();
    clearCounters();
    return result;
}

bool MachineSession::RestoreJobAfterStop(bool& flag) {
    flag = false;
    PJP* job = Job();
    if (job == nullptr) return true;
    // The PENCOLOR record in the buffer, then on while the pen is a SKIP pen.
    const auto applyPenRecord = [&](uint32_t length) {
        if (length <= kTokenTextOffset) return;
        const char* text = reinterpret_cast<const char*>(transferBuffer_.get()) + kTokenTextOffset;
        const int index = job->FindKeyword(text, length - kTokenTextOffset);
        if (index >= 0) job->ApplyKeyword(index, text, length - kTokenTextOffset);
    };
    applyPenRecord(recordLength_);
    while (job->Pen().penMode == PenSkip) {
        int32_t kind = TokenOther;
        if (!ReadJobRecord(*job, kind)) return false;
        if (kind == TokenEndOfData) return true;
        if (kind == TokenPenColor) applyPenRecord(recordLength_);
    }
    SendPanelRecord(true, false);
    if (job->Settings().useZPos) {
        const MotionParameters& params = motion_parameters();
        const int32_t z1 = static_cast<int32_t>(params.ZStepScale * job->Pen().zPosition);
        const int32_t z0 = static_cast<int32_t>(params.ZStepScale * state_.position.posZ);
        if (z1 != z0) {
            const uint32_t reference = state_.report.focalReference;
            MoveZ(reference - static_cast<uint32_t>(z1), reference - static_cast<uint32_t>(z0),
                  params.ZSpeed);
            if (machineState_ == kStateStopped || machineState_ == kStateEndThread) {
                SetErrorCode(kErrZRestore);
                job->RewindRecord();
                return false;
            }
        }
    }
    SendPenCommand(static_cast<uint8_t>(job->Pen().penCommandByte));
    job->BuildPowerLevels();
    const int32_t y =
        job->Settings().fixtureType == kRotaryFixture ? state_.position.posR : state_.position.posY;
    job->SetHead(state_.position.posX * kSixteenthsPerMil, y * kSixteenthsPerMil);
    return true;
}

}  // namespace klv
