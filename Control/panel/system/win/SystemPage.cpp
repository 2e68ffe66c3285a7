/*
 * Runs the system set-up page of a property sheet: it shows the shared panel state, the queue size
 * and the stored options in controls, and writes the operator's changes back. Simple choices take
 * effect on click, while edited numbers wait for Apply, which runs on leaving the page or closing.
 * A change is first stored in the shared state or settings and then announced to the panel window
 * by message. Longer procedures run in a service thread, one at a time under busy_, with the page
 * disabled; that thread works through window messages, which OnMessage carries out on the page's
 * own thread.
 */
#include "Control/panel/system/win/SystemPage.h"

#include <commctrl.h>
#include <prsht.h>

#include <new>
#include <string>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/panel/AppMessages.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/sheet/win/EventSounds.h"
#include "Control/panel/align/win/AlignmentLaunch.h"
#include "Control/panel/sheet/win/PageThreads.h"
#include "Control/panel/system/win/AutoFocus2PointDialog.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/ModelDialog.h"
#include "Control/panel/system/win/PasswordDialog.h"
#include "Control/panel/system/win/PosFocusDialog.h"
#include "Control/panel/system/win/RotaryFocusDialog.h"
#include "Control/panel/system/win/ServiceCodeStore.h"
#include "Control/panel/system/win/SystemIds.h"
#include "Control/panel/view/JogControl.h"
#include "Control/panel/view/LengthFormat.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr uint32_t kSystemTitleId = 2056;       // "System Setup"
constexpr uint32_t kSystemTabCaptionId = 2003;  // "System"
constexpr int kSystemDarkBand = 28;
constexpr int kLanguagesListed = 9;
constexpr int kTextChars = 16;  // the edits' reads: 15 characters and the end
// A COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is pure blue, not red.
constexpr COLORREF kPathText = 0xFF0000, kStaticText = 0x000000;

// Push codes of WM_APP+9.
constexpr WPARAM kPushModel = 0, kPushTuning = 1, kPushLens = 3, kPushUnits = 4, kPushColdStart = 5,
                 kPushLanguage = 10;

// Queue modes in which the cache size may not change: a job runs or is shown.
constexpr int32_t kModeProcessing = 1, kModeDisplaying = 3;
// Values of the state's tableKind. LensFocus refuses these three, so another value, such as 0,
// lets the lens procedure start.
constexpr int32_t kWorkTableCutting = 2, kWorkTableRotary = 1, kWorkTableNone = -1;
// The machineState value during which the alignment group and its launch button are disabled.
constexpr int32_t kMachineEngraving = 5;
constexpr int32_t kZrvFamily = 3;

// The up-down controls keep their position in the middle of this range:
// the page counts the steps itself.
constexpr int kSpinRangeLow = 0, kSpinRangeHigh = 100, kSpinMiddle = 50;

// The third field picks the font in FillCaptions: true gives the stock system font, false the
// sheet's font.
constexpr ControlCaption kSystemCaptions[] = {
    {IDC_CACHE_GROUP, 2057, true},       {IDC_CACHE_TEXT, 2058, false},
    {IDC_LANGUAGE_GROUP, 2060, true},    {IDC_UNITS_GROUP, 2061, true},
    {IDC_UNITS_METRIC, 2062, false},     {IDC_UNITS_INCHES, 2009, false},
    {IDC_TUNING_GROUP, 2063, true},      {IDC_TUNING_TEXT, 2064, false},
    {IDC_LENS_GROUP, 2065, true},        {IDC_ALIGN_GROUP, 2136, true},
    {IDC_CUTTING_GROUP, 2155, true},     {IDC_ROTARY_GROUP, 2042, true},
    {IDC_SOUNDS_GROUP, 2234, true},      {IDC_SOUND_CHECK_0, 2235, false},
    {IDC_SOUND_CHECK_1, 2220, false},    {IDC_SOUND_CHECK_2, 2221, false},
    {IDC_AUTOZ_GROUP, 2267, true},       {IDC_AUTOZ_CHECK, 2268, false},
    {IDC_HOMING_GROUP, 2426, true},      {IDC_DISABLE_GO_HOME, 2356, false},
    {IDC_DISABLE_Z_HOMING, 2413, false}, {IDC_ALWAYS_HOME_XY, 2425, false},
};

// The owner-drawn buttons of the page besides Close, and their captions.
constexpr int kButtonIds[] = {IDC_LENS_FOCUS, IDC_ALIGN_LAUNCH, IDC_CUTTING_CALIBRATE, IDC_ROTARY_CALIBRATE};
// Runs parallel to kButtonIds, and buttons_ uses the same index: entry 1 is IDC_ALIGN_LAUNCH with
// 2134, the other three buttons share 2259. A new button has to be added at the same position in
// both arrays.
constexpr uint32_t kButtonCaptions[] = {2259, 2134, 2259, 2259};

// These four arrays share one row number, which is also the index handed to EventSounds. Row 1,
// for example, is IDC_SOUND_CHECK_1, IDC_SOUND_PATH_1, IDC_SOUND_BROWSE_1 and IDC_SOUND_PLAY_1.
constexpr int kSoundChecks[kEventSoundCount] = {IDC_SOUND_CHECK_0, IDC_SOUND_CHECK_1, IDC_SOUND_CHECK_2};
constexpr int kSoundPaths[kEventSoundCount] = {IDC_SOUND_PATH_0, IDC_SOUND_PATH_1, IDC_SOUND_PATH_2};
constexpr int kSoundBrowse[kEventSoundCount] = {IDC_SOUND_BROWSE_0, IDC_SOUND_BROWSE_1, IDC_SOUND_BROWSE_2};
constexpr int kSoundPlay[kEventSoundCount] = {IDC_SOUND_PLAY_0, IDC_SOUND_PLAY_1, IDC_SOUND_PLAY_2};
constexpr uint32_t kSoundFilter = 2236, kSoundTitle = 2237, kAnyFile = 2055;
constexpr wchar_t kSoundPattern[] = L"*.wav";

