// The USB stack's stand-in inside the control panel's process
// (klvusbstack.dll): the engraver's driver answers the configuration
// descriptor query (DeviceIoControl 0x220000) on the device's pipes, which
// the stand-in engraver serves as named pipes that no driver stands behind.
// Loaded into the running control panel, the stand-in takes over the
// program's DeviceIoControl: that query on a pipe of the stand-in engraver
// is asked of the engraver itself through its device request pipe (the
// device answers, or refuses, exactly as it would its driver); every other
// call goes to the system unchanged.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <string>

#include "harness/usbstack/ImportPatch.h"
#include "simulator/program/DeviceRequests.h"

namespace {

constexpr DWORD kGetConfigurationIoctl = 0x220000;
constexpr size_t kNameChars = 512;

using DeviceIoControlFunction = BOOL(WINAPI*)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD,
                                              LPOVERLAPPED);
DeviceIoControlFunction gSystemDeviceIoControl = nullptr;

// The stand-in engraver's pipe prefix behind an open pipe ("\<prefix>\PIPE01"); empty for anything else.
std::wstring EngraverPrefix(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_PIPE) return {};
    struct {
        FILE_NAME_INFO info;
        wchar_t more[kNameChars];
    } name{};
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, &name, sizeof name)) return {};
    const std::wstring path(name.info.FileName, name.info.FileNameLength / sizeof(wchar_t));
    const size_t last = path.find_last_of(L'\\');
    if (path.empty() || path[0] != L'\\' || last == 0 || last == std::wstring::npos) return {};
    return path.substr(1, last - 1);
}

BOOL WINAPI StandInDeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inBytes, LPVOID out,
                                   DWORD outBytes, LPDWORD returned, LPOVERLAPPED overlapped) {
    if (code == kGetConfigurationIoctl && overlapped == nullptr) {
        const std::wstring prefix = EngraverPrefix(handle);
        if (!prefix.empty()) {
            if (klv::sim::AskConfiguration(prefix, static_cast<BYTE*>(out), outBytes, returned)) return TRUE;
            SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
    }
    return gSystemDeviceIoControl(handle, code, in, inBytes, out, outBytes, returned, overlapped);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    void* system = klv::usb::ReplaceImport("kernel32.dll", "DeviceIoControl",
                                           reinterpret_cast<void*>(&StandInDeviceIoControl));
    gSystemDeviceIoControl = reinterpret_cast<DeviceIoControlFunction>(system);
    // Not taken (the program does not import it): stay out of its way.
    return system != nullptr;
}
