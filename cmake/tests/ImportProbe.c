/* A program that imports what no deliverable may: functions from after
   Windows 2000 and XP, and a library XP does not have. The import check must
   refuse it; see CMakeLists.txt beside this file. */
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>
#include <dwmapi.h>

int main(void) {
    SRWLOCK lock;
    BOOL composed = FALSE;
    InitializeSRWLock(&lock);
    DwmIsCompositionEnabled(&composed);
    return (int)(GetTickCount64() + WTSGetActiveConsoleSessionId() + (DWORD)composed);
}