// The service hot keys: registered id, modifiers, virtual key.
struct HotKey {
    ServiceKey key;
    UINT modifiers;
    UINT virtualKey;
};
constexpr HotKey kHotKeys[] = {
    {ServiceKey::kAutofocusTeach, MOD_CONTROL, VK_F5}, {ServiceKey::kModelChange, MOD_SHIFT, VK_F7},
    {ServiceKey::kColdStart, MOD_CONTROL, VK_F9},      {ServiceKey::kReadFocus, MOD_CONTROL, VK_F10},
    {ServiceKey::kAfPoint1, MOD_CONTROL, VK_F11},      {ServiceKey::kAfPoint2, MOD_CONTROL, VK_F12},
};

// Texts of the procedures.
constexpr uint32_t kLensFocusCaption = 2250, kLensOnCutting = 2251, kLensOnRotary = 2252, kLensNoTable = 2253;
constexpr uint32_t kLensFocusTitle = 2165, kLensFocusPrompt = 2167;
constexpr uint32_t kCuttingTitle = 2254, kCuttingPrompt = 2255;
constexpr uint32_t kGoHomeCaption = 2377, kGoHomeText = 2378;
constexpr uint32_t kColdStartCaption = 2239, kColdStartText = 2240;
constexpr uint32_t kFirstPointText = 2402, kSecondPointText = 2403;
constexpr uint32_t kNoCodeText = 2470, kNoCodeCaption = 2471;
constexpr wchar_t kZFocusCaption[] = L"Z-Focus";
// Slept twice for the kZrvFamily models, so their focus values are read 1000 ms after the thread
// starts.
constexpr DWORD kReadFocusWaitMs = 500;     // the engraver's answer comes with the next status exchanges
constexpr WPARAM kManualMotionText = 2080;  // "Manual motion..."

}  // namespace

// What a service thread is given: copies, never the page itself. (Named
// outside the file's unnamed namespace: the page's ServiceRun holds one.)
enum class SystemServiceAction { kTeach, kModel, kColdStart, kReadFocus, kRotary, kTwoPoint };

// Made by StartService and owned by the thread once that has started; ServiceThread deletes it on
// its way out.
struct SystemPage::ServiceRun {
    SystemServiceAction action;
    HWND page;
    HWND panel;
    // Borrowed pointers rather than copies: the state and the code store must outlive the thread.
    // The thread reads the state's values through atomic loads, so it sees the position change
    // while a dialog is open.
    PanelState* state;
    const ServiceCodeStore* code;
    // Shared ownership keeps the flag readable for as long as the thread holds its run.
    std::shared_ptr<std::atomic<bool>> closing;
    // The model family as it was when the service started; a model change made meanwhile does not
    // alter it.
    int32_t family;
    uint32_t titleId, promptId;
    // The command signalled when the operator saves in the kTeach dialog: kCmdLensCal for a lens,
    // kCmdAfCal for the autofocus height. The other actions pass 0 and do not read it.
    int saveEvent;
    HFONT font;
};

SystemPage::SystemPage(FamilyPageKind kind, int templateId, const SheetContext& context)
    : FamilyPage(kind, templateId, kSystemDarkBand, kSystemTitleId, kSystemTabCaptionId, context.sheetFont)
    , context_(context)
    , autoZ_(kAutoZKey, 0)
    , disableGoHome_(kDisableGoHomeKey, 0)
    , disableZHoming_(kDisableZHomingKey, 0)
    , alwaysHomeXy_(kAlwaysHomeXyKey, 0) {}

// Normally WM_DESTROY has already released the keys, and then hotKeys_ is false and this does
// nothing.
SystemPage::~SystemPage() { UnregisterHotKeys(); }

