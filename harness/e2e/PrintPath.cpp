/*
 * Carries print data through the port monitor DLL inside this process and starts and ends the
 * control panel around it. Open puts the printer, the folders, the helper programs and the port's
 * profile entry in place before it starts the panel and loads the monitor. StartDoc, Write and
 * EndDoc then use the port handle it obtained, so they need an Open that succeeded. Close also
 * copes with an Open that failed halfway, since it looks at each handle before releasing it.
 */
#include "harness/e2e/PrintPath.h"

#include "common/protocol/JobArrivalProtocol.h"
#include "common/settings/win/SpoolerDevModeHost.h"
#include "common/base/win/UniqueHandle.h"
#include "harness/spooler/SpoolerStandIn.h"

namespace klv::e2e {
namespace {

// wchar_t is 16 bits wide on Windows, so the same units are read under another type. Nothing is
// copied: the pointer lives no longer than the string it came from.
const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

std::wstring CommonAppData() {
    wchar_t folder[MAX_PATH] = {};
    // The size is in bytes and holds back the last character, so the zeroed buffer keeps its
    // terminator. A missing value gives an empty result.
    DWORD size = sizeof folder - sizeof(wchar_t);
    RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                 L"Common AppData", RRF_RT_REG_SZ, nullptr, folder, &size);
    return folder;
}

// How long the control panel may take to end once it is closed, ms.
constexpr DWORD kPanelCloseMs = 10000;

// Call it straight after the call that failed: another system call may replace the thread's last
// error.
std::string Failed(const char* what) {
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

PrintPath::~PrintPath() { Close(); }

bool PrintPath::Open(const std::wstring& work, const wchar_t* printer, const wchar_t* model, unsigned port,
                     const wchar_t* portValue, std::string& error) {
    work_ = work;
    printerName_ = printer;
    port_ = port;
    const std::wstring portName = W(protocol::PortName(port).c_str());
    KlvSpoolReset();
    // The comma sets `error` first and then returns false; the other failure returns work the same
    // way.
    if (!KlvSpoolAddPrinter(printer, model, portName.c_str())) return error = "cannot add the printer", false;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer), &printer_, nullptr))
        return error = Failed("cannot open the printer"), false;

    // The installation's parts: the signal program under the program files
    // folder, the spool folder under the common application data.
    CreateDirectoryW((work + L"\\KLV").c_str(), nullptr);
    CreateDirectoryW((work + L"\\taken").c_str(), nullptr);
    if (!CopyFileW((ProgramFolder() + L"\\zrvsignal.exe").c_str(), (work + L"\\KLV\\zrvsignal.exe").c_str(),
                   FALSE))
        return error = Failed("cannot place zrvsignal.exe"), false;
    // Changes this process's own environment, which the monitor loaded here sees and the panel
    // inherits, so it comes before both are started.
    SetEnvironmentVariableW(L"PROGRAMFILES", work.c_str());
    // The message program in the driver's folder records every message the
    // driver shows instead of showing it.
    GetDesktopWindow();  // the desktop shell the messages are started through
    KlvSpoolSetDriverDirectory(work.c_str());
    CreateDirectoryW((work + L"\\3").c_str(), nullptr);
    if (!CopyFileW((ProgramFolder() + L"\\KLVMSG.exe").c_str(), (work + L"\\3\\KLVMSG.EXE").c_str(), FALSE))
        return error = Failed("cannot place KLVMSG.EXE"), false;
    const std::wstring spoolFolder = SpoolFolder();
    CreateDirectoryW(spoolFolder.c_str(), nullptr);
    // Must run before the panel starts, whose queue keeps its files in this folder.
    ClearQueueFolder(spoolFolder);
    // One engraver port, as the port set-up stores it.
    WriteProfileStringW(L"ZRV", nullptr, nullptr);
    WriteProfileStringW(L"ZRV", portName.c_str(), portValue);

    // The type is the text before the first comma: "0,..." starts the panel, "1,..." does not.
    const bool usbPort = wcsncmp(portValue, L"0,", 2) == 0;
    if (usbPort && !StartPanel(error)) return false;
    monitor_ = KlvSpoolLoadMonitor(L"KLVMON.dll", TRUE, &monitorHandle_);
    if (monitor_ == nullptr) return error = Failed("cannot load KLVMON.dll"), false;
    if (!monitor_->pfnOpenPort(monitorHandle_, const_cast<wchar_t*>(portName.c_str()), &portHandle_))
        return error = Failed("the monitor does not open its port"), false;
    return true;
}

