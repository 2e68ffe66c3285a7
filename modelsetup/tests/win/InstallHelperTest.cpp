// The install helper as the installer runs it: a process of its own under
// Wine, whose Windows version the test sets, whose dialog the test drives and
// whose exit code and registry value the test reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "common/base/Thread.h"
#include "common/framework/win/Registry.h"
#include "harness/pictures/WindowPicture.h"
#include "modelsetup/InstallRules.h"

namespace klv::install {
namespace {

constexpr wchar_t kKey[] = L"Software\\KLV\\NRQ";
constexpr wchar_t kVersionKey[] = L"Software\\Wine\\AppDefaults\\modelsetup.exe";
constexpr DWORD kPathChars = 1024;
constexpr DWORD kPollMs = 20;
// How long a window of the helper may take to show, and the helper to end.
constexpr DWORD kShowMs = 15000;
constexpr DWORD kEndMs = 15000;
// Control ids of the helper's windows.
constexpr int kModel38 = 1057;
constexpr int kModel64 = 1062;
constexpr int kMessagePanel = 1066;
constexpr int kModelHeader = 1011;

std::wstring ProgramFolder() {
    wchar_t path[kPathChars] = {};
    GetModuleFileNameW(nullptr, path, kPathChars);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

void SetDword(const wchar_t* name, DWORD value) {
    ASSERT_TRUE(WriteRegistryValue(HKEY_LOCAL_MACHINE, kKey, name, &value, sizeof value, REG_DWORD));
}
void DeleteValue(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}
bool StoredModels(DWORD& value) {
    DWORD type = 0;
    return ReadRegistryValue(HKEY_LOCAL_MACHINE, kKey, L"InstallModels", &value, sizeof value, &type) &&
           type == REG_DWORD;
}
// The Windows version Wine reports to modelsetup.exe ("win2k", "winxp", ...).
void SetWindowsVersion(const wchar_t* version) {
    const DWORD bytes = static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t));
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, kVersionKey, L"Version", version, bytes, REG_SZ));
}

struct Found {
    DWORD process;
    std::function<bool(HWND)> wanted;
    HWND window;
};
BOOL CALLBACK FindInProcess(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<Found*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != found->process || !IsWindowVisible(window) || !found->wanted(window)) return TRUE;
    found->window = window;
    return FALSE;
}
bool HasChild(HWND window, int id) { return GetDlgItem(window, id) != nullptr; }

std::wstring Text(HWND window) {
    wchar_t text[kPathChars] = {};
    GetWindowTextW(window, text, kPathChars);
    return text;
}