// A control that the page's template lacks counts as unchecked, so a caller that must tell "off"
// from "absent" has to test Item itself, as Apply does for the units.
bool SystemPage::Checked(int id) const {
    const HWND box = Item(id);
    return box != nullptr && ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SystemPage::Check(int id, bool on) {
    const HWND box = Item(id);
    if (box != nullptr) ::SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Waits until the panel window has handled the message and returns its answer. Without a panel
// window the answer is 0, which the focus read-out in OnHotKey takes as a refusal.
LRESULT SystemPage::SendPanel(UINT message, WPARAM wParam) {
    return context_.panelWindow != nullptr ? ::SendMessageW(context_.panelWindow, message, wParam, 0) : 0;
}

// Fills each control from its source. Item is tested throughout because a template may leave
// controls out. The flag initialised_ is set last: until then Apply and UpdateControls return at
// once, so half-filled controls cannot be read back as settings.
INT_PTR SystemPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    FamilyPage::OnInitDialog(wParam, lParam);
    const HWND page = GetHandle();
    FillCaptions();
    for (size_t i = 0; i < sizeof kButtonIds / sizeof kButtonIds[0]; ++i)
        if (Item(kButtonIds[i]) != nullptr)
            SetupPushButton(buttons_[i], page, kButtonIds[i], kButtonCaptions[i]);
    // With the position at 50 in a range of 0 to 100 there is room to step both ways. OnNotify
    // refuses the control's own move, so it stays there and serves purely as a pair of arrows.
    for (int spinner : {IDC_CACHE_SPIN, IDC_TUNING_SPIN})
        if (Item(spinner) != nullptr) {
            ::SendMessageW(Item(spinner), UDM_SETRANGE32, kSpinRangeLow, kSpinRangeHigh);
            ::SendMessageW(Item(spinner), UDM_SETPOS32, 0, kSpinMiddle);
        }
    if (context_.queue != nullptr) ShowQueueSize(context_.queue->GetQueueSize());
    if (const HWND combo = Item(IDC_LANGUAGE_COMBO)) {
        // Names go in by language index, because the selection is set from GetLanguageIndex here
        // and passed to SetLanguage unchanged in OnLanguageChange.
        for (int i = 0; i < kLanguagesListed; ++i) {
            const std::u16string name = GetLanguageName(i);
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(GetLanguageIndex()), 0);
    }
    Check(IDC_UNITS_METRIC, IsMetric());
    Check(IDC_UNITS_INCHES, !IsMetric());
    // Has to come before ShowTuning, which formats its text according to whether the edit is
    // enabled.
    EnableTuning(context_.state != nullptr && context_.state->ready.load());
    ShowTuning();
    CaptionLensRadios();
    for (int row = 0; row < kEventSoundCount; ++row) RefreshSoundRow(row);
    Check(IDC_AUTOZ_CHECK, autoZ_.value != 0);
    Check(IDC_DISABLE_GO_HOME, disableGoHome_.value != 0);
    Check(IDC_DISABLE_Z_HOMING, disableZHoming_.value != 0);
    Check(IDC_ALWAYS_HOME_XY, alwaysHomeXy_.value != 0);
    initialised_ = true;
    return 1;
}

void SystemPage::FillCaptions() {
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    for (const ControlCaption& caption : kSystemCaptions) {
        const HWND control = Item(caption.id);
        if (control == nullptr) continue;
        ::SetWindowTextW(control, PanelText(caption.text).c_str());
        const HFONT font = caption.group ? system : context_.sheetFont;
        if (font != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

// Lens types count from 1 and the radio array from 0, so type 3 is kLensRadios[2]. The names
// depend on the unit system, which is why UpdateUnits calls this again after a switch.
void SystemPage::CaptionLensRadios() {
    for (int type = 1; type <= 6; ++type)
        if (const HWND radio = Item(kLensRadios[type - 1])) {
            const std::u16string name = LensName(type, IsMetric());
            ::SetWindowTextW(radio, reinterpret_cast<const wchar_t*>(name.c_str()));
        }
}

// Brings one row in line with EventSounds: a disabled sound keeps its path visible but greyed, and
// its browse and play buttons are hidden.
void SystemPage::RefreshSoundRow(int row) {
    EventSounds* sounds = context_.sounds;
    if (sounds == nullptr) return;
    const bool on = sounds->IsEnabled(row);
    Check(kSoundChecks[row], on);
    if (const HWND path = Item(kSoundPaths[row])) {
        ::SetWindowTextW(path, sounds->GetPath(row).c_str());
        ::EnableWindow(path, on);
    }
    ShowControl(Item(kSoundBrowse[row]), on);
    ShowControl(Item(kSoundPlay[row]), on);
}

void SystemPage::BrowseSound(int row) {
    EventSounds* sounds = context_.sounds;
    if (sounds == nullptr) return;
    // Zero-filled, which also supplies the end of the string if the copy below has to cut the
    // path.
    FileDialogRequest request = {};
    // The current path with its file title replaced by the pattern.
    std::wstring initial = sounds->GetPath(row);
    // For C:\sounds\ding.wav the slash before the title is at index 9, so the first 10 characters
    // are kept and the dialog starts with C:\sounds\*.wav. A path without a slash leaves just
    // *.wav.
    const size_t slash = initial.find_last_of(L"\\/");
    initial = (slash == std::wstring::npos ? std::wstring() : initial.substr(0, slash + 1)) + kSoundPattern;
    // Copies at most 259 characters; wcsncpy writes no terminator when the source is longer than
    // that.
    wcsncpy(request.file, initial.c_str(), MAX_PATH - 1);
    request.extension = L"wav";
    request.filterTextId = kSoundFilter;
    request.titleId = kSoundTitle;
    request.allFilesTextId = kAnyFile;
    // A set of file calls is passed on if the page was given one; otherwise the dialog function is
    // called without it.
    const bool chosen =
        fileCalls_ != nullptr
            ? ShowFileDialog(GetHandle(), request, false, CurrentLanguageStrings(), *fileCalls_)
            : ShowFileDialog(GetHandle(), request, false, CurrentLanguageStrings());
    if (!chosen) return;
    sounds->SetPath(row, request.file);
    RefreshSoundRow(row);
}

void SystemPage::ShowQueueSize(uint32_t size) {
    if (const HWND edit = Item(IDC_CACHE_EDIT)) ::SetWindowTextW(edit, std::to_wstring(size).c_str());
}

// Parses the edit with the queue's present size as the second argument, or kCacheSizeMax when
// there is no queue. It changes nothing itself: losing the focus merely rewrites the edit with the
// result, and Apply hands it to the queue.
uint32_t SystemPage::ReadQueueSizeEdit() const {
    const uint32_t current = context_.queue != nullptr ? context_.queue->GetQueueSize() : kCacheSizeMax;
    const std::wstring text = ChildText(GetHandle(), IDC_CACHE_EDIT, kTextChars);
    return ReadQueueSize(std::u16string(text.begin(), text.end()), current);
}

void SystemPage::ShowTuning() {
    const HWND edit = Item(IDC_TUNING_EDIT);
    if (edit == nullptr || context_.state == nullptr) return;
    // The edit's enabled state takes part in the text, so after enabling or disabling the control
    // this must run again.
    const std::u16string text =
        TuningText(context_.state->machineTweak.load(), ::IsWindowEnabled(edit) != FALSE);
    ::SetWindowTextW(edit, reinterpret_cast<const wchar_t*>(text.c_str()));
}

void SystemPage::EnableTuning(bool on) {
    for (int id : {IDC_TUNING_GROUP, IDC_TUNING_TEXT, IDC_TUNING_EDIT, IDC_TUNING_SPIN})
        EnableControl(Item(id), on);
}

// Steps the number shown in the edit beside the arrows. Neither the queue nor the panel state is
// touched; the new number takes effect in Apply.
void SystemPage::Spin(int spinnerId, bool up) {
    if (spinnerId == IDC_CACHE_SPIN) {
        const std::wstring text = ChildText(GetHandle(), IDC_CACHE_EDIT, kTextChars);
        uint32_t next = 0;
        // Steps from what is typed, not from the queue's size. When SpinQueueSize reports no step,
        // the edit keeps its text.
        if (SpinQueueSize(ReadQueueSize(std::u16string(text.begin(), text.end()), 0), up, next))
            ShowQueueSize(next);
        return;
    }
    if (spinnerId == IDC_TUNING_SPIN) {
        const std::wstring text = ChildText(GetHandle(), IDC_TUNING_EDIT, kTextChars);
        // Starting from the stored value gives the step a base if ReadTuning cannot use the text.
        // With no state the base is 0.
        int32_t value = context_.state != nullptr ? context_.state->machineTweak.load() : 0;
        ReadTuning(std::u16string(text.begin(), text.end()), value);
        const std::u16string shown = TuningText(SpinTuning(value, up), true);
        ::SetWindowTextW(Item(IDC_TUNING_EDIT), reinterpret_cast<const wchar_t*>(shown.c_str()));
    }
}

// Writes the edited values back. The queue size is applied even when the engraver is not ready;
// everything after the ready test waits for it. The two go-home boxes are missing here because
// their click handlers store them at once.
void SystemPage::Apply() {
    if (!initialised_) return;
    if (context_.queue != nullptr) {
        const uint32_t size = ReadQueueSizeEdit();
        // An unchanged size is skipped, which also spares the whole sheet a repaint each time the
        // page is left.
        if (size != context_.queue->GetQueueSize()) {
            context_.queue->SetQueueSize(size);
            ::InvalidateRect(::GetParent(GetHandle()), nullptr, TRUE);
        }
    }
    PanelState* state = context_.state;
    if (state == nullptr || !state->ready.load()) return;
    int32_t tuning = 0;
    const std::wstring text = ChildText(GetHandle(), IDC_TUNING_EDIT, kTextChars);
    // Text that ReadTuning rejects leaves the stored value alone, and an equal value causes no
    // push to the panel.
    if (ReadTuning(std::u16string(text.begin(), text.end()), tuning) &&
        tuning != state->machineTweak.load()) {
        // Stored before the push, since the message carries the code kPushTuning and not the
        // value.
        state->machineTweak.store(tuning);
        SendPanel(kMsgPush, kPushTuning);
    }
    ApplyLens();
    autoZ_.Set(Checked(IDC_AUTOZ_CHECK) ? 1 : 0);
    disableZHoming_.Set(Checked(IDC_DISABLE_Z_HOMING) ? 1 : 0);
    SendPanel(kMsgDisableZHoming, 0);
    // The test for the control matters: on a template without the units radios Checked returns
    // false, which would differ from a metric setting and switch the program to inches.
    if (Item(IDC_UNITS_METRIC) != nullptr && Checked(IDC_UNITS_METRIC) != IsMetric()) {
        SetMetric(Checked(IDC_UNITS_METRIC) ? kUnitsMillimetres : kUnitsInches);
        SendPanel(kMsgPush, kPushUnits);
    }
}

// Takes the first checked radio as the lens type. With none checked, or with the type already in
// the state, nothing is stored or pushed, so repeated calls from clicks, Apply and LensFocus are
// harmless.
void SystemPage::ApplyLens() {
    PanelState* state = context_.state;
    if (state == nullptr) return;
    int32_t type = 0;
    for (int id : kLensRadios)
        if (Checked(id)) {
            type = LensTypeOfRadio(id);
            break;
        }
    if (type == 0 || type == state->lensType.load()) return;
    state->lensType.store(type);
    SendPanel(kMsgPush, kPushLens);
}

// Switches units as soon as a radio is clicked. Apply afterwards finds the radios equal to
// IsMetric and does not push a second time.
void SystemPage::UpdateUnits() {
    SetMetric(Checked(IDC_UNITS_METRIC) ? kUnitsMillimetres : kUnitsInches);
    CaptionLensRadios();
    // Posted, not sent, so the click returns without waiting for the panel to take up the new
    // units.
    if (context_.panelWindow != nullptr) ::PostMessageW(context_.panelWindow, kMsgPush, kPushUnits, 0);
}

// Sets all six radios explicitly, so a stale mark is cleared. When not ready, or with lens type 0,
// none stays checked.
void SystemPage::CheckCurrentLens() {
    const bool ready = context_.state != nullptr && context_.state->ready.load();
    const int32_t type = ready ? context_.state->lensType.load() : 0;
    for (int i = 0; i < 6; ++i) Check(kLensRadios[i], ready && type == i + 1);
}

// Adjusts what may be used to the engraver, the table and the queue; OnNotify runs it each time
// the page becomes active.
void SystemPage::UpdateControls() {
    if (!initialised_ || context_.state == nullptr) return;
    const PanelState& state = *context_.state;
    const bool ready = state.ready.load();
    const int32_t table = state.tableKind.load();
    const HWND tuningEdit = Item(IDC_TUNING_EDIT);
    // Must be read before EnableTuning changes it. The text is then rewritten only if the edit had
    // been disabled, so a number being edited in an enabled control is not overwritten.
    const bool tuningWasDisabled = tuningEdit != nullptr && !::IsWindowEnabled(tuningEdit);
    EnableTuning(ready);
    EnableControl(Item(IDC_LENS_GROUP), ready);
    for (int id : kLensRadios) EnableControl(Item(id), ready);
    EnableControl(Item(IDC_LENS_FOCUS), ready && state.lensType.load() != 0);
    EnableControl(Item(IDC_CUTTING_GROUP), ready && table == kWorkTableCutting);
    EnableControl(Item(IDC_CUTTING_CALIBRATE), ready && table == kWorkTableCutting);
    // Anything but a cutting table qualifies, including kWorkTableNone; OnCommand applies the same
    // condition to the button.
    EnableControl(Item(IDC_ROTARY_GROUP), ready && table != kWorkTableCutting);
    EnableControl(Item(IDC_ROTARY_CALIBRATE), ready && table != kWorkTableCutting);
    EnableControl(Item(IDC_ALIGN_GROUP), ready && state.machineState.load() != kMachineEngraving);
    EnableControl(Item(IDC_ALIGN_LAUNCH), ready && state.machineState.load() != kMachineEngraving);
    const int32_t mode = context_.queue != nullptr ? context_.queue->GetMode() : 0;
    // Without a queue the mode counts as 0, so the cache controls stay enabled.
    const bool cacheFree = mode != kModeProcessing && mode != kModeDisplaying;
    for (int id : {IDC_CACHE_EDIT, IDC_CACHE_SPIN, IDC_CACHE_TEXT}) EnableControl(Item(id), cacheFree);
    if (tuningWasDisabled) ShowTuning();
    bool anyLens = false;
    for (int id : kLensRadios) anyLens = anyLens || Checked(id);
    // While ready, a lens already marked is kept, even if it differs from the state. With no mark,
    // for example after the engraver becomes ready, the radios are filled from the state.
    if (!ready || !anyLens) CheckCurrentLens();
}

// Picking the current language again does nothing, and if SetLanguage fails neither the repaint
// nor the push follows.
void SystemPage::OnLanguageChange() {
    const HWND combo = Item(IDC_LANGUAGE_COMBO);
    const LRESULT selection = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selection == CB_ERR || selection == GetLanguageIndex()) return;
    if (!SetLanguage(static_cast<int32_t>(selection))) return;
    ::InvalidateRect(::GetParent(GetHandle()), nullptr, TRUE);
    SendPanel(kMsgPush, kPushLanguage);
}

// Keeps the two go-home boxes from being checked together: checking this one clears
// IDC_ALWAYS_HOME_XY, clearing it leaves the other as it was. Both options are stored and
// announced either way, because both may have changed.
void SystemPage::OnGoHomeBox(bool askFirst) {
    if (askFirst && Checked(IDC_DISABLE_GO_HOME)) {
        const std::wstring caption = PanelText(kGoHomeCaption), text = PanelText(kGoHomeText);
        // Any answer but Yes takes the mark back, and the code below then stores 0 as if the box
        // had been cleared.
        if (ShowMessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_ICONWARNING | MB_YESNO) != IDYES)
            Check(IDC_DISABLE_GO_HOME, false);
    }
    if (Checked(IDC_DISABLE_GO_HOME)) Check(IDC_ALWAYS_HOME_XY, false);
    disableGoHome_.Set(Checked(IDC_DISABLE_GO_HOME) ? 1 : 0);
    SendPanel(kMsgDisableGoHome, 0);
    alwaysHomeXy_.Set(Checked(IDC_ALWAYS_HOME_XY) ? 1 : 0);
    SendPanel(kMsgAlwaysHomeXy, 0);
}

// The counterpart of OnGoHomeBox, without a question: checking this box clears
// IDC_DISABLE_GO_HOME.
void SystemPage::OnAlwaysHomeBox() {
    if (Checked(IDC_ALWAYS_HOME_XY)) Check(IDC_DISABLE_GO_HOME, false);
    alwaysHomeXy_.Set(Checked(IDC_ALWAYS_HOME_XY) ? 1 : 0);
    SendPanel(kMsgAlwaysHomeXy, 0);
    disableGoHome_.Set(Checked(IDC_DISABLE_GO_HOME) ? 1 : 0);
    SendPanel(kMsgDisableGoHome, 0);
}

void SystemPage::LensFocus() {
    // Stores and pushes the marked lens first, so the calibration runs with the lens the page
    // shows.
    ApplyLens();
    // A missing state is treated like a missing table and ends in the kLensNoTable message.
    const int32_t table = context_.state != nullptr ? context_.state->tableKind.load() : kWorkTableNone;
    uint32_t refusal = 0;
    if (table == kWorkTableCutting) refusal = kLensOnCutting;
    if (table == kWorkTableRotary) refusal = kLensOnRotary;
    if (table == kWorkTableNone) refusal = kLensNoTable;
    if (refusal != 0) {
        const std::wstring caption = PanelText(kLensFocusCaption), text = PanelText(refusal);
        ShowMessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
        return;
    }
    StartService(static_cast<int>(SystemServiceAction::kTeach), kLensFocusTitle, kLensFocusPrompt,
                 kCmdLensCal);
}

// Routes the page's controls. Notifications of the combo and the cache edit are dealt with before
// the BN_CLICKED test, since their codes are not clicks.
INT_PTR SystemPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDCANCEL && code == BN_CLICKED) {
        // Closing takes over the edited values before the base class handles the button.
        Apply();
        return FamilyPage::OnCommand(wParam, lParam);
    }
    if (id == IDC_LANGUAGE_COMBO) {
        if (code == CBN_SELCHANGE) OnLanguageChange();
        return 1;
    }
    if (id == IDC_CACHE_EDIT) {
        if (code == EN_KILLFOCUS) ShowQueueSize(ReadQueueSizeEdit());
        return 1;
    }
    // From here on just clicks count; other notifications are reported as unhandled.
    if (code != BN_CLICKED) return 0;
    for (int row = 0; row < kEventSoundCount; ++row) {
        if (id == kSoundChecks[row] && context_.sounds != nullptr) {
            context_.sounds->SetEnabled(row, Checked(id));
            RefreshSoundRow(row);
            return 1;
        }
        if (id == kSoundBrowse[row]) {
            BrowseSound(row);
            return 1;
        }
        if (id == kSoundPlay[row] && context_.sounds != nullptr) {
            context_.sounds->Play(row);
            return 1;
        }
    }
    // LensTypeOfRadio gives 0 for a control that is not a lens radio, so this one test covers the
    // six buttons.
    if (LensTypeOfRadio(id) != 0) {
        ApplyLens();
        return 1;
    }
    const int32_t table = context_.state != nullptr ? context_.state->tableKind.load() : kWorkTableNone;
    switch (id) {
    case IDC_UNITS_METRIC:
    case IDC_UNITS_INCHES: UpdateUnits(); return 1;
    case IDC_DISABLE_GO_HOME: OnGoHomeBox(true); return 1;
    case IDC_ALWAYS_HOME_XY: OnAlwaysHomeBox(); return 1;
    case IDC_DISABLE_Z_HOMING:
        disableZHoming_.Set(Checked(id) ? 1 : 0);
        SendPanel(kMsgDisableZHoming, 0);
        return 1;
    case IDC_AUTOZ_CHECK: autoZ_.Set(Checked(id) ? 1 : 0); return 1;
    case IDC_LENS_FOCUS: LensFocus(); return 1;
    case IDC_CUTTING_CALIBRATE:
        // Tested again at the click, because the table may have changed since UpdateControls last
        // enabled the button.
        if (table == kWorkTableCutting)
            StartService(static_cast<int>(SystemServiceAction::kTeach), kCuttingTitle, kCuttingPrompt,
                         kCmdLensCal);
        return 1;
    case IDC_ROTARY_CALIBRATE:
        if (table != kWorkTableCutting) StartService(static_cast<int>(SystemServiceAction::kRotary), 0, 0, 0);
        return 1;
    case IDC_ALIGN_LAUNCH: LaunchAlignment(*this, context_); return 1;
    default: return 0;
    }
}

