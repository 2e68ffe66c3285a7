#include "Control/panel/win/EngraverLink.h"

#include <process.h>
#include <wtsapi32.h>
// The process enumeration of psapi.dll, which every target system has.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 1
#endif
#include <psapi.h>

#include <string>

#include "Control/autoport/AutoPortIo.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/link/DeviceDiscovery.h"
#include "Control/link/win/EventSets.h"
#include "Control/link/win/UsbPipes.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/FireTest.h"
#include "Control/panel/PanelStrings.h"
#include "Control/panel/RunControl.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/sheet/win/AnnoyanceScreen.h"
#include "Control/panel/sheet/win/SheetIds.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/panel/win/PanelStartup.h"
#include "Control/queue/PrintJob.h"
#include "Control/session/win/MachineSession.h"
#include "common/base/VersionTriple.h"

namespace klv {
namespace {

// The please-wait screen of a disconnect (with its icon).
constexpr int kPleaseWaitTemplate = IDD_PLEASE_WAIT;
// The status poll while the sheet is open: every 200 ms during manual
// motion, else an eighth slower each time up to 1332 ms.
constexpr uint32_t kPollManualMotionMs = 200;
constexpr uint32_t kPollSlowestMs = 1332;
constexpr int32_t kStateManualMotion = 4;

uint32_t NextPollPeriodMs(uint32_t period, int32_t machineState) {
    if (machineState == kStateManualMotion) return kPollManualMotionMs;
    const uint32_t next = period + period / 8;
    return next < kPollSlowestMs ? next : kPollSlowestMs;
}

// The hand-shake waits so long for the machine thread to park, ms.
constexpr DWORD kHandShakeWaitMs = 1000;
// A pause keeps the machine state shown for so long before the refresh
// takes the machine's again, ms.
constexpr DWORD kPauseHoldsStateMs = 665;
// A device arrival connects after the time since the last good poll when
// that is at most this long, else at once, ms.
constexpr DWORD kArrivalConnectLimitMs = 5000;
constexpr DWORD kConnectAtOnceMs = 1;
constexpr UINT kRescanPeriodMs = 30000;
// Pump granularity of the waits, ms.
constexpr DWORD kWaitStepMs = 10;

// The connect timer closes a running older panel below this version (its
// start-up limit is lower), compared part by part as numbers.
constexpr VersionTriple kOlderPanelConnectLimit = {2, 16, 24};
constexpr DWORD kProcessIdRoom = 1024;
// The older panel is given this long to let go of the engraver, ms.
constexpr DWORD kOlderPanelCloseWaitMs = 2000;
constexpr uint32_t kStrClosingOlderPanel = 2404;  // "Closing BRX/TBR app..."

// The older panel's program: its base name begins with "nrqcontrol", in any case.
bool StartsWithOlderPanelName(const char16_t* name) {
    static constexpr char16_t kPrefix[] = u"nrqcontrol";
    for (size_t i = 0; kPrefix[i] != 0; ++i) {
        char16_t c = name[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kPrefix[i]) return false;
    }
    return true;
}

std::wstring Text(uint32_t id) {
    const std::u16string text = LoadLocalizedWString(id);
    return std::wstring(text.begin(), text.end());
}

DeviceBroadcastFields FieldsOf(const DEV_BROADCAST_HDR* header) {
    DeviceBroadcastFields f;
    if (header == nullptr) return f;
    f.size = header->dbch_size;
    f.deviceType = header->dbch_devicetype;
    if (f.deviceType != DBT_DEVTYP_DEVICEINTERFACE ||
        f.size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name))
        return f;
    const auto* di = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header);
    f.classId.data1 = di->dbcc_classguid.Data1;
    f.classId.data2 = di->dbcc_classguid.Data2;
    f.classId.data3 = di->dbcc_classguid.Data3;
    for (int i = 0; i < 8; ++i) f.classId.data4[i] = di->dbcc_classguid.Data4[i];
    f.name = reinterpret_cast<const char16_t*>(di->dbcc_name);
    f.nameChars = (f.size - offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) / sizeof(wchar_t);
    return f;
}

}  // namespace

