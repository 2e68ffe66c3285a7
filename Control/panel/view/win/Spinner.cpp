/*
 * Builds a spinner from the slider library's window and dresses its three parts as owner-drawn
 * buttons. The library is loaded at run time and its exports are looked up by name, so the program
 * does not link against it. Create must succeed before DrawItem is useful, since it binds the
 * three buttons that DrawItem paints through.
 */
#include "Control/panel/view/win/Spinner.h"

#include "common/framework/skin/SkinIds.h"

namespace klv {
namespace {

using SliderWindowCall = HWND(WINAPI*)(HWND);
using SliderBoolCall = BOOL(WINAPI*)(HWND);

// The pointers may be called only when loaded is true, which means that all three exports were
// found.
struct SliderLibrary {
    bool loaded = false;
    SliderBoolCall spinner = nullptr;
    SliderWindowCall lowButton = nullptr;
    SliderWindowCall highButton = nullptr;
};

template <typename Call>
Call Export(HMODULE module, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Loaded once, on the user-interface thread, and never unloaded.
const SliderLibrary& Library() {
    // The static runs its initialiser once, so a failure is remembered too: a missing library is
    // not looked for again until the process restarts.
    static const SliderLibrary library = [] {
        SliderLibrary l;
        const HMODULE module = ::LoadLibraryW(L"SLIDER.dll");
        if (module == nullptr) return l;
        l.spinner = Export<SliderBoolCall>(module, "SliderSpinner");
        l.lowButton = Export<SliderWindowCall>(module, "SliderGetLoButton");
        l.highButton = Export<SliderWindowCall>(module, "SliderGetHiButton");
        l.loaded = l.spinner != nullptr && l.lowButton != nullptr && l.highButton != nullptr;
        return l;
    }();
    return library;
}

// The house spinner's bitmaps: a body and two arrows.
constexpr ButtonBitmaps kSpinBody = {IDB_SPIN_BODY, IDB_SPIN_BODY, IDB_SPIN_BODY, IDB_SPIN_BODY,
                                     IDB_SPIN_BODY};
constexpr ButtonBitmaps kSpinLow = {IDB_SPIN_LOW_NORMAL, IDB_SPIN_LOW_PRESSED, IDB_SPIN_LOW_HOVER,
                                    IDB_SPIN_LOW_NORMAL, IDB_SPIN_LOW_DISABLED};
constexpr ButtonBitmaps kSpinHigh = {IDB_SPIN_HIGH_NORMAL, IDB_SPIN_HIGH_PRESSED, IDB_SPIN_HIGH_HOVER,
                                     IDB_SPIN_HIGH_NORMAL, IDB_SPIN_HIGH_DISABLED};
// The numbers match the order of the array in DrawItem and the control ids the spinner's parts
// carry in their draw requests.
constexpr UINT kSpinPart = 3;  // parts 0 body, 1 low arrow, 2 high arrow

}  // namespace

// Library() comes first because loading the library provides the window class. The window is made
// without WS_VISIBLE, so the caller has to show it.
bool Spinner::Create(HWND parent, int id, const RECT& place) {
    const SliderLibrary& library = Library();
    if (!library.loaded) return false;
    const HWND window = ::CreateWindowExW(0, L"KLV_SLIDER", nullptr, WS_CHILD, place.left, place.top,
                                          place.right - place.left, place.bottom - place.top, parent,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) return false;
    body_.Bind(window);
    // Turns the slider into a spinner before its two arrow buttons are asked for and bound.
    library.spinner(window);
    body_.SetBitmaps(kSpinBody);
    low_.Bind(library.lowButton(window));
    low_.SetBitmaps(kSpinLow);
    high_.Bind(library.highButton(window));
    high_.SetBitmaps(kSpinHigh);
    high_.SizeToBitmap();
    low_.SizeToBitmap();
    body_.SizeToBitmap();
    return true;
}

void Spinner::DrawItem(const DRAWITEMSTRUCT* item) {
    // CtlID is unsigned, so this one comparison keeps the index within the array: 2 paints the
    // high arrow, 3 is ignored.
    if (item == nullptr || item->CtlID >= kSpinPart) return;
    OwnerDrawButton* parts[kSpinPart] = {&body_, &low_, &high_};
    parts[item->CtlID]->DrawItem(item, false);
}

}  // namespace klv