INT_PTR SystemPage::OnCtlColorStatic(HDC dc, HWND window) {
    for (int id : kSoundPaths)
        if (window == Item(id)) {
            ::SetTextColor(dc, kPathText);
            ::SetBkColor(dc, 0xFFFFFF);
            // Stock and shared brushes are returned, so no brush is created per paint and none has
            // to be deleted.
            return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
        }
    ::SetTextColor(dc, kStaticText);
    ::SetBkColor(dc, kLightDialogColour);
    return reinterpret_cast<INT_PTR>(GetLightBrush());
}

// Windows sends WM_CTLCOLOREDIT for an enabled edit and WM_CTLCOLORSTATIC for a disabled one; one
// handler for both keeps the colours steady when a sound is switched on or off.
INT_PTR SystemPage::OnCtlColorEdit(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }

INT_PTR SystemPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    for (size_t i = 0; i < sizeof kButtonIds / sizeof kButtonIds[0]; ++i)
        if (static_cast<int>(controlId) == kButtonIds[i]) {
            buttons_[i].DrawItem(item, false);
            return 1;
        }
    return FamilyPage::OnDrawItem(controlId, item);
}

// Handles the arrows and the page changes. The base class still sees the page notifications,
// before UpdateControls on activation and after Apply on leaving.
INT_PTR SystemPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return FamilyPage::OnNotify(wParam, lParam);
    if (header->code == UDN_DELTAPOS) {
        const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
        // A positive delta means up; its size is ignored, so each notification is one step of the
        // page's own counting.
        Spin(static_cast<int>(header->idFrom), delta->iDelta > 0);
        ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);  // the control keeps its middle position
        return 1;
    }
    if (header->code == PSN_KILLACTIVE) {
        // Hot keys are system-wide while registered, so they are held just while this page is the
        // active one.
        UnregisterHotKeys();
        Apply();
    }
    const INT_PTR result = FamilyPage::OnNotify(wParam, lParam);
    if (header->code == PSN_SETACTIVE) {
        UpdateControls();
        RegisterHotKeys();
    }
    return result;
}