struct EngraverLink::SessionThread {
    MachineSession* session;
    volatile LONG* running;
    static unsigned __stdcall Main(void* block) {
        SessionThread* self = static_cast<SessionThread*>(block);
        self->session->ThreadMain();
        InterlockedExchange(self->running, 0);
        delete self;
        return 0;
    }
};

EngraverLink::EngraverLink(JobQueue& queue, UserMessages& messages)
    : queue_(queue)
    , messages_(messages)
    , jobRun_(*this, queue, messages) {
    // The options last stored, so that only a change is written again.
    ReadPowerTopSetting(options_.powerTop);
    ReadPowerBottomSetting(options_.powerBottom);
    ReadAirAssistSetting(options_.airAssist);
    ReadTwinbeamSetting(options_.twinbeam);
}

EngraverLink::~EngraverLink() {
    // Sessions whose threads still run are left to the process exit, with
    // everything they may still read.
    if (MachineThreadRunning()) {
        session_.release();
        runningFlag_.release();
        PJP* stillRead[3];
        jobRun_.HandOverProcessors(stillRead);
    }
    if (ending_.session != nullptr && ending_.running != nullptr && *ending_.running != 0) {
        ending_.session.release();
        ending_.running.release();
        for (PJP*& p : ending_.processors) p = nullptr;
    }
    for (PJP* p : ending_.processors) delete p;
    DeleteJobProcessors();
}

bool EngraverLink::EngraverPresent() {
    UsbPipes pipes;
    wchar_t instance[kDevicePathChars] = {};
    if (!pipes.FindDevice(instance, kDevicePathChars)) return false;
    return LookUpProductId(reinterpret_cast<const char16_t*>(pipes.productId)).engraver;
}

bool EngraverLink::InActiveConsoleSession() const {
    DWORD mine = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &mine)) return false;
    return mine == WTSGetActiveConsoleSessionId();
}

bool EngraverLink::WaitPumping(uint32_t ms, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= ms) return false;
        if (host_.pumpMessages) host_.pumpMessages();
        Sleep(kWaitStepMs);
    }
    return true;
}

bool EngraverLink::WaitForMachineThread() {
    WaitPumping(kConnectThreadWaitMs, [&] {
        return !MachineThreadRunning() && (ending_.running == nullptr || *ending_.running == 0);
    });
    if (session_ != nullptr && !MachineThreadRunning()) {
        session_.reset();
        ++sessionEpoch_;
        thread_.Reset();
    }
    if (ending_.session != nullptr && *ending_.running == 0) {
        ending_.session.reset();
        ending_.thread.Reset();
        for (PJP*& p : ending_.processors) {
            delete p;
            p = nullptr;
        }
    }
    // One session at a time: the pipes' I/O state is process-wide.
    return session_ == nullptr && ending_.session == nullptr;
}

bool EngraverLink::StartMachineThread() {
    runningFlag_.reset(new (std::nothrow) volatile LONG(1));
    SessionThread* block = new (std::nothrow) SessionThread{session_.get(), runningFlag_.get()};
    if (runningFlag_ == nullptr || block == nullptr) {
        delete block;
        runningFlag_.reset();
        return false;
    }
    const uintptr_t handle = _beginthreadex(nullptr, 0, &SessionThread::Main, block, 0, nullptr);
    if (handle == 0) {
        delete block;
        *runningFlag_ = 0;
        return false;
    }
    thread_.Reset(reinterpret_cast<HANDLE>(handle));
    return true;
}

void EngraverLink::ConnectEngraver() {
    if (!InActiveConsoleSession()) return;
    if (!WaitForMachineThread()) {
        OutputDebugStringA("ControlPanel::ConnectEngraver:  the last machine thread has not ended.\n");
        return;
    }
    session_.reset(new (std::nothrow)
                       MachineSession(jobRun_.RunningSlot(), SystemLinkClock(), nullptr, &queue_));
    ++sessionEpoch_;
    if (session_ == nullptr) return;
    if (!session_->PipesOpen()) {
        DisconnectEngraver();
        return;
    }
    const bool highSpeed = IsHighSpeedDevice(session_->MovePipe());
    snapshot_.usbSpeed = highSpeed ? 1 : 0;
    if (!highSpeed) {
        snapshot_.slowDeviceOpen = true;
        ShowStatus(kStrRequiresHighSpeed);
        return;
    }
    pending_.ClearAll();
    snapshot_.status = DisplayStatus{};
    const ProductIdFacts facts = LookUpProductId(reinterpret_cast<const char16_t*>(session_->ProductId()));
    modelCode_ = facts.modelCode;
    snapshot_.modelCode = facts.modelCode;
    if (facts.productLine >= 0) productLine_ = facts.productLine == 1;
    limitsStale_ = true;
    CopyOptionsToSession();
    if (!StartMachineThread()) {
        OutputDebugStringA("ControlPanel::ConnectEngraver:  the machine thread cannot start.\n");
        session_.reset();
        ++sessionEpoch_;
        return;
    }
    snapshot_.machineThreadRunning = true;
}

