// Stands in for the control panel's window in the job hand-over.
//   zrvcontrol_standin take <folder>    moves the spool file into <folder> and acknowledges
//   zrvcontrol_standin delete <folder>  deletes the spool file a moment after the
//                                       message returns, and does not acknowledge
//   zrvcontrol_standin hang <folder>    never returns from the job-arrival message
//   zrvcontrol_standin queue <folder>   takes the spool file into the control panel's
//                                       job queue (the queue folder under Common
//                                       AppData) and acknowledges, as the panel does
// Every job-arrival message is logged to <folder>\panel.log as "<port> <tag>",
// and in queue mode the result as "queued <0|1> <jobs>".
#include <windows.h>
#include <winspool.h>

#include <string>

#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace {

std::wstring g_mode;
std::wstring g_folder;
int g_jobs = 0;

const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The control panel's queue, made at start-up in queue mode.
klv::Win32QueueHost g_queueHost;
klv::QueueHost g_host = g_queueHost.Host();
klv::JobQueue* g_queue = nullptr;

void LogLine(const std::string& text) {
    const std::string line = text + "\r\n";
    HANDLE file = CreateFileW((g_folder + L"\\panel.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

void Log(WPARAM port, LPARAM tag) {
    LogLine(std::to_string(static_cast<long long>(port)) + " " + std::to_string(static_cast<long long>(tag)));
}

std::wstring SpoolFile(unsigned port) {
    wchar_t folder[MAX_PATH] = {};
    DWORD size = sizeof folder - sizeof(wchar_t);
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        RegQueryValueExW(key, L"Common AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(folder), &size);
        RegCloseKey(key);
    }
    return std::wstring(folder) + W(klv::protocol::kSpoolFolder) +
           W(klv::protocol::SpoolFileName(port).c_str());
}

void Acknowledge(unsigned port) {
    std::wstring object = L",XcvPort " + std::wstring(W(klv::protocol::PortName(port).c_str()));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = nullptr;
    if (!OpenPrinterW(object.data(), &xcv, &defaults)) return;
    BYTE number = static_cast<BYTE>(port);
    DWORD needed = 0;
    DWORD status = 0;
    XcvDataW(xcv, W(klv::protocol::kAcknowledgeCommand), &number, 1, nullptr, 0, &needed, &status);
    ClosePrinter(xcv);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == klv::protocol::kJobArrivedMessage) {
        Log(wParam, lParam);
        if (lParam != klv::protocol::JobSignalTag || wParam < 1 || wParam > klv::protocol::kPortCount)
            return 0;
        const unsigned port = static_cast<unsigned>(wParam);
        const std::wstring spool = SpoolFile(port);
        if (g_mode == L"take") {
            const std::wstring target =
                g_folder + L"\\job-" + std::to_wstring(port) + L"-" + std::to_wstring(++g_jobs) + L".bin";
            if (MoveFileExW(spool.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING))
                Acknowledge(port);
        } else if (g_mode == L"hang") {
            // A panel stuck in its handler: the signal program's message never returns.
            for (;;) Sleep(1000);
        } else if (g_mode == L"queue" && g_queue != nullptr) {
            // Queued at the front, acknowledged whatever the result; the new
            // job is selected unless the running job's page is.
            const bool queued = g_queue->AddJob(std::u16string(spool.begin(), spool.end()), 0, true);
            Acknowledge(port);
            if (queued && !(g_queue->IsProcessing() && g_queue->SelectionIsActive())) g_queue->Select(0);
            LogLine("queued " + std::to_string(queued ? 1 : 0) + " " + std::to_string(g_queue->GetCount()));
        } else if (g_mode == L"delete") {
            // Later, so that the monitor sees the file go while it waits.
            SetTimer(window, port, 100, nullptr);
        }
        return 0;
    }
    if (message == WM_TIMER) {
        KillTimer(window, wParam);
        DeleteFileW(SpoolFile(static_cast<unsigned>(wParam)).c_str());
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    std::wstring line(commandLine ? commandLine : L"");
    const size_t blank = line.find(L' ');
    if (blank == std::wstring::npos) return 2;
    g_mode = line.substr(0, blank);
    g_folder = line.substr(blank + 1);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PanelProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = W(klv::protocol::kPanelWindowClass);
    if (!RegisterClassW(&windowClass)) return 1;
    if (g_mode == L"queue") {
        g_queueHost.CountFailuresQuietly();
        g_queue = &klv::JobQueue::Instance(&g_host);
    }
    if (!CreateWindowW(windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                       instance, nullptr))
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