void SystemPage::RegisterHotKeys() {
    // The flag makes repeated activation harmless and pairs each registration round with one
    // release.
    if (hotKeys_) return;
    for (const HotKey& key : kHotKeys)
        ::RegisterHotKey(GetHandle(), static_cast<int>(key.key), key.modifiers, key.virtualKey);
    hotKeys_ = true;
}

void SystemPage::UnregisterHotKeys() {
    if (!hotKeys_) return;
    for (const HotKey& key : kHotKeys) ::UnregisterHotKey(GetHandle(), static_cast<int>(key.key));
    hotKeys_ = false;
}

// Returns true after telling the operator that no code is set. A false result guarantees that
// context_.serviceCode is non-null and set, which the password dialogs rely on when they
// dereference it.
bool SystemPage::RefuseWithoutCode() {
    if (context_.serviceCode != nullptr && context_.serviceCode->IsSet()) return false;
    const std::wstring caption = PanelText(kNoCodeCaption), text = PanelText(kNoCodeText);
    ShowMessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_ICONWARNING | MB_OK);
    return true;
}

// Runs on the page's own thread, unlike the services. It therefore sets and clears busy_ itself;
// meanwhile StartService refuses, and OnHotKey passes the flag to DecideHotKey as a fact.
void SystemPage::TwoPointCalibration(bool second) {
    ::EnableWindow(GetHandle(), FALSE);
    busy_.store(true);
    const int32_t family = context_.state != nullptr ? ModelFamily(context_.state->modelCode.load()) : 0;
    // The family is tested first, so other models do not get the message about a missing code.
    if (family == kZrvFamily && !RefuseWithoutCode()) {
        PasswordDialog password(*context_.serviceCode);
        if (password.Run(GetHandle()) == IDOK) {
            if (context_.viewMachine != nullptr)
                context_.viewMachine->SignalCommand(second ? kCmdAfZ2 : kCmdAfZ1);
            const std::wstring caption = PanelText(kTwoPointCompleteCaption);
            const std::wstring text = PanelText(second ? kSecondPointText : kFirstPointText);
            ShowMessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_ICONINFORMATION | MB_OK);
        }
    }
    busy_.store(false);
    ::EnableWindow(GetHandle(), TRUE);
}