void EngraverLink::DisconnectEngraver() {
    // The waits pump messages: a message that disconnects again waits for this one.
    if (disconnecting_) return;
    disconnecting_ = true;
    snapshot_.usbSpeed = -1;
    // An exchange still held would keep the machine thread parked: it could
    // never see QUIT. Whoever held it finds the link let go.
    if (held_ && session_ != nullptr) session_->EndExchange();
    held_ = false;
    if (session_ != nullptr && MachineThreadRunning()) {
        jobRun_.StopJobTimers();
        // The halt must reach the engraver: STOP goes while the pipes are
        // open, and the machine's answer is awaited before anything closes.
        if (queue_.GetMode() == kQueueProcessing && SignalCommandEvent(kCmdEvStop)) {
            MachineSession* session = session_.get();
            if (!WaitPumping(kStopAnswerWaitMs,
                             [&] { return StopAnswered(session->State()) || !MachineThreadRunning(); }))
                OutputDebugStringA("ControlPanel::DisconnectEngraver:  the engraver did not answer STOP.\n");
        }
        const uint32_t waitMs = DisconnectWaitMs(queue_.GetMode(), session_->State());
        SignalCommandEvent(kCmdEvQuit);
        ShowStatus(kStrDisconnecting);
        // The please-wait screen counts the wait down; it blocks nothing.
        AnnoyanceScreen screen(waitMs, kPleaseWaitTemplate, kStrDisconnecting);
        const HWND owner = host_.screenOwner ? host_.screenOwner() : host_.window;
        if (owner != nullptr) screen.Show(owner);
        WaitPumping(waitMs, [&] { return !MachineThreadRunning(); });
        screen.Close();
    }
    snapshot_ = MachineSnapshot{};
    if (session_ != nullptr) {
        // A hand-shake waiting further up the stack (its pump brought this
        // disconnect) tells by this that its session went.
        ++sessionEpoch_;
        if (FateOfSession(!MachineThreadRunning()) == SessionFate::kDelete) {
            session_.reset();
            thread_.Reset();
            DeleteJobProcessors();
        } else {
            // Never deleted under its thread: kept with what it reads until
            // the thread ends (the next connect waits) or the process ends.
            OutputDebugStringA(
                "ControlPanel::DisconnectEngraver:  the machine thread goes on; its session is kept.\n");
            ending_.session = std::move(session_);
            ending_.thread = std::move(thread_);
            ending_.running = std::move(runningFlag_);
            jobRun_.HandOverProcessors(ending_.processors);
        }
        ForgetMachine();
    } else {
        DeleteJobProcessors();
    }
    runningFlag_.reset();
    queue_.SetMode(kQueueIdle);
    disconnecting_ = false;
}

void EngraverLink::ForgetMachine() {
    pending_.ClearAll();
    modelCode_ = machineTweak_ = manualFocusX_ = manualFocusY_ = lensType_ = focusOffset_ = 0;
    limitsStale_ = false;
}

void EngraverLink::OnDeviceArrival(const DEV_BROADCAST_HDR* header) {
    if (!IsEngraverDevicePath(FieldsOf(header), UsbVendorId()) || session_ != nullptr) return;
    if (EngraverPresent()) {
        StopTimer(kTimerRescan);
        ShowStatus(kStrConnecting);
        const DWORD sincePoll = GetTickCount() - lastGoodPoll_;
        StartTimer(kTimerConnect, sincePoll <= kArrivalConnectLimitMs ? sincePoll : kConnectAtOnceMs);
    } else {
        StartTimer(kTimerRescan, kRescanPeriodMs);
    }
}

