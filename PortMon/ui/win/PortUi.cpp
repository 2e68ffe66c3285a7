// ZRVUI's entry points: the spooler's port pages call them to add, configure
// and delete a port of the monitor; every change reaches the monitor as an
// XcvData command through the spooler.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <cstring>
#include <string>

#include "PortMon/mon/PortConfig.h"
#include "PortMon/ui/win/PortDialog.h"

namespace klv::portui {
namespace {

HINSTANCE g_module = nullptr;
MONITORUI g_monitorUi;
// The table the spooler's port pages read: its size and three operations.
static_assert(sizeof(void*) != 4 || sizeof(MONITORUI) == 16, "the 32-bit table is 16 bytes");

constexpr wchar_t kAddPortInput[4] = L"ZRV";  // "ZRV" and its NUL: 8 bytes
constexpr DWORD kPortNameBytes = 12;          // "ZRV-n" and its NUL
constexpr size_t kPortNameChars = 5;

// A zero-filled GlobalAlloc block, freed on leaving.
struct GlobalText {
    explicit GlobalText(wchar_t* text) : text(text) {}
    ~GlobalText() {
        if (text != nullptr) GlobalFree(text);
    }
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;
    wchar_t* text;
};

// A transceive handle of the spooler, closed on leaving.
class Transceiver {
public:
    ~Transceiver() {
        if (handle_ != nullptr) ClosePrinter(handle_);
    }
    // Opens [server\],Xcv<kind> <name> for administration; false with the last error.
    bool Open(const wchar_t* server, const wchar_t* name, const wchar_t* kind);
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// Runs one command; true for a successful call with status 0, else false
// with the call's error or the monitor's status as the last error.
bool Command(HANDLE xcv, const wchar_t* command, const void* input, DWORD inputSize, void* output,
             DWORD outputSize, DWORD* needed = nullptr) {
    DWORD got = 0;
    DWORD status = ERROR_SUCCESS;
    if (!XcvDataW(xcv, command, static_cast<BYTE*>(const_cast<void*>(input)), inputSize,
                  static_cast<BYTE*>(output), outputSize, &got, &status))
        return false;
    if (needed != nullptr) *needed = got;
    return status == ERROR_SUCCESS || Fail(status);
}

DWORD NameBytes(const wchar_t* name) { return static_cast<DWORD>((wcslen(name) + 1) * sizeof(wchar_t)); }

enum class Edit { Stored, NotStored, Failed };

// Fetches the port's record, lets the user change it and stores it on OK.
Edit EditPort(HANDLE xcv, HWND owner, const wchar_t* portName) {
    PortConfig config{};
    if (!Command(xcv, L"GetPort", portName, NameBytes(portName), &config, sizeof config)) return Edit::Failed;
    const INT_PTR ended = RunPortDialog(g_module, owner, config);
    if (ended == -1) return Edit::Failed;  // the dialog could not be shown
    if (ended != IDOK) return Edit::NotStored;
    return Command(xcv, L"SetPort", &config, sizeof config, nullptr, 0) ? Edit::Stored : Edit::Failed;
}

bool OwnerIsWindow(HWND owner) { return IsWindow(owner) || Fail(ERROR_INVALID_WINDOW_HANDLE); }

}  // namespace

wchar_t* BuildXcvName(const wchar_t* server, const wchar_t* name, const wchar_t* kind) {
    std::wstring text;
    if (server != nullptr && server[0] != L'\0') text = std::wstring(server) + L"\\";
    text += std::wstring(L",Xcv") + kind + L" " + name;
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* block = static_cast<wchar_t*>(GlobalAlloc(GPTR, bytes));
    if (block != nullptr) std::memcpy(block, text.c_str(), bytes - sizeof(wchar_t));
    return block;
}

bool Transceiver::Open(const wchar_t* server, const wchar_t* name, const wchar_t* kind) {
    if (name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    GlobalText object(BuildXcvName(server, name, kind));
    if (object.text == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    return OpenPrinterW(object.text, &handle_, &defaults) != FALSE;
}

BOOL EditPortConfig(HANDLE xcv, HWND owner, const wchar_t* portName) {
    return EditPort(xcv, owner, portName) != Edit::Failed;
}

BOOL WINAPI AddPortUI(PCWSTR server, HWND owner, PCWSTR monitorName, PWSTR*) {
    if (!OwnerIsWindow(owner)) return FALSE;
    Transceiver xcv;
    if (!xcv.Open(server, monitorName, L"Monitor")) return FALSE;
    wchar_t added[kPortNameBytes / sizeof(wchar_t)] = {};
    DWORD needed = 0;
    if (!Command(xcv.Get(), L"AddPort", kAddPortInput, sizeof kAddPortInput, added, sizeof added, &needed))
        return FALSE;
    // All four ports in use: the monitor answers with an empty name.
    added[kPortNameChars] = L'\0';
    if (needed != kPortNameBytes || wcslen(added) != kPortNameChars) return Fail(ERROR_UNKNOWN_PORT);
    const Edit edit = EditPort(xcv.Get(), owner, added);
    if (edit == Edit::Stored) return TRUE;
    // A port the user did not configure is taken away again: cancelling adds nothing.
    const DWORD error = GetLastError();
    if (!Command(xcv.Get(), L"DeletePort", added, NameBytes(added), nullptr, 0)) return FALSE;
    if (edit == Edit::Failed) return Fail(error);
    return TRUE;
}

BOOL WINAPI ConfigurePortUI(PCWSTR server, HWND owner, PCWSTR portName) {
    if (!OwnerIsWindow(owner)) return FALSE;
    Transceiver xcv;
    if (!xcv.Open(server, portName, L"Port")) return FALSE;
    return EditPortConfig(xcv.Get(), owner, portName);
}

BOOL WINAPI DeletePortUI(PCWSTR server, HWND owner, PCWSTR portName) {
    if (!OwnerIsWindow(owner)) return FALSE;
    Transceiver xcv;
    if (!xcv.Open(server, portName, L"Port")) return FALSE;
    return Command(xcv.Get(), L"DeletePort", portName, NameBytes(portName), nullptr, 0);
}

}  // namespace klv::portui

using namespace klv::portui;

extern "C" PMONITORUI WINAPI InitializePrintMonitorUI() {
    g_monitorUi.dwMonitorUISize = sizeof g_monitorUi;
    g_monitorUi.pfnAddPortUI = klv::portui::AddPortUI;
    g_monitorUi.pfnConfigurePortUI = klv::portui::ConfigurePortUI;
    g_monitorUi.pfnDeletePortUI = klv::portui::DeletePortUI;
    return &g_monitorUi;
}

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return DllEntryPoint(module, reason, reserved);
}