// One run of the helper.
class Helper {
public:
    explicit Helper(const std::wstring& arguments) {
        std::wstring line = L"modelsetup.exe" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW((ProgramFolder() + L"\\modelsetup.exe").c_str(), line.data(), nullptr,
                                  nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_) != FALSE;
        if (started_) CloseHandle(process_.hThread);
    }
    ~Helper() {
        if (!started_) return;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hProcess);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    bool Started() const { return started_; }
    // A visible window of the helper for which the predicate holds, or none.
    HWND WaitForWindow(const std::function<bool(HWND)>& wanted, DWORD ms = kShowMs) const {
        const DWORD begun = GetTickCount();
        do {
            Found found{process_.dwProcessId, wanted, nullptr};
            EnumWindows(&FindInProcess, reinterpret_cast<LPARAM>(&found));
            if (found.window != nullptr) return found.window;
            if (WaitForSingleObject(process_.hProcess, kPollMs) == WAIT_OBJECT_0) return nullptr;
        } while (GetTickCount() - begun < ms);
        return nullptr;
    }
    HWND ModelDialog() const {
        return WaitForWindow([](HWND w) { return HasChild(w, kModel38); });
    }
    HWND MessageBox() const {
        return WaitForWindow([](HWND w) { return HasChild(w, kMessagePanel); });
    }
    // The exit code, or 99 when it does not end in time.
    DWORD ExitCode() const {
        if (WaitForSingleObject(process_.hProcess, kEndMs) != WAIT_OBJECT_0) return 99;
        DWORD code = 99;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

bool Checked(HWND dialog, int id) {
    return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
// Sets a check box as the user's clicks would (without the mouse, which
// another window may hold).
void Check(HWND dialog, int id, bool checked) {
    SendMessageW(GetDlgItem(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class InstallHelper : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowsVersion(L"winxp");
        DeleteValue(L"InstallModels");
        DeleteValue(L"Language");
    }
};

TEST_F(InstallHelper, StoredModelsAreCheckedAndAChoiceIsStoredAndReturned) {
    SetDword(L"InstallModels", 0x440);
    Helper helper(L"");
    ASSERT_TRUE(helper.Started());
    const HWND dialog = helper.ModelDialog();
    ASSERT_NE(dialog, nullptr);
    const bool expected[kModelCount] = {true, false, false, false, true};
    for (size_t i = 0; i < kModelCount; ++i) EXPECT_EQ(Checked(dialog, kModelBoxIds[i]), expected[i]) << i;
    EXPECT_EQ(Text(GetDlgItem(dialog, kModelHeader)), L"Select KLV Engraver Model");

    // Model 40 and Model 62 instead.
    Check(dialog, kModelBoxIds[0], false);
    Check(dialog, kModelBoxIds[1], true);
    Check(dialog, kModelBoxIds[3], true);
    Check(dialog, kModelBoxIds[4], false);
    Press(dialog, IDOK);
    EXPECT_EQ(helper.ExitCode(), 640u);
    DWORD stored = 0;
    ASSERT_TRUE(StoredModels(stored));
    EXPECT_EQ(stored, 640u);
}

TEST_F(InstallHelper, OnlyTheLastModelIsASelectionAndNothingCheckedKeepsTheDialog) {
    Helper helper(L"");
    const HWND dialog = helper.ModelDialog();
    ASSERT_NE(dialog, nullptr);
    for (int id : kModelBoxIds) EXPECT_FALSE(Checked(dialog, id));
    Press(dialog, IDOK);  // nothing checked: it stays
    Sleep(500);
    EXPECT_TRUE(IsWindowVisible(dialog));
    Check(dialog, kModel64, true);
    Press(dialog, IDOK);
    EXPECT_EQ(helper.ExitCode(), 1024u);
    DWORD stored = 0;
    ASSERT_TRUE(StoredModels(stored));
    EXPECT_EQ(stored, 1024u);
}

TEST_F(InstallHelper, CancelLeavesTheRegistryAndSaysNoModelWasSelected) {
    SetDword(L"InstallModels", 0x80);
    SetDword(L"Language", 4);  // Deutsch: no texts of its own, so English
    Helper helper(L"");
    const HWND dialog = helper.ModelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(GetDlgItem(dialog, kModelHeader)), L"Select KLV Engraver Model");
    Check(dialog, kModel38, true);
    Press(dialog, IDCANCEL);
    const HWND box = helper.MessageBox();
    ASSERT_NE(box, nullptr);
    Press(box, IDOK);
    EXPECT_EQ(helper.ExitCode(), 0u);
    DWORD stored = 0;
    ASSERT_TRUE(StoredModels(stored));
    EXPECT_EQ(stored, 0x80u);
}

// A window of the test's own, pumped on a thread, to own the dialog or to
// stand for a wizard that the plugged-in engraver opened.
class TestWindow {
public:
    TestWindow(const wchar_t* title, bool closes) : closes_(closes) {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_.Start([this, title] { Run(title); });
        WaitForSingleObject(ready_, kShowMs);
    }
    ~TestWindow() {
        if (window_ != nullptr) PostMessageW(window_, WM_APP, 0, 0);  // ends it whatever it is
        thread_.Join();
        CloseHandle(ready_);
    }
    HWND Window() const { return window_; }
    bool Closed() const { return closed_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_CLOSE && self != nullptr && !self->closes_) return 0;  // ignores the request
        if (message == WM_DESTROY && self != nullptr) {
            self->closed_ = true;
            PostQuitMessage(0);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void Run(const wchar_t* title) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KlvInstallTestWindow";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                  200, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready_);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_APP) {
                DestroyWindow(window_);
                continue;
            }
            DispatchMessageW(&msg);
        }
    }
    bool closes_;
    HANDLE ready_ = nullptr;
    std::atomic<HWND> window_{nullptr};
    std::atomic<bool> closed_{false};
    Thread thread_;
};

TEST_F(InstallHelper, AWindowOnTheCommandLineOwnsTheDialogAndANumberThatIsNoWindowDoesNot) {
    TestWindow installer(L"Installer", true);
    ASSERT_NE(installer.Window(), nullptr);
    {
        Helper helper(std::to_wstring(reinterpret_cast<intptr_t>(installer.Window())));
        const HWND dialog = helper.ModelDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), installer.Window());
        Check(dialog, kModel64, true);
        Press(dialog, IDOK);
        EXPECT_EQ(helper.ExitCode(), 1024u);
    }
    // Before, a number that names no window made the dialog fail at once and
    // the helper reported a cancel.
    DeleteValue(L"InstallModels");
    Helper helper(L"1234");
    const HWND dialog = helper.ModelDialog();
    ASSERT_NE(dialog, nullptr);
    const HWND owner = GetWindow(dialog, GW_OWNER);
    EXPECT_EQ(Text(owner), L"GetID");
    Check(dialog, kModel64, true);
    Press(dialog, IDOK);
    EXPECT_EQ(helper.ExitCode(), 1024u);
}

