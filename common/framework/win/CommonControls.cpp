/*
 * Resolves the window subclass calls from comctl32.dll at run time and forwards to them. The first
 * call to a wrapper loads the library and fills one shared table, which later calls reuse. A call
 * that could not be resolved stays null there, and its wrapper answers with a fixed value instead.
 */
#include "common/framework/win/CommonControls.h"

namespace klv {

namespace {

using SetSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using RemoveSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
using DefSubclassFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

// Ordinals of the subclass calls in comctl32.dll (5.8 and 6).
constexpr WORD kSetWindowSubclassOrdinal = 410;
constexpr WORD kRemoveWindowSubclassOrdinal = 412;
constexpr WORD kDefSubclassProcOrdinal = 413;

struct SubclassCalls {
    SetSubclassFn set = nullptr;
    RemoveSubclassFn remove = nullptr;
    DefSubclassFn def = nullptr;
};

template <typename Fn>
Fn Lookup(HMODULE module, WORD ordinal) {
    // An ordinal is passed in place of a name; an export that is not found gives null, which the
    // wrappers test for.
    FARPROC address = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    void* plain = reinterpret_cast<void*>(address);
    return reinterpret_cast<Fn>(plain);
}

// The library stays loaded for the life of the process: windows subclassed
// through it may outlive any one caller.
const SubclassCalls& Calls() {
    // A function-local static is initialised once, even with several threads arriving together. A
    // failed load is kept as well, so it is not tried again.
    static const SubclassCalls calls = [] {
        SubclassCalls c;
        HMODULE module = LoadLibraryW(L"comctl32.dll");
        if (module == nullptr) return c;
        c.set = Lookup<SetSubclassFn>(module, kSetWindowSubclassOrdinal);
        c.remove = Lookup<RemoveSubclassFn>(module, kRemoveWindowSubclassOrdinal);
        c.def = Lookup<DefSubclassFn>(module, kDefSubclassProcOrdinal);
        return c;
    }();
    return calls;
}

}  // namespace

BOOL InstallWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR referenceData) {
    return Calls().set != nullptr ? Calls().set(window, procedure, id, referenceData) : FALSE;
}

BOOL UninstallWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    return Calls().remove != nullptr ? Calls().remove(window, procedure, id) : FALSE;
}

LRESULT DefaultSubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Calls().def != nullptr ? Calls().def(window, message, wParam, lParam) : 0;
}

// Registration runs on the first call only, and later calls repeat that first result, including a
// failure.
bool EnsureTooltipClass() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    return registered;
}

}  // namespace klv