void EngraverLink::OnDeviceRemoval(const DEV_BROADCAST_HDR* header) {
    if (!IsEngraverDevicePath(FieldsOf(header), UsbVendorId()) || session_ == nullptr) return;
    const int32_t mode = queue_.GetMode();
    const int32_t state = snapshot_.machineState;
    const bool unexpected =
        mode == kQueueProcessing || mode == kQueueDisplaying || state == kStateHoming || state == kStateZMove;
    ShowStatus(kStrDisconnecting);
    DisconnectEngraver();
    ShowStatus(kStrNotConnected);
    SheetDo(SheetStep::kRefreshMachineStatus);
    if (unexpected) {
        constexpr uint32_t kStrUnexpectedCaption = 2400, kStrUnexpectedText = 2401;
        // On a thread of its own: the event loop goes on while it is shown.
        messages_.ShowWarning(Text(kStrUnexpectedText), Text(kStrUnexpectedCaption));
    }
}

void EngraverLink::OnDeviceStatus() {
    if (SyncMachine()) ReleaseMachine();
    StoreMachineOptions();
}

void EngraverLink::StartTimer(UINT_PTR id, UINT ms) {
    if (host_.window != nullptr) SetTimer(host_.window, id, ms, nullptr);
}

void EngraverLink::StopTimer(UINT_PTR id) {
    if (host_.window != nullptr) KillTimer(host_.window, id);
}

void EngraverLink::OnConnectionTimer(UINT_PTR id) {
    switch (id) {
    case kTimerRescan:
        StopTimer(kTimerRescan);
        if (session_ == nullptr && !RescanDevices()) StartTimer(kTimerRescan, kRescanPeriodMs);
        break;
    case kTimerPush: PushPendingSetting(); break;
    case kTimerStatusPoll: PollStatus(); break;
    case kTimerConnect:
        // An older panel that was just closed holds the engraver a while
        // longer: the next tick tries again.
        if (CloseRunningOlderPanel()) break;
        StopTimer(kTimerConnect);
        ShowStatus(kStrConnecting);
        ConnectEngraver();
        ShowStatus(EngraverPresent() ? kStrConnected : kStrNotConnected);
        break;
    default: break;
    }
}

void EngraverLink::RequestPush(uint32_t code) {
    if (!pending_.Request(code)) return;
    StartTimer(kTimerPush, kPushFirstDelayMs);
}

void EngraverLink::SetPushValue(uint32_t code, int32_t value) {
    constexpr uint32_t kCodeModel = 0, kCodeTuning = 1, kCodeLens = 3, kCodeDeflection = 9;
    switch (code) {
    case kCodeModel: modelCode_ = snapshot_.modelCode = value; break;
    case kCodeTuning: machineTweak_ = snapshot_.machineTweak = value; break;
    case kCodeLens: lensType_ = snapshot_.lensType = value; break;
    case kCodeDeflection: focusOffset_ = snapshot_.focusOffset = value; break;
    default: break;
    }
}

void EngraverLink::SetManualFocusPushValue(int32_t xMils, int32_t yMils) {
    manualFocusX_ = snapshot_.manualFocusX = xMils;
    manualFocusY_ = snapshot_.manualFocusY = yMils;
}

void EngraverLink::PushPendingSetting() {
    StopTimer(kTimerPush);
    const bool synced = SyncMachine();
    const uint32_t next = StepPendingPushes(pending_, synced, [&](PushKind kind) { return Push(kind); });
    if (synced) ReleaseMachine();
    if (next != 0) StartTimer(kTimerPush, next);
}

bool EngraverLink::Push(PushKind kind) {
    MachineSession& s = *session_;
    switch (kind) {
    case PushKind::kModelCode: return s.SetModelCode(modelCode_);
    case PushKind::kMachineTweak: return s.SetMachineTweak(machineTweak_);
    case PushKind::kManualFocus: return s.SetManualFocus(manualFocusX_, manualFocusY_);
    case PushKind::kLensType: return s.SetLensType(lensType_, true);
    case PushKind::kUnits: return s.SetMetricUnits(GetUnitsFlag() == kUnitsMillimetres);
    case PushKind::kColdStart: return s.ColdStartEeprom();
    case PushKind::kDualHead: {
        const bool on = host_.readSetting && host_.readSetting(L"DualHead") == 1 && !productLine_;
        if (!s.SetDualHead(on)) return false;
        snapshot_.limits.fieldXMils = s.Model().fieldWidth / kSixteenthsPerMil;
        return true;
    }
    case PushKind::kFocusOffset: return s.SetFocusOffset(focusOffset_);
    case PushKind::kPanelLanguage:
        return s.SetPanelLanguage(host_.readSetting ? host_.readSetting(L"Lang") : 0);
    case PushKind::kTableValue: snapshot_.tableValue = s.Settings().rotaryYOffset; return true;
    case PushKind::kNone: return true;
    }
    return false;
}

