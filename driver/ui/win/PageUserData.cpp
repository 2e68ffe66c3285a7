#include "driver/ui/win/PageUserData.h"

namespace klv {
namespace {

using GetUserData = ULONG_PTR(WINAPI*)(HWND);
using SetUserData = BOOL(WINAPI*)(HWND, ULONG_PTR);

// The pages only run inside a compstui sheet, so compstui is loaded already;
// it is looked up by name rather than imported (the 32-bit toolchain has no
// import library for it).
HMODULE Compstui() {
    static HMODULE module = LoadLibraryW(L"compstui.dll");
    return module;
}

template <typename F>
F Entry(const char* name) {
    HMODULE module = Compstui();
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

ULONG_PTR GetPageUserData(HWND page) {
    static const GetUserData get = Entry<GetUserData>("GetCPSUIUserData");
    return get ? get(page) : 0;
}

void SetPageUserData(HWND page, ULONG_PTR data) {
    static const SetUserData set = Entry<SetUserData>("SetCPSUIUserData");
    if (set) set(page, data);
}

}  // namespace klv