bool PrintPath::StoreSettings(EngraverDevMode& settings, void (*change)(EngraverDevMode&),
                              std::string& error) {
    if (!SetDefaultDevMode(printer_, &settings))
        return error = "no default settings for the printer's model", false;
    change(settings);
    if (!KlvSpoolSetStored(printerName_.c_str(), 2, &settings, sizeof settings))
        return error = "cannot store the printer's settings", false;
    return true;
}

std::wstring PrintPath::SpoolFolder() { return CommonAppData() + W(protocol::kSpoolFolder); }

void PrintPath::ClearQueueFolder(const std::wstring& folder) {
    for (const wchar_t* pattern : {L"~KLV*.DAT", L"~*.TMP", L"~*.BMP"}) {
        WIN32_FIND_DATAW entry;
        // The folder must end in a backslash, since patterns and file names are joined straight
        // onto it. A pattern without a match is skipped.
        UniqueFindHandle search(FindFirstFileW((folder + pattern).c_str(), &entry));
        if (!search) continue;
        do {
            const std::wstring path = folder + entry.cFileName;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        } while (FindNextFileW(search.Get(), &entry));
    }
}

bool PrintPath::StartPanel(std::string& error) {
    // The control panel itself, as the user's session runs it.
    std::wstring line = L"zrvcontrol.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the string's own buffer rather
    // than a literal.
    if (!CreateProcessW((ProgramFolder() + L"\\zrvcontrol.exe").c_str(), line.data(), nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, &startup, &panel_))
        return error = Failed("cannot start zrvcontrol.exe"), false;
    CloseHandle(panel_.hThread);
    panel_.hThread = nullptr;
    // Waits about 10 seconds at most (200 x 50 ms). The loop ends the same way on success and on
    // timeout, hence the second look; on failure panel_ keeps the process for Close to end.
    for (int i = 0; i < 200 && !FindWindowW(W(protocol::kPanelWindowClass), nullptr); ++i) Sleep(50);
    if (!FindWindowW(W(protocol::kPanelWindowClass), nullptr))
        return error = "the control panel shows no window", false;
    return true;
}

bool PrintPath::StartDoc(DWORD jobId, const wchar_t* document, std::string& error) {
    DOC_INFO_1W info{const_cast<wchar_t*>(document), nullptr, nullptr};
    if (!monitor_->pfnStartDocPort(portHandle_, const_cast<wchar_t*>(printerName_.c_str()), jobId, 1,
                                   reinterpret_cast<BYTE*>(&info)))
        return error = Failed("the port refuses the document"), false;
    return true;
}

bool PrintPath::Write(const void* data, DWORD size) {
    DWORD written = 0;
    return monitor_->pfnWritePort(portHandle_, static_cast<BYTE*>(const_cast<void*>(data)), size, &written) &&
           written == size;
}

bool PrintPath::EndDoc(std::string& error) {
    if (!monitor_->pfnEndDocPort(portHandle_))
        return error = Failed("the job did not reach the control panel or the engraver"), false;
    return true;
}

bool PrintPath::StopPanel() {
    if (!panel_.hProcess) return false;
    if (HWND window = FindWindowW(W(protocol::kPanelWindowClass), nullptr))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // Stays 1 when the panel has to be terminated, so only an exit of its own with code 0 gives
    // true.
    DWORD code = 1;
    if (WaitForSingleObject(panel_.hProcess, kPanelCloseMs) != WAIT_OBJECT_0) {
        TerminateProcess(panel_.hProcess, 1);
    } else {
        GetExitCodeProcess(panel_.hProcess, &code);
    }
    CloseHandle(panel_.hProcess);
    // Clearing the handle makes a second call, such as the one from Close, return at once.
    panel_ = {};
    return code == 0;
}

std::vector<std::wstring> PrintPath::DriverMessages() const {
    std::vector<std::wstring> lines;
    HANDLE file = CreateFileW((work_ + L"\\3\\KLVMSG.log").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::wstring text;
    wchar_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got / sizeof(wchar_t));
    CloseHandle(file);
    // Each line ends in CR LF, and the search goes on two characters past its start. Text after
    // the last line end is left out.
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool PrintPath::JobMarkedSent(DWORD jobId) const {
    // Room for four commands, though just one is accepted, so that a second command shows in the
    // count and makes the result false.
    DWORD commands[4] = {};
    return KlvSpoolJobCommands(printerName_.c_str(), jobId, commands, 4) == 1 &&
           commands[0] == JOB_CONTROL_SENT_TO_PRINTER;
}

void PrintPath::Close() {
    // The port is closed through the monitor's own function, so this comes before the monitor is
    // unloaded.
    if (portHandle_) monitor_->pfnClosePort(portHandle_);
    portHandle_ = nullptr;
    if (monitor_) KlvSpoolUnloadMonitor();
    monitor_ = nullptr;
    StopPanel();
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
}

}  // namespace klv::e2e