bool EngraverLink::SyncMachine() {
    if (handShakeGuard_) return false;  // a hand-shake already waits further up the stack
    // Held already: a second request would leave its signal behind, and the
    // machine thread would offer again for nobody once it is let go.
    if (held_) return false;
    if (session_ == nullptr || !MachineThreadRunning()) return false;
    handShakeGuard_ = true;
    MachineSession* session = session_.get();
    const uint32_t epoch = sessionEpoch_;
    bool taken = false;
    // An offer still standing answers an earlier request that stopped
    // waiting. Taken now, it would leave this request's signal behind, and
    // the machine thread would offer again for it and wait for nobody,
    // hand-shake after hand-shake. Withdrawn, this request gets its own.
    session->WithdrawExchangeOffer();
    if (SignalCommandEvent(kCmdEvDataExchange)) {
        const DWORD start = GetTickCount();
        // Only an exchange this side took is touched: a missed offer is
        // withdrawn by the machine thread, and then nothing is read or written.
        while (!(taken = session->TakeExchange())) {
            if (GetTickCount() - start >= kHandShakeWaitMs || !MachineThreadRunning()) break;
            Sleep(0);
            if (host_.pumpMessages) host_.pumpMessages();
            // A message pumped here (a device removal, a suspend, WM_CLOSE, a
            // session lock) may have disconnected, and the session is gone
            // then: the hand-shake gives up without touching it again.
            if (sessionEpoch_ != epoch) break;
        }
    }
    handShakeGuard_ = false;
    if (!taken) return false;
    held_ = true;
    RefreshMachineState();
    RefreshMachineLimits();
    return true;
}

void EngraverLink::ReleaseMachine() {
    if (!held_) return;
    held_ = false;
    if (session_ != nullptr) session_->EndExchange();
    Sleep(0);
}

void EngraverLink::RefreshMachineState() {
    MachineSession& s = *session_;
    const HeadPosition& at = s.Position();
    snapshot_.position = MachinePosition{at.posX, at.posY, at.posZ, at.posR};
    if (GetTickCount() - lastPause_ > kPauseHoldsStateMs) snapshot_.machineState = s.State();
    snapshot_.machineThreadRunning = MachineThreadRunning();
    snapshot_.machineReady = MachineReady(s.PipesOpen(), snapshot_.machineState);
    s.GetDisplayStatus(&snapshot_.status);
    const EngraverReport& report = s.Report();
    snapshot_.tableKind = TableKindOf(report.cuttingTable, report.rotaryAttached, report.engravingTable);
    snapshot_.statusValid = s.State() != kStateConnecting;
    if (!snapshot_.statusValid) {
        ClearUnconfirmedAlarms(snapshot_.status);
        snapshot_.machineReady = false;
    }
    if (!pending_.IsPending(PushKind::kLensType)) lensType_ = s.Settings().lensType;
    snapshot_.machineValue = s.SerialNumber();
    if (!pending_.IsPending(PushKind::kModelCode) && s.ModelCode() != 0 && s.ModelCode() != modelCode_) {
        modelCode_ = s.ModelCode();
        snapshot_.modelCode = modelCode_;
        limitsStale_ = true;
        productLine_ = modelCode_ == 50 || modelCode_ == 51 || modelCode_ == 65;
    }
    const int32_t fieldYMils = s.Model().fieldHeight / kSixteenthsPerMil;
    if (s.Model().fieldWidth / kSixteenthsPerMil != snapshot_.limits.fieldXMils ||
        fieldYMils != snapshot_.limits.fieldYMils)
        limitsStale_ = true;
    // The field the engraver has now, which the limits take only after this refresh.
    if (snapshot_.tableKind == kTableRotary)
        snapshot_.tableValue = RotaryTableValue(s.Settings().rotaryYOffset, fieldYMils);
    if (!pending_.IsPending(PushKind::kMachineTweak)) machineTweak_ = s.Settings().machineTweak;
    if (!pending_.IsPending(PushKind::kFocusOffset)) focusOffset_ = s.Settings().focusOffset;
    if (!pending_.IsPending(PushKind::kManualFocus)) {
        manualFocusX_ = s.Settings().manualFocusX;
        manualFocusY_ = s.Settings().manualFocusY;
    }
    snapshot_.lensType = lensType_;
    snapshot_.machineTweak = machineTweak_;
    snapshot_.manualFocusX = manualFocusX_;
    snapshot_.manualFocusY = manualFocusY_;
    snapshot_.focusOffset = focusOffset_;
    StoreMachineOptions();
}

