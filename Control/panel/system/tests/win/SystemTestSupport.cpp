#include "Control/panel/system/tests/win/SystemTestSupport.h"

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/AppMessages.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/PropPage.h"
#include "harness/pictures/WindowPicture.h"

namespace klv::test {
namespace {

constexpr wchar_t kPanelClass[] = L"SystemTestPanel";
constexpr wchar_t kJogClass[] = L"SystemTestJogTimers";
constexpr wchar_t kSoundsKey[] = L"Software\\KLV\\SystemPageTestSounds";

}  // namespace

// Registering the class again for a later panel simply fails, and the class already registered is
// used. The object is attached after the window exists, so messages sent during creation find no
// object and take the default path.
RecordingPanel::RecordingPanel() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &RecordingPanel::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kPanelClass;
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, kPanelClass, L"panel", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// A window can be destroyed only by the thread that created it, so the panel must be destroyed on
// the thread that built it.
RecordingPanel::~RecordingPanel() { ::DestroyWindow(window_); }

std::vector<std::pair<UINT, WPARAM>> RecordingPanel::Messages() const {
    ScopedLock hold(lock_);
    return messages_;
}

void RecordingPanel::Clear() {
    ScopedLock hold(lock_);
    messages_.clear();
}

// Messages outside the application range go to the default procedure and are not recorded, which
// keeps window housekeeping out of the expected lists.
LRESULT CALLBACK RecordingPanel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<RecordingPanel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message >= kFirstAppMessage && message <= kLastAppMessage) {
        ScopedLock hold(self->lock_);
        self->messages_.emplace_back(message, wParam);
        return 1;  // handled, as the control panel's procedure answers
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Both lists grow under one lock, so entry i of Signallers() is the thread that sent entry i of
// Commands().
bool RecordingMachine::SignalCommand(int index) {
    ScopedLock hold(lock_);
    commands_.push_back(index);
    signallers_.push_back(::GetCurrentThreadId());
    return true;
}

// Records the message with its lParam and forwards it to no window. The 1 matches what the
// recording panel answers.
LRESULT RecordingMachine::SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) {
    ScopedLock hold(lock_);
    sent_.emplace_back(message, wParam, lParam);
    return 1;
}

std::vector<int> RecordingMachine::Commands() const {
    ScopedLock hold(lock_);
    return commands_;
}

std::vector<std::tuple<UINT, WPARAM, LPARAM>> RecordingMachine::Sent() const {
    ScopedLock hold(lock_);
    return sent_;
}

std::vector<DWORD> RecordingMachine::Signallers() const {
    ScopedLock hold(lock_);
    return signallers_;
}

// Remembers the constructing thread as the one all jog calls are expected on. The window is
// message-only: it is never shown but still receives its timers.
ThreadJogOutputs::ThreadJogOutputs() : thread_(::GetCurrentThreadId()) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &ThreadJogOutputs::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kJogClass;
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowW(kJogClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ThreadJogOutputs::~ThreadJogOutputs() { ::DestroyWindow(window_); }

// A latch: one call from another thread clears the flag, and later calls from the right thread do
// not set it again.
void ThreadJogOutputs::Note() {
    if (::GetCurrentThreadId() != thread_) oneThread_ = false;
}

bool ThreadJogOutputs::Signal(int command) {
    Note();
    ScopedLock hold(lock_);
    commands_.push_back(command);
    return true;
}

// Starting an id that is already running replaces that timer, so its interval begins anew.
bool ThreadJogOutputs::StartTimer(int id) {
    Note();
    // SetTimer refuses a window of another thread, as the control panel's does.
    return ::SetTimer(window_, static_cast<UINT_PTR>(id), kJogRepeatMs, nullptr) != 0;
}

void ThreadJogOutputs::StopTimer(int id) {
    Note();
    ::KillTimer(window_, static_cast<UINT_PTR>(id));
}

std::vector<int> ThreadJogOutputs::Commands() const {
    ScopedLock hold(lock_);
    return commands_;
}

// The timer is killed before OnTimer runs, so a handler that starts the same id again keeps its
// new timer; killing it afterwards would remove that one. Without a jog attached, a timer message
// falls through to the default procedure.
LRESULT CALLBACK ThreadJogOutputs::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ThreadJogOutputs*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && self != nullptr && self->jog != nullptr) {
        self->Note();
        ::KillTimer(window, wParam);  // one-shot, as the control panel's
        self->jog->OnTimer(static_cast<int>(wParam));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

struct DialogSearch {
    HWND except;
    std::vector<HWND> found;
};

// Collects visible top-level windows of this process with the system's dialog class, #32770. A
// longer class name is cut to 15 characters and still cannot match. Returning TRUE keeps the
// enumeration going, so all matches are found.
BOOL CALLBACK NoteProcessDialog(HWND window, LPARAM parameter) {
    auto* s = reinterpret_cast<DialogSearch*>(parameter);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (process == ::GetCurrentProcessId() && window != s->except && ::IsWindowVisible(window) &&
        std::wstring(className) == L"#32770")
        s->found.push_back(window);
    return TRUE;
}

// Ends each text with a bar, so neighbouring texts do not run together and a search cannot match
// across two controls. Texts are cut at 1023 characters.
BOOL CALLBACK AppendChildText(HWND child, LPARAM parameter) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(child, text, 1024);
    *reinterpret_cast<std::wstring*>(parameter) += std::wstring(text) + L"|";
    return TRUE;
}