// Gathers the facts, lets DecideHotKey judge them, and acts on kBriefly and kRun alike. The result
// reaches the sender through DWLP_MSGRESULT in OnMessage: 0 for an ignored key, 1 otherwise.
INT_PTR SystemPage::OnHotKey(int id) {
    HotKeyFacts facts;
    facts.busy = busy_.load();
    facts.ready = context_.state != nullptr && context_.state->ready.load();
    facts.family = context_.state != nullptr ? ModelFamily(context_.state->modelCode.load()) : 0;
    // Each key was registered under its ServiceKey value, so the id in the message converts
    // straight back.
    const ServiceKey key = static_cast<ServiceKey>(id);
    switch (DecideHotKey(key, facts)) {
    case HotKeyOutcome::kIgnored: return 0;
    case HotKeyOutcome::kNothing: return 1;
    case HotKeyOutcome::kBriefly:
    case HotKeyOutcome::kRun: break;
    }
    switch (key) {
    case ServiceKey::kAutofocusTeach: TeachAutofocusHeight(); break;
    case ServiceKey::kModelChange:
        if (!RefuseWithoutCode()) StartService(static_cast<int>(SystemServiceAction::kModel), 0, 0, 0);
        break;
    case ServiceKey::kColdStart:
        if (!RefuseWithoutCode()) StartService(static_cast<int>(SystemServiceAction::kColdStart), 0, 0, 0);
        break;
    case ServiceKey::kReadFocus:
        // The panel is asked first; a 0 answer starts no thread. Otherwise the thread waits for
        // the values to arrive in the state.
        if (SendPanel(kMsgReadFocus, 0) != 0)
            StartService(static_cast<int>(SystemServiceAction::kReadFocus), 0, 0, 0);
        break;
    case ServiceKey::kAfPoint1:
    case ServiceKey::kAfPoint2: TwoPointCalibration(key == ServiceKey::kAfPoint2); break;
    }
    return 1;
}