void EngraverLink::RefreshMachineLimits() {
    if (!limitsStale_) return;
    // An implausible field is read again at the next hand-shake.
    if (MachineLimitsOf(session_->Model(), snapshot_.limits)) limitsStale_ = false;
    const int32_t engraverUnits = session_->Settings().metric ? kUnitsMillimetres : kUnitsInches;
    if (engraverUnits != GetUnitsFlag()) RequestPush(kPushCodeUnits);
    SheetDo(SheetStep::kRefreshViewPage);
}

void EngraverLink::StoreMachineOptions() {
    if (!snapshot_.statusValid) return;
    const ReportedOptions now = ReportedOptionsOf(snapshot_.status);
    // A write that fails is not tried again until the value changes.
    if (now.powerTop != options_.powerTop) WritePowerTopSetting(options_.powerTop = now.powerTop);
    if (now.powerBottom != options_.powerBottom)
        WritePowerBottomSetting(options_.powerBottom = now.powerBottom);
    if (now.airAssist != options_.airAssist) WriteAirAssistSetting(options_.airAssist = now.airAssist);
    if (now.twinbeam != options_.twinbeam) WriteTwinbeamSetting(options_.twinbeam = now.twinbeam);
}

void EngraverLink::SetGotoXY(int32_t x, int32_t y) {
    if (held_) session_->SetGotoTarget(x, y, session_->Position().posZ);
}

void EngraverLink::SetGotoZ(int32_t z) {
    if (held_) session_->SetGotoTarget(session_->Position().posX, session_->Position().posY, z);
}

void EngraverLink::SetFireRequest(const FireRequest& fire) {
    if (held_) session_->SetFireTest(FireTestFromRequest(fire));
}

void EngraverLink::SetPointer(bool on) {
    if (!held_) return;
    if (on)
        session_->PointerOn();
    else
        session_->PointerOff();
}

void EngraverLink::SetOption(MachineOption option, bool on) {
    if (!held_) return;
    switch (option) {
    case MachineOption::kDisableZHoming: session_->SetDisableZHoming(on); break;
    case MachineOption::kAlwaysHomeXy: session_->SetHomeBeforeJob(on); break;
    case MachineOption::kDisableGoHome:
        // The session has no such option of its own; the running job has.
        if (PJP* running = jobRun_.Running()) running->SetHomeMoveDisabled(on);
        break;
    case MachineOption::kExhaustAirflow: session_->SetExhaustAirflow(on); break;
    case MachineOption::kReducedPerformance: session_->SetReducedPerformance(on); break;
    }
}

void EngraverLink::SetTravelExhaust(bool on) {
    if (held_) session_->SetTravelExhaust(on);
}

void EngraverLink::CopyHeadPosition() {
    // The hand-shake that brackets this call refreshed the snapshot's position.
}

void EngraverLink::RequestAutofocus() {
    if (held_) session_->RequestAutoFocus();
}

void EngraverLink::CopyAutomationFunctions(const int32_t* actions, const int32_t* outputs) {
    if (held_) session_->SetAutomationFunctions(actions, outputs);
}

int32_t EngraverLink::LastAutomationInput() { return held_ ? session_->LastAutomationInput() : -1; }

void EngraverLink::ReadFocusParams() {
    if (held_) session_->ReadFocusParams();
}

