// ZRVGUI.DLL for the tests: the printer settings library's export with a
// sheet the test drives (StandInSettingsLibrary.h).
#include <windows.h>

#include <cstring>

#include "common/settings/PrinterSettings.h"
#include "harness/settingslib/StandInSettingsLibrary.h"

namespace {

constexpr UINT kMsgCommit = WM_APP + 1;
constexpr int kCommitted = 1;
constexpr int kNotCommitted = 2;
constexpr wchar_t kSheetClass[] = L"KlvStandInSettingsSheet";

// What the test planned and what the library saw, shared by the test's
// thread and the launch's thread.
struct State {
    CRITICAL_SECTION lock;
    klv::PrinterSettings commitValues;
    int plannedResult = klv::test::kStandInKeepResult;
    int launches = 0;
    klv::PrinterSettings last;
    HWND sheet = nullptr;
    HWND parent = nullptr;
    klv::PrinterSettings* callerBlock = nullptr;
    int commits = 0;
    State() {
        ::InitializeCriticalSection(&lock);
        std::memset(&commitValues, 0, sizeof commitValues);
        std::memset(&last, 0, sizeof last);
    }
};
// Built on first use, so the lock is initialized before anyone can enter it.
State& Shared() {
    static State state;
    return state;
}

// Holds the shared lock to the end of the scope, early returns included. It is released before
// each SendMessageW, since the thread that handles the message may need the lock itself.
struct Hold {
    Hold() { ::EnterCriticalSection(&Shared().lock); }
    ~Hold() { ::LeaveCriticalSection(&Shared().lock); }
};

HINSTANCE g_module = nullptr;

// Tells the caller of a commit: as the real library, the caller applies
// the values while this thread waits in the send.
void TellCommit(HWND parent) { ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// One pen's power edited in the caller's block, as an operator edits it on
// the real sheet: every other value stays as the caller built it.
LRESULT CommitPenPower(const COPYDATASTRUCT* data) {
    State& s = Shared();
    klv::test::StandInPenPower edit;
    if (data == nullptr || data->dwData != klv::test::kStandInEditPenPower || data->cbData != sizeof edit ||
        data->lpData == nullptr)
        return 0;
    std::memcpy(&edit, data->lpData, sizeof edit);
    // The pen is unsigned, so the upper bound is the only check its index needs.
    if (edit.pen >= static_cast<uint32_t>(klv::kPrinterSettingsPens)) return 0;
    HWND parent = nullptr;
    {
        Hold hold;
        // Null unless a sheet is open; the sender then gets 0.
        if (s.callerBlock == nullptr) return 0;
        s.callerBlock->Pens[edit.pen].Power = edit.power;
        ++s.commits;
        parent = s.parent;
    }
    // Returns after the parent has handled the command, so the 1 below tells the sender that the
    // caller has seen the new power.
    TellCommit(parent);
    return 1;
}

// Runs on the launching thread, out of the message loop in StandInLaunchPrinterUI. A send from
// another thread waits until that loop takes it.
LRESULT CALLBACK SheetProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = Shared();
    switch (message) {
    case kMsgCommit: {
        HWND parent = nullptr;
        {
            Hold hold;
            if (s.callerBlock == nullptr) return 0;
            std::memcpy(s.callerBlock, &s.commitValues, sizeof s.commitValues);
            // The plan may carry any Size, 0 after a reset; the caller's block must keep the right
            // one.
            s.callerBlock->Size = klv::kPrinterSettingsSize;
            ++s.commits;
            parent = s.parent;
        }
        TellCommit(parent);
        return 1;
    }
    case WM_COPYDATA: return CommitPenPower(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) ::DestroyWindow(window);
        return 0;
    case WM_CLOSE: ::DestroyWindow(window); return 0;
    // Ends the launch's message loop, so every way of closing the sheet lets the launch return.
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterSheetClass() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = SheetProcedure;
    windowClass.hInstance = g_module;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kSheetClass;
    // The class outlives the sheet, so a second launch finds it registered already, which is no
    // failure.
    return ::RegisterClassW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

// Exported as "_LaunchPrinterUI@8" (StandInSettingsLibrary.def).
int WINAPI StandInLaunchPrinterUI(HWND parent, klv::PrinterSettings* block) {
    State& s = Shared();
    int planned = klv::test::kStandInKeepResult;
    {
        Hold hold;
        ++s.launches;
        if (block != nullptr) std::memcpy(&s.last, block, sizeof s.last);
        // Read once at the start: a result planned while the sheet is open counts from the next
        // launch on.
        planned = s.plannedResult;
    }
    // Checked after the launch is counted and before the plan is looked at, so a block of the
    // wrong Size gives 2 even when 0 is planned.
    if (block == nullptr || block->Size != klv::kPrinterSettingsSize) return kNotCommitted;
    if (planned == 0) return 0;
    if (!RegisterSheetClass()) return 0;
    HWND sheet =
        ::CreateWindowExW(0, kSheetClass, klv::test::kStandInSheetTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                          40, 320, 160, nullptr, nullptr, g_module, nullptr);
    if (sheet == nullptr) return 0;
    ::CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 200, 80, 90, 26, sheet,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), g_module, nullptr);
    {
        Hold hold;
        s.sheet = sheet;
        s.parent = parent;
        s.callerBlock = block;
        // Only commits made during this launch decide its result.
        s.commits = 0;
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    Hold hold;
    s.sheet = nullptr;
    // The block belongs to the caller, who may drop it after the return; from here on a late
    // commit finds null and writes nothing.
    s.callerBlock = nullptr;
    if (planned != klv::test::kStandInKeepResult) return planned;
    return s.commits > 0 ? kCommitted : kNotCommitted;
}

__declspec(dllexport) void StandInPlanCommit(const klv::PrinterSettings* values) {
    Hold hold;
    std::memcpy(&Shared().commitValues, values, sizeof *values);
}

__declspec(dllexport) void StandInPlanResult(int result) {
    Hold hold;
    Shared().plannedResult = result;
}

__declspec(dllexport) HWND StandInSheet() {
    Hold hold;
    return Shared().sheet;
}

// Waits until the sheet has copied the values and the parent has handled the command. A parent on
// the waiting thread still gets it, because SendMessageW lets in messages sent from other threads
// while it waits.
__declspec(dllexport) BOOL StandInCommit() {
    const HWND sheet = StandInSheet();
    return sheet != nullptr && ::SendMessageW(sheet, kMsgCommit, 0, 0) != 0;
}

// Only posts the request, so the sheet may still be open on return; the launch's own return shows
// that it has closed.
__declspec(dllexport) BOOL StandInClose() {
    const HWND sheet = StandInSheet();
    return sheet != nullptr && ::PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

__declspec(dllexport) int StandInReceived(klv::PrinterSettings* last) {
    Hold hold;
    if (last != nullptr) std::memcpy(last, &Shared().last, sizeof *last);
    return Shared().launches;
}

// Leaves the sheet, parent, caller's block and commit count alone, as they belong to a launch that
// may be under way.
__declspec(dllexport) void StandInReset() {
    Hold hold;
    State& s = Shared();
    s.launches = 0;
    s.plannedResult = klv::test::kStandInKeepResult;
    std::memset(&s.commitValues, 0, sizeof s.commitValues);
    std::memset(&s.last, 0, sizeof s.last);
}

}  // extern "C"