std::vector<HWND> ProcessDialogs(HWND except) {
    DialogSearch search{except, {}};
    ::EnumWindows(NoteProcessDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Pumps messages while it waits, so this thread's own windows go on working. A notThread of 0
// accepts a dialog of any thread; otherwise that thread's dialogs are passed over. Returns null
// when the time runs out.
HWND WaitForDialog(HWND except, DWORD timeoutMs, DWORD notThread) {
    HWND found = nullptr;
    PumpUntil(
        [&] {
            for (HWND dialog : ProcessDialogs(except))
                if (notThread == 0 || ::GetWindowThreadProcessId(dialog, nullptr) != notThread) {
                    found = dialog;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// The buffer starts zeroed, so a control that does not exist reads as empty text.
std::wstring ChildTextOf(HWND dialog, int id) {
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

// Meant for windows whose user data is null or points to a Dlg, as the cast relies on it. For a
// message box the result starts with caption and text, followed by the child texts, each ended by
// a bar.
std::wstring AllText(HWND window) {
    std::wstring all;
    // The house message box draws its text itself: its object holds it.
    auto* object = reinterpret_cast<Dlg*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (auto* box = dynamic_cast<MessageBox*>(object))
        all += std::wstring(box->CaptionText()) + L"|" + box->Text() + L"|";
    ::EnumChildWindows(window, AppendChildText, reinterpret_cast<LPARAM>(&all));
    return all;
}

void Chord(WORD modifier, WORD key) {
    Key(modifier, true);
    Key(key, true);
    Key(key, false);
    Key(modifier, false);
}

// Every suite may call this, but the work is done once per process. The languages come first
// because the framework build is given the current language's strings.
void InitSystemTestLanguages() {
    static bool done = false;
    if (done) return;
    InitLanguages(::GetModuleHandleW(nullptr), nullptr);
    ProcessLocalisation().SetStandardLanguageBases();
    SetFrameworkBuild(ControlPanelBuild(::GetModuleHandleW(nullptr), &CurrentLanguageStrings()));
    done = true;
}

void SheetFixture::SetUpTestSuite() { InitSystemTestLanguages(); }

// The registry keys are removed before the sounds object is made, so values from an earlier run
// cannot reach it. The context holds plain pointers to the fixture's members, which therefore have
// to outlive the sheet.
void SheetFixture::SetUp() {
    InitSettingsFile(settingsHost_, u"ZRV");
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kSoundsKey);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kTestCodeKey);
    queue_ =
        test::OpenTestQueue(queueHost_, host_, queueFolder_.Path(), L"Software\\KLV\\SystemPageTestQueue");
    context_.queue = queue_.get();
    sounds_ = std::make_unique<EventSounds>(player_, HKEY_CURRENT_USER, kSoundsKey);
    // Links the timer window back to the jog, so that an expired timer can reach it.
    jogOutputs_.jog = &jog_;
    context_.state = &state_;
    context_.sounds = sounds_.get();
    context_.panelWindow = panel_.Window();
    context_.jog = &jog_;
    context_.viewMachine = &machine_;
    context_.serviceCode = &code_;
}

void SheetFixture::TearDown() {
    // The sheet goes first, since it was built on a context that points to the queue.
    sheet_.reset();
    queue_.reset();
    ::RegDeleteKeyW(HKEY_CURRENT_USER, kTestCodeKey);
}

// The new sheet is built before the old one in sheet_ is released, so reset sheet_ first when
// relaunching. A failed ASSERT leaves only this function; the calling test goes on.
void SheetFixture::Launch(int32_t modelCode, int page) {
    state_.modelCode = modelCode;
    sheet_ = std::make_unique<ControlPanelSheet>(context_);
    ASSERT_TRUE(sheet_->Launch(panel_.Window()));
    PumpFor(50);
    Select(page);
}

void SheetFixture::Select(int page) {
    sheet_->SelectPage(page);
    PumpFor(50);
}

HWND SheetFixture::Page(SheetPage kind) const {
    KlvPropPage* page = sheet_->Page(kind);
    return page != nullptr ? page->GetHandle() : nullptr;
}

// The message is sent, so the page's handler has finished on return. If the handler opens a modal
// box, this call waits until the box closes.
void SheetFixture::Click(int id) {
    const HWND control = Item(SheetPage::kSystem, id);
    ASSERT_NE(control, nullptr) << id;
    ::SendMessageW(control, BM_CLICK, 0, 0);
}

void SheetFixture::SetText(int id, const wchar_t* text) {
    ::SetWindowTextW(Item(SheetPage::kSystem, id), text);
}

std::wstring SheetFixture::Text(int id) const { return ChildTextOf(Page(SheetPage::kSystem), id); }

bool SheetFixture::Checked(int id) const {
    return ::SendMessageW(Item(SheetPage::kSystem, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Pumps first so that pending painting is done before the picture is taken.
void SheetFixture::SavePicture(HWND window, const wchar_t* name) {
    PumpFor(300);
    WindowPicture picture;
    ASSERT_TRUE(TakeWindowPicture(window, picture));
    EXPECT_TRUE(SavePng(picture, (ProgramFolder() + L"\\" + name).c_str()));
}

}  // namespace klv::test

namespace klv::test {

// Keep the returned object alive for as long as an answer may be needed, and text at least as
// long. The sheet is excluded by handle, because it is a dialog too.
std::unique_ptr<WhenShown> SheetFixture::Answer(WPARAM button, std::wstring* text) {
    const HWND sheet = sheet_ != nullptr ? sheet_->Window() : nullptr;
    return std::make_unique<WhenShown>(
        ::GetCurrentThreadId(), [sheet](HWND window) { return IsDialogWindow(window) && window != sheet; },
        [button, text](HWND box) {
            // The text is read before the close is posted, while the box still exists. The button
            // travels as the close message's wParam.
            if (text != nullptr) *text = AllText(box);
            ::PostMessageW(box, WM_CLOSE, button, 0);
        });
}

}  // namespace klv::test