bool SystemPage::TeachAutofocusHeight() {
    // The service thread addresses the page by its window handle, so there is nothing to start
    // before the window exists.
    if (GetHandle() == nullptr) return false;
    return StartService(static_cast<int>(SystemServiceAction::kTeach), kAfHeightTitle, kAfHeightPrompt,
                        kCmdAfCal);
}

bool SystemPage::StartTwoPointCalibration() {
    return StartService(static_cast<int>(SystemServiceAction::kTwoPoint), 0, 0, 0);
}

// Starts one procedure in its own thread and returns without waiting for it. It refuses while
// another is running or when the threads or state are missing. On success the page stays busy and
// disabled until the thread sends kMsgPageEnable.
bool SystemPage::StartService(int action, uint32_t titleId, uint32_t promptId, int saveEvent) {
    if (busy_.load() || context_.pageThreads == nullptr || context_.state == nullptr) return false;
    auto* run = new (std::nothrow) ServiceRun{static_cast<SystemServiceAction>(action),
                                              GetHandle(),
                                              context_.panelWindow,
                                              context_.state,
                                              context_.serviceCode,
                                              context_.pageThreads->ClosingFlag(),
                                              ModelFamily(context_.state->modelCode.load()),
                                              titleId,
                                              promptId,
                                              saveEvent,
                                              context_.sheetFont};
    if (run == nullptr) return false;
    busy_.store(true);
    ::EnableWindow(GetHandle(), FALSE);
    if (!context_.pageThreads->Start(this, ServiceThread, run)) {
        // The thread never took the run over, so it is freed here, and the busy mark and the
        // disabled window are undone because no kMsgPageEnable will come.
        delete run;
        busy_.store(false);
        ::EnableWindow(GetHandle(), TRUE);
        return false;
    }
    return true;
}

