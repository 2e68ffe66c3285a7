#pragma once
// What the system and diagnostics pages' windowed tests share: the control
// panel's window as a recorder of the messages it receives, the machine as
// the pages see it, the jog control with its timers on this thread, the
// settings file, the sounds and the service access code of the test's own,
// and the sheet itself.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/tests/FakeProfileHost.h"
#include "Control/panel/sheet/win/ControlPanelSheet.h"
#include "Control/panel/sheet/win/EventSounds.h"
#include "Control/panel/system/win/ServiceCodeStore.h"
#include "Control/panel/view/JogControl.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "harness/spooler/TestFolder.h"
#include "common/framework/CriticalSection.h"
#include "common/framework/tests/win/TestSupport.h"

namespace klv::test {

// The pages a launch starts on (the sheet's page numbers) and the ZRV model's code.
inline constexpr int kSystem = 1, kDiagnostics = 2;
inline constexpr int32_t kZrvModel = 38;

inline constexpr wchar_t kTestCodeKey[] = L"Software\\KLV\\SystemPageTest";
inline constexpr uint32_t kTestCodeIterations = 50;  // the rules are under test, not the cost

// The control panel's window: every WM_APP message it receives, in order.
class RecordingPanel {
public:
    RecordingPanel();
    ~RecordingPanel();
    HWND Window() const { return window_; }
    std::vector<std::pair<UINT, WPARAM>> Messages() const;
    void Clear();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    mutable CriticalSection lock_;
    std::vector<std::pair<UINT, WPARAM>> messages_;
};

// The machine as the pages see it: command events and vouchered sends recorded.
class RecordingMachine final : public ViewMachine {
public:
    ViewMachineFacts Facts() const override { return {}; }
    bool SignalCommand(int index) override;
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<int> Commands() const;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> Sent() const;
    // The threads that signalled.
    std::vector<DWORD> Signallers() const;

private:
    mutable CriticalSection lock_;
    std::vector<int> commands_;
    std::vector<DWORD> signallers_;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> sent_;
};

// The jog control's outputs: commands recorded with their thread, timers on
// a window of the thread that made them.
class ThreadJogOutputs final : public JogOutputs {
public:
    ThreadJogOutputs();
    ~ThreadJogOutputs();
    bool Signal(int command) override;
    bool StartTimer(int id) override;
    void StopTimer(int id) override;
    void PollStatusFast() override {}
    std::vector<int> Commands() const;
    // Whether every call came from the thread that made this object.
    bool OneThread() const { return oneThread_; }
    JogControl* jog = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Note();
    HWND window_ = nullptr;
    DWORD thread_ = 0;
    bool oneThread_ = true;
    mutable CriticalSection lock_;
    std::vector<int> commands_;
};

// The program's languages and the house framework build, once.
void InitSystemTestLanguages();

// Top-level visible dialogs ("#32770") of this process, other than `except`.
std::vector<HWND> ProcessDialogs(HWND except = nullptr);
// Waits (pumping) until such a dialog shows whose thread is not `notThread`
// (0: any), and returns it; none after the time.
HWND WaitForDialog(HWND except, DWORD timeoutMs = 5000, DWORD notThread = 0);
// The text of a child, and the texts of every child (for the house message box).
std::wstring ChildTextOf(HWND dialog, int id);
std::wstring AllText(HWND window);
// A key pressed with a modifier held, through the system's input queue.
void Chord(WORD modifier, WORD key);

class SheetFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The sheet for the model code, on the system (1) or diagnostics (2) page.
    void Launch(int32_t modelCode, int page);
    void Select(int page);
    HWND Page(SheetPage kind) const;
    HWND Item(SheetPage kind, int id) const { return ::GetDlgItem(Page(kind), id); }
    // A click as the control's parent receives it (BN_CLICKED through the page's procedure).
    void Click(int id);
    void SetText(int id, const wchar_t* text);
    std::wstring Text(int id) const;
    bool Checked(int id) const;
    std::vector<std::pair<UINT, WPARAM>> PanelMessages() const { return panel_.Messages(); }
    void SavePicture(HWND window, const wchar_t* name);

    // A message box (or other dialog) of this thread besides the sheet,
    // answered once it shows: OK/Yes with IDOK, Cancel/No with IDCANCEL; its
    // texts go to `text`.
    std::unique_ptr<WhenShown> Answer(WPARAM button, std::wstring* text = nullptr);

    FakeProfileHost settingsHost_;
    TestFolder queueFolder_{L"system-page-queue"};
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    RecordingPanel panel_;
    RecordingMachine machine_;
    ThreadJogOutputs jogOutputs_;
    JogControl jog_{jogOutputs_};
    RecordingSoundPlayer player_;
    std::unique_ptr<EventSounds> sounds_;
    ServiceCodeStore code_{HKEY_CURRENT_USER, kTestCodeKey};
    PanelState state_;
    SheetContext context_;
    std::unique_ptr<ControlPanelSheet> sheet_;
};

}  // namespace klv::test
