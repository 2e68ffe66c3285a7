// The library's entry point: it keeps its module instance for the pages'
// templates and texts.
#include <windows.h>

#include "driver/ui/win/PrinterInfo.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) klv::SetDriverUiModule(module);
    return TRUE;
}