// Runs one service action with its dialogs. Every case leaves by break, even after a cancelled
// password, so the two closing messages at the end are reached and the page is released.
DWORD WINAPI SystemPage::ServiceThread(void* argument) {
    // Declared first and so destroyed last: the closing reference and the lambda below both refer
    // into it.
    const std::unique_ptr<ServiceRun> run(static_cast<ServiceRun*>(argument));
    const std::atomic<bool>& closing = *run->closing;
    // What reaches the page goes through its window, and only before teardown.
    const auto toPage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // SendMessageW blocks until the page's thread has handled the message. Once the closing
        // flag is set the message is dropped and the answer is 0.
        return closing.load() ? 0 : ::SendMessageW(run->page, message, wParam, lParam);
    };
    const HWND owner = run->page;
    switch (run->action) {
    case SystemServiceAction::kTeach: {
        PosFocusDialog dialog(run->page, run->font, run->titleId, 2166, run->promptId);
        // If the dialog cannot be created the axis is never frozen, so no kCmdLimitZAxis is needed
        // either.
        if (dialog.Create(owner)) {
            toPage(kMsgPageSignal, kCmdFreezeAxis, 0);
            // The dialog is modeless, so this loop pumps its messages and refreshes the Z position
            // every kTeachPollMs until a result appears or the sheet closes.
            while (dialog.Result() == 0 && !closing.load()) {
                PumpMessages(dialog.GetHandle());
                char16_t text[64] = {};
                FormatLength(run->state->positionZ.load(), text, 64);
                dialog.SetPositionText(reinterpret_cast<const wchar_t*>(text));
                ::Sleep(kTeachPollMs);
            }
            // The save command goes out before kCmdLimitZAxis ends the teaching; leaving without
            // saving sends just the latter.
            if (dialog.Result() == PosFocusDialog::kSaved) toPage(kMsgPageSignal, run->saveEvent, 0);
            toPage(kMsgPageSignal, kCmdLimitZAxis, 0);
            dialog.Destroy();
        }
        break;
    }
    case SystemServiceAction::kModel: {
        // OnHotKey started this action after RefuseWithoutCode, so the code pointer is valid here;
        // the cold start relies on the same check.
        PasswordDialog password(*run->code);
        if (password.Run(owner) != IDOK) break;
        const int templateId = ModelDialogTemplate(run->family);
        // A family without a model dialog ends the action quietly after the password.
        if (templateId == 0) break;
        // The dialog works on its own copy: the control panel's takes the
        // new code on its own thread, with the push.
        std::atomic<int32_t> code{run->state->modelCode.load()};
        ModelDialog model(code);
        if (model.Run(owner, templateId) == IDOK) toPage(kMsgPagePush, kPushModel, code.load());
        break;
    }
    case SystemServiceAction::kColdStart: {
        PasswordDialog password(*run->code);
        if (password.Run(owner) != IDOK) break;
        const std::wstring caption = PanelText(kColdStartCaption), text = PanelText(kColdStartText);
        if (ShowMessageBox(owner, text.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) == IDYES)
            toPage(kMsgPagePush, kPushColdStart, 0);
        break;
    }
    case SystemServiceAction::kReadFocus: {
        ::Sleep(kReadFocusWaitMs);
        // For other families the action ends here without showing anything.
        if (run->family != kZrvFamily) break;
        ::Sleep(kReadFocusWaitMs);
        char16_t x[64] = {}, y[64] = {};
        FormatLength(run->state->focusX.load(), x, 64);
        FormatLength(run->state->focusY.load(), y, 64);
        const std::wstring text =
            std::wstring(reinterpret_cast<const wchar_t*>(x)) + L", " + reinterpret_cast<const wchar_t*>(y);
        // Skipped during teardown, as the message box would hold the thread until someone answered
        // it.
        if (!closing.load()) ShowMessageBox(owner, text.c_str(), kZFocusCaption, MB_OK);
        break;
    }
    case SystemServiceAction::kRotary: {
        // Receives toPage instead of the page, so its commands also pass through the window and
        // the closing test.
        RotaryFocusDialog dialog(run->page, toPage, *run->state);
        dialog.Run(owner);
        break;
    }
    case SystemServiceAction::kTwoPoint: {
        // The table's Z stays where the operator puts it until the dialog ends.
        AutoFocus2PointDialog dialog(run->page, toPage, *run->state, run->font);
        if (dialog.Create(owner)) {
            toPage(kMsgPageSignal, kCmdFreezeAxis, 0);
            while (dialog.Result() == AutoFocus2PointDialog::kOpen && !closing.load()) {
                PumpMessages(dialog.GetHandle());
                char16_t text[64] = {};
                FormatLength(run->state->positionZ.load(), text, 64);
                dialog.UpdatePosition(reinterpret_cast<const wchar_t*>(text));
                ::Sleep(kTeachPollMs);
            }
            toPage(kMsgPageSignal, kCmdLimitZAxis, 0);
            dialog.Destroy();
        }
        break;
    }
    }
    // Comes before the enabling, so a jog button still held when a dialog ended is released before
    // the operator can use the page again.
    toPage(kMsgPageJogRelease, 0, 0);
    toPage(kMsgPageEnable, 0, 0);
    return 0;
}

// Carries out on the page's thread what the service thread asks for, which keeps the view machine,
// the jog control and busy_ resets for services on that side.
INT_PTR SystemPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: UnregisterHotKeys(); return 0;  // while the window still exists
    case WM_HOTKEY: {
        const INT_PTR handled = OnHotKey(static_cast<int>(wParam));
        ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, handled);
        // For a dialog this 1 means "handled"; the real answer to the message is the
        // DWLP_MSGRESULT value set just before.
        return 1;
    }
    case kMsgPageSignal:
        if (context_.viewMachine != nullptr) context_.viewMachine->SignalCommand(static_cast<int>(wParam));
        return 1;
    case kMsgPagePush:
        // A model push brings the new code in lParam. It is stored before the panel is told,
        // because the panel message passes on only the push code.
        if (wParam == kPushModel && context_.state != nullptr)
            context_.state->modelCode.store(static_cast<int32_t>(lParam));
        SendPanel(kMsgPush, wParam);
        return 1;
    case kMsgPageGotoXY:
        // The head's moves need the program's own voucher.
        if (context_.viewMachine != nullptr) context_.viewMachine->SendToPanel(kMsgGotoXY, wParam, lParam);
        return 1;
    case kMsgPageJogTrack: {
        // The range test precedes the cast, and wParam is unsigned, so an axis outside 0 to
        // kJogAxes - 1 never reaches TrackButton. The caller then gets 0, as for a move that did
        // not begin.
        const bool began = context_.jog != nullptr && wParam < kJogAxes &&
                           context_.jog->TrackButton(static_cast<JogAxis>(wParam), lParam != 0);
        if (began) SendPanel(kMsgStatusText, kManualMotionText);
        ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, began ? 1 : 0);
        return 1;
    }
    case kMsgPageJogRelease:
        if (context_.jog != nullptr)
            for (int axis = 0; axis < kJogAxes; ++axis)
                if (context_.jog->ButtonHeld(static_cast<JogAxis>(axis)))
                    context_.jog->TrackButton(static_cast<JogAxis>(axis), false);
        return 1;
    case kMsgPageEnable:
        // Ends the service that StartService began: from here on a new one can start.
        busy_.store(false);
        ::EnableWindow(GetHandle(), TRUE);
        return 1;
    default: return 0;
    }
}

}  // namespace klv