TEST_F(InstallHelper, WindowsVersions) {
    struct Case {
        const wchar_t* version;
        bool accepted;
    };
    const Case cases[] = {
        {L"win2k", false}, {L"winxp", true}, {L"win2003", true}, {L"vista", true}, {L"win7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "Windows " << std::string(c.version, c.version + wcslen(c.version)));
        SetWindowsVersion(c.version);
        Helper helper(L"");
        const HWND shown =
            helper.WaitForWindow([](HWND w) { return HasChild(w, kModel38) || HasChild(w, kMessagePanel); });
        ASSERT_NE(shown, nullptr);
        if (c.accepted) {
            ASSERT_TRUE(HasChild(shown, kModel38));
            Check(shown, kModel38, true);
            Press(shown, IDOK);
            EXPECT_EQ(helper.ExitCode(), 64u);
        } else {
            ASSERT_TRUE(HasChild(shown, kMessagePanel));
            Press(shown, IDOK);
            EXPECT_EQ(helper.ExitCode(), static_cast<DWORD>(kExitWindowsTooOld));
        }
    }
}

TEST_F(InstallHelper, WizardsAreClosedAndOneThatNeverClosesDoesNotStopTheHelper) {
    TestWindow closing(L"Found New Hardware Wizard", true);
    TestWindow stubborn(L"Found New Hardware Wizard", false);
    ASSERT_NE(closing.Window(), nullptr);
    ASSERT_NE(stubborn.Window(), nullptr);
    Helper helper(L"");
    const HWND dialog = helper.ModelDialog();
    ASSERT_NE(dialog, nullptr);  // before, the helper asked the stubborn one without end
    EXPECT_TRUE(closing.Closed());
    EXPECT_FALSE(stubborn.Closed());
    Check(dialog, kModel38, true);
    Press(dialog, IDOK);
    EXPECT_EQ(helper.ExitCode(), 64u);
}

// The dialog as a person sees it (install-helper.png in the test's folder;
// copied to docs/pictures/ when its look changes).
TEST_F(InstallHelper, Picture) {
    SetDword(L"InstallModels", 0x440);
    Helper helper(L"");
    const HWND dialog = helper.ModelDialog();
    ASSERT_NE(dialog, nullptr);
    Sleep(500);  // painted
    test::WindowPicture picture;
    ASSERT_TRUE(test::TakeWindowPicture(dialog, picture));
    EXPECT_TRUE(test::SavePng(picture, (ProgramFolder() + L"\\install-helper.png").c_str()));
    Press(dialog, IDCANCEL);
    if (const HWND box = helper.MessageBox()) Press(box, IDOK);
    EXPECT_EQ(helper.ExitCode(), 0u);
}

}  // namespace
}  // namespace klv::install
