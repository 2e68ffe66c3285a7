// The slider control: window classes, mouse handling, drawing through the
// parent and the exported calls.
#define KLV_SLIDER_BUILD
#include <windows.h>

#include <new>

#include "common/framework/SliderPosition.h"
#include "slider/SliderLayout.h"
#include "slider/win/SliderApi.h"

namespace {

constexpr wchar_t kPartClass[] = L"KLV_SLIDER_PART";

// Part ids: the item ids of WM_DRAWITEM.
enum Part { kBody = 0, kLowButton = 1, kHighButton = 2, kThumb = 3 };

// Scroll codes sent to the parent.
enum ScrollCode {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5
};

// A held arrow or track press repeats after a first pause, then steadily.
constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 80;
// A press on the track moves a tenth of the range, at least one step.
constexpr int kPagesPerRange = 10;
constexpr int kDefaultHigh = 100;
// Default part sizes across and along a slider's long side.
constexpr int kThumbMinLength = 6;

// One per slider window: allocated in Create, kept in the window's extra bytes and deleted at
// WM_NCDESTROY. Between calls low <= position <= high holds, because SliderSetRange orders the
// ends and the places that set the position clamp it.
struct SliderState {
    HWND window = nullptr;
    HWND parts[4] = {};  // [kLowButton..kThumb]; [kBody] unused
    int low = 0;
    int high = kDefaultHigh;
    int position = 0;
    bool horizontal = true;
    bool spinner = false;
    // -1 stands for no press, since 0 is kBody, a press on the track.
    int pressed = -1;    // the part held down, or the track (kBody)
    int pageCode = 0;    // what a held track press repeats
    int grabOffset = 0;  // thumb drag: cursor minus the thumb's centre
    int hot = -1;        // the part under the cursor
};

ATOM gSliderAtom = 0;
ATOM gPartAtom = 0;

// The class atom is compared first because another class's extra bytes hold something else or do
// not exist. The answer is also null before Create has stored the pointer and after WM_NCDESTROY
// has cleared it.
SliderState* StateOf(HWND window) {
    if (window == nullptr || gSliderAtom == 0) return nullptr;
    if (static_cast<ATOM>(::GetClassLongPtrW(window, GCW_ATOM)) != gSliderAtom) return nullptr;
    return reinterpret_cast<SliderState*>(::GetWindowLongPtrW(window, 0));
}

RECT ClientOf(HWND window) {
    RECT r = {};
    ::GetClientRect(window, &r);
    return r;
}

RECT BoxOf(HWND part) {
    RECT r = {};
    ::GetWindowRect(part, &r);
    ::MapWindowPoints(nullptr, ::GetParent(part), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Sizes are read from the live windows at each call, so a part resized through its handle is laid
// out with its new size. Positions stay 0 until LayOutSlider fills them.
klv::SliderGeometry Geometry(const SliderState& s) {
    klv::SliderGeometry g;
    const RECT client = ClientOf(s.window);
    g.width = client.right;
    g.height = client.bottom;
    g.horizontal = s.horizontal;
    klv::PartBox* boxes[] = {nullptr, &g.low, &g.high, &g.thumb};
    for (int part = kLowButton; part <= kThumb; ++part) {
        const RECT r = BoxOf(s.parts[part]);
        boxes[part]->width = r.right - r.left;
        boxes[part]->height = r.bottom - r.top;
    }
    return g;
}

// Brings the windows in line with the state after a change of range, position or orientation. It
// moves only the child windows, never the slider, so calling it from the slider's
// WM_WINDOWPOSCHANGED does not start another round.
void Layout(SliderState& s) {
    klv::SliderGeometry g = Geometry(s);
    klv::LayOutSlider(g, s.low, s.high, s.position);
    const klv::PartBox* boxes[] = {nullptr, &g.low, &g.high, &g.thumb};
    for (int part = kLowButton; part <= kThumb; ++part) {
        const RECT now = BoxOf(s.parts[part]);
        const klv::PartBox& b = *boxes[part];
        if (now.left == b.x && now.top == b.y) continue;
        ::SetWindowPos(s.parts[part], nullptr, b.x, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(s.parts[kThumb], s.spinner ? SW_HIDE : SW_SHOWNA);
    ::InvalidateRect(s.window, nullptr, TRUE);
}

// The parent's handler runs before this returns, so callers move first and SliderGetPos already
// answers the new position. The message carries the low 16 bits of the position: -1 arrives as
// 65535 in the high word.
void Notify(const SliderState& s, int code) {
    const HWND parent = ::GetParent(s.window);
    if (parent == nullptr) return;
    const UINT message = s.horizontal ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessageW(parent, message, MAKEWPARAM(code, static_cast<WORD>(s.position)),
                   reinterpret_cast<LPARAM>(s.window));
}

// Tells the parent nothing; callers send the scroll code that fits. An unchanged position skips
// the layout and its repaint.
void MoveTo(SliderState& s, int position) {
    position = klv::ClampPosition(position, s.low, s.high);
    if (position == s.position) return;
    s.position = position;
    Layout(s);
}

int PageStep(const SliderState& s) {
    // A range of 0 to 100 gives 10; 0 to 5 gives 0, which is raised to 1 so that a track press
    // still moves.
    const int step = (s.high - s.low) / kPagesPerRange;
    return step > 0 ? step : 1;
}

// One step of a held press; the parent hears of it even at the ends.
void Step(SliderState& s) {
    switch (s.pressed) {
    case kLowButton:
        MoveTo(s, s.position - 1);
        Notify(s, kLineUp);
        break;
    case kHighButton:
        MoveTo(s, s.position + 1);
        Notify(s, kLineDown);
        break;
    case kBody:
        MoveTo(s, s.position + (s.pageCode == kPageUp ? -PageStep(s) : PageStep(s)));
        Notify(s, s.pageCode);
        break;
    default: break;
    }
}

// Asks the parent to paint a part; the plain look when it does not.
void PaintPart(const SliderState& s, int part, HWND window, HDC dc) {
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(part);
    item.itemID = static_cast<UINT>(part);
    item.itemAction = ODA_DRAWENTIRE;
    if (s.pressed == part && part != kBody) item.itemState |= ODS_SELECTED;
    if (!::IsWindowEnabled(s.window)) item.itemState |= ODS_DISABLED;
    if (s.hot == part) item.itemState |= ODS_HOTLIGHT;
    item.hwndItem = window;
    item.hDC = dc;
    item.rcItem = ClientOf(window);
    const HWND parent = ::GetParent(s.window);
    if (parent != nullptr &&
        ::SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(::GetDlgCtrlID(s.window)),
                       reinterpret_cast<LPARAM>(&item)) != 0)
        return;
    RECT r = item.rcItem;
    const UINT state = ((item.itemState & ODS_SELECTED) ? DFCS_PUSHED : 0) |
                       ((item.itemState & ODS_DISABLED) ? DFCS_INACTIVE : 0);
    switch (part) {
    case kLowButton:
        ::DrawFrameControl(dc, &r, DFC_SCROLL, (s.horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | state);
        break;
    case kHighButton:
        ::DrawFrameControl(dc, &r, DFC_SCROLL, (s.horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | state);
        break;
    case kThumb: ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | state); break;
    default: {
        ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
        RECT groove = r;
        if (s.horizontal) {
            groove.top = (r.bottom - 4) / 2;
            groove.bottom = groove.top + 4;
        } else {
            groove.left = (r.right - 4) / 2;
            groove.right = groove.left + 4;
        }
        if (!s.spinner) ::DrawEdge(dc, &groove, EDGE_SUNKEN, BF_RECT);
        break;
    }
    }
}

// pressed is set before Step, which reads it to choose the move. The capture keeps mouse messages
// coming to the same window, so a release outside it is still seen. A press on the thumb only
// records where it was grabbed; the others step at once and then wait for the timer.
void Press(SliderState& s, int part, HWND captureWindow, POINT atSlider) {
    s.pressed = part;
    ::SetCapture(captureWindow);
    if (part == kThumb) {
        const RECT thumb = BoxOf(s.parts[kThumb]);
        const int centre = s.horizontal ? (thumb.left + thumb.right) / 2 : (thumb.top + thumb.bottom) / 2;
        // Keeps the thumb from jumping to centre itself under the cursor: with the centre at 100
        // and a press at 103 the offset is 3, and a drag to 113 asks for the position at 110.
        s.grabOffset = (s.horizontal ? atSlider.x : atSlider.y) - centre;
    } else {
        Step(s);
        ::SetTimer(captureWindow, kRepeatTimer, kFirstRepeatMs, nullptr);
    }
    if (part != kBody) ::InvalidateRect(s.parts[part], nullptr, FALSE);
}

// The grab offset is taken off along the long side only. The parent hears kThumbTrack when the
// position really changed, so mouse moves within one step stay silent.
void Drag(SliderState& s, POINT atSlider) {
    const klv::SliderGeometry g = Geometry(s);
    const klv::SliderTrack track{s.low, s.high, s.position, klv::SliderTrackLength(g),
                                 klv::SliderTrackOffset(g, atSlider.x - (s.horizontal ? s.grabOffset : 0),
                                                        atSlider.y - (s.horizontal ? 0 : s.grabOffset))};
    const int before = s.position;
    MoveTo(s, klv::SliderPositionAt(track));
    if (s.position != before) Notify(s, kThumbTrack);
}

void Release(SliderState& s, HWND captureWindow) {
    if (s.pressed < 0) return;
    const int part = s.pressed;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this same window and so
    // enters Release again. The nested call then returns at the first test instead of sending
    // kThumbPosition a second time.
    s.pressed = -1;
    ::KillTimer(captureWindow, kRepeatTimer);
    // After a loss of capture another window may hold it, and that one must keep it.
    if (::GetCapture() == captureWindow) ::ReleaseCapture();
    if (part == kThumb) Notify(s, kThumbPosition);
    if (part != kBody) ::InvalidateRect(s.parts[part], nullptr, FALSE);
}

POINT ToSlider(HWND from, LPARAM lParam, HWND slider) {
    // The casts keep the sign: during a capture the cursor can be left of or above the window, and
    // -5 arrives as 65531.
    POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::MapWindowPoints(from, slider, &p, 1);
    return p;
}

void SetHot(SliderState& s, int part) {
    if (s.hot == part) return;
    const int before = s.hot;
    s.hot = part;
    if (before > kBody) ::InvalidateRect(s.parts[before], nullptr, FALSE);
    if (part > kBody) ::InvalidateRect(s.parts[part], nullptr, FALSE);
}

// Serves the arrows and the thumb, which hold no state of their own: the parent's SliderState is
// used, and the child window id tells the part. Mouse points are turned into slider coordinates,
// which stay put while the thumb itself moves.
LRESULT CALLBACK PartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND slider = ::GetParent(window);
    SliderState* s = StateOf(slider);
    const int part = static_cast<int>(::GetDlgCtrlID(window));
    if (s == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = ::BeginPaint(window, &paint);
        if (dc != nullptr) PaintPart(*s, part, window, dc);
        ::EndPaint(window, &paint);
        return 0;
    }
    // Nothing is wiped ahead of WM_PAINT, so whoever paints a part has to fill all of it.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick clicks comes as this message;
    // without this case fast clicking would lose steps.
    case WM_LBUTTONDBLCLK:
        if (::IsWindowEnabled(slider)) Press(*s, part, window, ToSlider(window, lParam, slider));
        return 0;
    case WM_MOUSEMOVE: {
        // A leave request ends once WM_MOUSELEAVE has been sent, so each move renews it.
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
        ::TrackMouseEvent(&track);
        SetHot(*s, part);
        if (s->pressed == kThumb && part == kThumb) Drag(*s, ToSlider(window, lParam, slider));
        return 0;
    }
    case WM_MOUSELEAVE:
        // The next part may have become hot before this leave arrives, and its mark must stay.
        if (s->hot == part) SetHot(*s, -1);
        return 0;
    case WM_TIMER:
        // Setting the same timer id replaces the first pause, so steps come at about 0, 400, 480
        // and 560 ms. The pressed test drops a tick still queued from a press that has ended.
        if (wParam == kRepeatTimer && s->pressed == part) {
            ::SetTimer(window, kRepeatTimer, kRepeatMs, nullptr);
            Step(*s);
        }
        return 0;
    case WM_LBUTTONUP:
    // Losing the capture ends a press just as letting go does; otherwise the repeat would run on
    // with no button-up to stop it.
    case WM_CAPTURECHANGED: Release(*s, window); return 0;
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakePart(HWND slider, int part, int width, int height) {
    return ::CreateWindowExW(0, kPartClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width,
                             height, slider, reinterpret_cast<HMENU>(static_cast<INT_PTR>(part)),
                             reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(slider, GWLP_HINSTANCE)),
                             nullptr);
}

// The state is stored before the parts are made, because their messages look it up through the
// parent. On false WM_CREATE answers -1 and Windows destroys the window; WM_NCDESTROY then frees a
// state already stored.
bool Create(HWND window) {
    SliderState* s = new (std::nothrow) SliderState;
    if (s == nullptr) return false;
    s->window = window;
    ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(s));
    ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_CLIPCHILDREN);
    const RECT client = ClientOf(window);
    s->horizontal = client.right > client.bottom;
    const int cross = s->horizontal ? client.bottom : client.right;
    // A 200 by 20 slider gets 20 by 20 buttons and a 13 by 20 thumb; for a cross size of 8 the
    // result 5 is raised to 6.
    const int thumbLength = cross * 2 / 3 > kThumbMinLength ? cross * 2 / 3 : kThumbMinLength;
    s->parts[kLowButton] = MakePart(window, kLowButton, cross, cross);
    s->parts[kHighButton] = MakePart(window, kHighButton, cross, cross);
    s->parts[kThumb] = s->horizontal ? MakePart(window, kThumb, thumbLength, cross)
                                     : MakePart(window, kThumb, cross, thumbLength);
    if (s->parts[kLowButton] == nullptr || s->parts[kHighButton] == nullptr || s->parts[kThumb] == nullptr)
        return false;
    Layout(*s);
    return true;
}

LRESULT CALLBACK SliderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return Create(window) ? 0 : -1;
    SliderState* s = StateOf(window);
    if (s == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, 0, 0);
        delete s;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = ::BeginPaint(window, &paint);
        if (dc != nullptr) PaintPart(*s, kBody, window, dc);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Not passed to DefWindowProc, so the slider receives no WM_SIZE or WM_MOVE; a reaction to
    // resizing belongs here.
    case WM_WINDOWPOSCHANGED: Layout(*s); return 0;
    case WM_ENABLE:
        // The parts draw the slider's enabled state but get no WM_ENABLE themselves.
        for (int part = kLowButton; part <= kThumb; ++part) ::InvalidateRect(s->parts[part], nullptr, FALSE);
        ::InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (s->spinner || !::IsWindowEnabled(window)) return 0;
        const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT thumb = BoxOf(s->parts[kThumb]);
        // Set before Press, whose first Step already uses it. With the thumb from 95 to 105 a
        // press at 60 pages up and one at 150 pages down; the direction then holds until release,
        // even once the thumb has passed the cursor.
        s->pageCode = (s->horizontal ? at.x < thumb.left : at.y < thumb.top) ? kPageUp : kPageDown;
        Press(*s, kBody, window, at);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && s->pressed == kBody) {
            ::SetTimer(window, kRepeatTimer, kRepeatMs, nullptr);
            Step(*s);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: Release(*s, window); return 0;
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterClasses(HINSTANCE module) {
    WNDCLASSEXW slider = {};
    slider.cbSize = sizeof(slider);
    // A global class can be created by name from other modules in the process, such as the program
    // that owns the dialog.
    slider.style = CS_GLOBALCLASS | CS_DBLCLKS;
    slider.lpfnWndProc = &SliderProc;
    slider.cbWndExtra = sizeof(SliderState*);
    slider.hInstance = module;
    slider.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    slider.lpszClassName = KLV_SLIDER_CLASS;
    gSliderAtom = ::RegisterClassExW(&slider);

    WNDCLASSEXW part = slider;
    part.style = CS_GLOBALCLASS | CS_DBLCLKS;  // made with the dialog's module, like the slider
    part.lpfnWndProc = &PartProc;
    part.cbWndExtra = 0;
    part.lpszClassName = kPartClass;
    gPartAtom = ::RegisterClassExW(&part);
}

void UnregisterClasses(HINSTANCE module) {
    // Windows does not drop a DLL's classes when it unloads, and a class left behind would point
    // at a window procedure that is gone. The tests for 0 skip a class that failed to register.
    if (gPartAtom != 0) ::UnregisterClassW(kPartClass, module);
    if (gSliderAtom != 0) ::UnregisterClassW(KLV_SLIDER_CLASS, module);
    gPartAtom = gSliderAtom = 0;
}

}  // namespace

BOOL WINAPI SliderSetRange(HWND slider, int low, int high) {
    SliderState* s = StateOf(slider);
    if (s == nullptr) return FALSE;
    // The ends may come in either order: 10 and 0 are stored as 0 and 10. A position outside the
    // new range is pulled in without a scroll message.
    s->low = low < high ? low : high;
    s->high = low < high ? high : low;
    s->position = klv::ClampPosition(s->position, s->low, s->high);
    Layout(*s);
    return TRUE;
}

BOOL WINAPI SliderSetPos(HWND slider, int position) {
    SliderState* s = StateOf(slider);
    if (s == nullptr) return FALSE;
    // Sends no scroll message, so a parent can call this from its own scroll handler without
    // setting off another.
    s->position = klv::ClampPosition(position, s->low, s->high);
    Layout(*s);
    return TRUE;
}

int WINAPI SliderGetPos(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr ? s->position : 0;
}

int WINAPI SliderGetLoPos(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr ? s->low : 0;
}

int WINAPI SliderGetHiPos(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr ? s->high : 0;
}

BOOL WINAPI SliderIsHorizontal(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr && s->horizontal ? TRUE : FALSE;
}

// A spinner is vertical: its arrows, half the window each, send WM_VSCROLL
// with codes 0 (up) and 1 (down).
BOOL WINAPI SliderSpinner(HWND slider) {
    SliderState* s = StateOf(slider);
    if (s == nullptr) return FALSE;
    // Nothing sets this back, so a spinner stays one. For a 13 by 23 window each arrow becomes 13
    // by 11, and Layout puts them at y 0 and 12, leaving one pixel between; it also hides the
    // thumb.
    s->spinner = true;
    s->horizontal = false;
    const RECT client = ClientOf(slider);
    const int half = client.bottom / 2;
    ::SetWindowPos(s->parts[kLowButton], nullptr, 0, 0, client.right, half, SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowPos(s->parts[kHighButton], nullptr, 0, 0, client.right, half, SWP_NOMOVE | SWP_NOZORDER);
    Layout(*s);
    return TRUE;
}

// The window belongs to the slider and is destroyed with it. A caller may resize it, but the next
// Layout sets its position again.
HWND WINAPI SliderGetLoButton(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr ? s->parts[kLowButton] : nullptr;
}

HWND WINAPI SliderGetHiButton(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr ? s->parts[kHighButton] : nullptr;
}

HWND WINAPI SliderGetThumbButton(HWND slider) {
    const SliderState* s = StateOf(slider);
    return s != nullptr ? s->parts[kThumb] : nullptr;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ::DisableThreadLibraryCalls(module);
        RegisterClasses(module);
        return gSliderAtom != 0 && gPartAtom != 0;
    }
    if (reason == DLL_PROCESS_DETACH) UnregisterClasses(module);
    return TRUE;
}