int32_t EngraverLink::TakePendingFault() { return held_ ? session_->TakeErrorCode() : 0; }

bool EngraverLink::SignalCommand(int index) { return SignalCommandEvent(index) != FALSE; }

void EngraverLink::ShowStatus(uint32_t id) {
    if (host_.showStatus) host_.showStatus(id);
}

MachineSession* EngraverLink::ParkedSession() const {
    if (session_ == nullptr) return nullptr;
    return held_ || !MachineThreadRunning() ? session_.get() : nullptr;
}

void EngraverLink::UpdateStatusText() {
    if (host_.updateStatusText) host_.updateStatusText();
}

void EngraverLink::CopyOptionsToSession() {
    // Before the thread body starts: nothing else touches the session yet.
    MachineSession& s = *session_;
    s.SetDisableZHoming(ReadSetting(L"DisableZHoming") == 1);
    s.SetHomeBeforeJob(ReadSetting(L"AlwaysHomeXy") == 1);
    // Only the BRX family has a second head.
    s.SetDualHeadOption(ReadSetting(L"DualHead") != 0 && ModelFamily(modelCode_) == kFamilyBrx);
    s.SetExhaustAirflow(ReadSetting(L"ExhaustAirflow") == 1);
    s.SetReducedPerformance(ReadSetting(L"ReducedPerformance") == 1);
    s.SetTravelExhaust(ReadSetting(L"TravelExhaust") != 0);
    // A configured port acts from the connect on, not only once its page was opened.
    int32_t actions[kAutoPortInputs], outputs[kAutoPortOutputs];
    if (host_.automationFunctions && host_.automationFunctions(actions, outputs))
        s.SetAutomationFunctions(actions, outputs);
    // The go-home option goes with each job.
}

void EngraverLink::PollStatus() {
    StopTimer(kTimerStatusPoll);
    const auto runsJob = [](int32_t state) { return state == kStateJobRunning || state == kStateJobRun10; };
    if (runsJob(snapshot_.machineState)) {
        // The engraver runs a job the control panel does not run: it is stopped.
        if (queue_.GetMode() != kQueueProcessing && SyncMachine()) {
            ReleaseMachine();
            if (runsJob(snapshot_.machineState)) SignalCommandEvent(kCmdEvStop);
        }
        StartTimer(kTimerStatusPoll, pollPeriodMs_);
        return;
    }
    if (SyncMachine()) {
        ReleaseMachine();
        lastGoodPoll_ = GetTickCount();
    }
    UpdateStatusText();
    // The poll goes on only while the sheet shows its result.
    if (!SheetOpen()) return;
    SheetDo(SheetStep::kRefreshMachineStatus);
    pollPeriodMs_ = NextPollPeriodMs(pollPeriodMs_, snapshot_.machineState);
    StartTimer(kTimerStatusPoll, pollPeriodMs_);
}

bool EngraverLink::CloseRunningOlderPanel() {
    const HWND older = FindWindowW(kOlderPanelClass, nullptr);
    if (older == nullptr) return false;
    DWORD ids[kProcessIdRoom] = {};
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof ids, &bytes)) return false;
    for (DWORD i = 0; i < bytes / sizeof ids[0]; ++i) {
        const UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]));
        if (!process) continue;
        HMODULE first = nullptr;
        DWORD needed = 0;
        if (!EnumProcessModules(process.Get(), &first, sizeof first, &needed)) continue;
        wchar_t name[MAX_PATH] = {};
        if (GetModuleBaseNameW(process.Get(), first, name, MAX_PATH) == 0) continue;
        if (!StartsWithOlderPanelName(reinterpret_cast<const char16_t*>(name))) continue;
        // Found by the system's search order, which begins with this
        // program's folder, where both programs are installed. A version that
        // cannot be read counts as older; the comparison is by number.
        VersionQuad version{};
        const bool read = ReadFileVersion(name, version);
        const VersionTriple found{version.first, version.second, version.third};
        if (read && !(found < kOlderPanelConnectLimit)) return false;
        SendMessageW(older, WM_CLOSE, 0, 0);
        ShowStatus(kStrClosingOlderPanel);
        Sleep(kOlderPanelCloseWaitMs);
        DisconnectEngraver();
        return true;
    }
    return false;
}

}  // namespace klv
