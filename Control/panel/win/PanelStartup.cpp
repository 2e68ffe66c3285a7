/*
 * Brings the control panel up, runs it and takes it down again. The start first makes sure that no
 * other panel runs and closes an older generation, then prepares settings and languages, and only
 * then builds queue, engraver link and panel, since each of these is handed the ones before it.
 * The version and program folder helpers report failure by their result, and their callers then
 * skip the step.
 */
#include "Control/panel/win/PanelStartup.h"

#include "Control/panel/win/EngraverLink.h"

#include <cstdio>
#include <memory>

#include "Control/panel/AppMessages.h"
#include "Control/panel/win/ControlPanel.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

// Paths the control panel builds are limited to this many characters.
constexpr DWORD kPathChars = 260;
constexpr wchar_t kWatcherFolder[] = L"\\KLV";
constexpr wchar_t kWatcherProgram[] = L"\\ZRVTSR.EXE";

// On success the call returns the length without the terminator, but for a buffer that is too
// small it returns the size needed. With 261 characters of room a path of 260 passes, while a
// longer one gives a number above 260 and counts as a failure, as does a missing variable (0).
bool ProgramFilesFolder(wchar_t (&folder)[kPathChars + 1]) {
    const DWORD n = GetEnvironmentVariableW(L"ProgramFiles", folder, kPathChars + 1);
    return n != 0 && n <= kPathChars;
}

}  // namespace

// The mutex is never owned; that its name exists is the whole signal, so the caller must keep the
// handle for as long as it runs. The same name serves as the window class to look for.
bool CheckSingleInstance(const wchar_t* name, UniqueHandle& mutex) {
    mutex.Reset(CreateMutexW(nullptr, FALSE, name));
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    PanelTrace("WinMain:  Application already exists, switching to it.\n");
    // Posted, not sent, so this start does not wait for the running panel. There OnTrayNotify
    // brings the sheet to the front or opens it.
    if (HWND running = FindWindowW(name, nullptr)) PostMessageW(running, kMsgTrayNotify, 0, WM_LBUTTONDOWN);
    return true;
}

bool ReadFileVersion(const wchar_t* path, VersionQuad& version) {
    wchar_t file[kPathChars] = {};
    if (path != nullptr) {
        lstrcpynW(file, path, kPathChars);
    } else if (GetModuleFileNameW(nullptr, file, kPathChars) == 0) {
        return false;
    }
    if (file[0] == L'\0') return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return false;
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[size]);
    if (!data || !GetFileVersionInfoW(file, 0, size, data.get())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block is the fixed version record. The pointer leads into the data buffer, so the
    // numbers must be taken out before that buffer is freed.
    if (!VerQueryValueW(data.get(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
        length < sizeof *fixed)
        return false;
    version = VersionFromProductWords(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    return true;
}

std::wstring GetFileVersionText(const wchar_t* path) {
    VersionQuad version{};
    if (!ReadFileVersion(path, version)) return {};
    const std::u16string text = FormatVersionText(version);
    return std::wstring(text.begin(), text.end());
}

void CloseOlderPanel(PanelServices& services) {
    HWND older = FindWindowW(kOlderPanelClass, nullptr);
    if (older == nullptr) return;
    wchar_t folder[kPathChars + 1] = {};
    if (!ProgramFilesFolder(folder)) return;
    const std::wstring program = std::wstring(folder) + kOlderPanelProgram;
    VersionQuad version{};
    if (!ReadFileVersion(program.c_str(), version)) return;
    // The parts are compared as numbers and the fourth is left out: 2.9.30 and 2.16.19 are below
    // 2.16.20 and get closed, 2.16.20 itself stays. The close is sent, so start-up goes on only
    // after the older window has handled it.
    if (services.VersionBelow(version, kOlderPanelLimit.first, kOlderPanelLimit.second,
                              kOlderPanelLimit.third))
        SendMessageW(older, WM_CLOSE, 0, 0);
}

void StartSessionWatcher() {
    wchar_t folder[kPathChars + 1] = {};
    if (!ProgramFilesFolder(folder)) return;
    const std::wstring directory = std::wstring(folder) + kWatcherFolder;
    const std::wstring program = directory + kWatcherProgram;
    // The program's own name comes first: a program's start-up takes the
    // first word of its command line for its name, so a bare "x" would reach
    // the watcher as an empty line (start the panel without waiting).
    std::wstring commandLine = L"\"" + program + L"\" x";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the modifiable string. Closing both
    // handles afterwards does not end the watcher.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, directory.c_str(), &startup, &process))
        return;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

int RunControlPanel(HINSTANCE instance) {
    UniqueHandle mutex;
    if (CheckSingleInstance(kPanelName, mutex)) return -1;
    PanelServices& services = ProgramPanelServices();
    CloseOlderPanel(services);
    services.InitSettingsFile();

    // The job queue lives in the shared folder and is made before the window.
    static Win32QueueHost queueHost;
    // Static, because the queue is given a pointer to it and must not be left with one into a
    // finished block.
    static QueueHost host = queueHost.Host();
    SkinnedUserMessages messages;

    int result = -1;
    {
        SharedBrushes brushes;
        services.InitLanguages(instance);
        SetFrameworkBuild(ControlPanelBuild(instance, &CurrentLanguageStrings()));
        services.LoadMetricSetting();
        JobQueue& queue = JobQueue::Instance(&host);
        // The link and the panel need each other: the panel takes the link's address when it is
        // built, and the link gets the panel's window and callbacks through Attach once Init has
        // made the window.
        EngraverLink machine(queue, messages);
        ControlPanel started({&queue, &machine, &services, &SpoolerPortAcknowledger(), &messages});
        if (!started.Init(instance, kPanelName)) {
            services.FreeLanguages();
            return -1;
        }
        messages.SetOwner(started.Window());
        EngraverLinkHost link;
        link.window = started.Window();
        link.pumpMessages = [&started] { started.PumpMessages(); };
        link.showStatus = [&started](uint32_t id) { started.SetStatusText(id); };
        link.readSetting = [&services](const wchar_t* key) { return services.ReadSetting(key, 0); };
        link.updateStatusText = [&started] { started.UpdateStatusText(); };
        link.showRefusal = [&started](uint32_t id, int32_t state) { started.ShowRefusal(id, state); };
        started.FillLinkHost(link);
        machine.Attach(link);
        result = started.EventLoop();
        // From here a new control panel can start, as the last handle takes the mutex's name with
        // it.
        mutex.Reset();
        std::fputs("App is gone.\n", stdout);
        std::fflush(stdout);
        services.FreeLanguages();
    }
    return result;
}

}  // namespace klv
