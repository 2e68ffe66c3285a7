/*
 * Finds the panel's windows by class or control id and works them with window messages, keeping no
 * state between calls. The view page has to be open before its controls can be found: a tray click
 * asks for the sheet, then the top-level windows are polled until the page turns up.
 */
#include "harness/e2e/PanelWindows.h"

#include "common/protocol/JobArrivalProtocol.h"

namespace klv::e2e {
namespace {

constexpr UINT kTrayNotify = WM_APP + 2;  // the tray icon's message: lParam the mouse message
constexpr DWORD kSheetOpensMs = 15000;
constexpr DWORD kSheetPollMs = 200;
constexpr DWORD kTextAnswerMs = 20000;
constexpr int kTextChars = 64;

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK VisitChild(HWND child, LPARAM data) {
    auto* s = reinterpret_cast<ChildSearch*>(data);
    if (GetDlgCtrlID(child) != s->id) return TRUE;
    s->found = child;
    // FALSE stops the enumeration, so the first match is kept.
    return FALSE;
}

// The main view page: the parent of the view-mode list in a top-level window.
BOOL CALLBACK VisitTopForViewPage(HWND top, LPARAM data) {
    const HWND list = FindChildWithId(top, kViewModeList);
    if (list == nullptr) return TRUE;
    *reinterpret_cast<HWND*>(data) = GetParent(list);
    return FALSE;
}

}  // namespace

HWND FindChildWithId(HWND top, int id) {
    ChildSearch search{id, nullptr};
    EnumChildWindows(top, VisitChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindViewPage() {
    HWND page = nullptr;
    EnumWindows(VisitTopForViewPage, reinterpret_cast<LPARAM>(&page));
    return page;
}

HWND OpenMainView(std::string& error) {
    const HWND panel = FindWindowW(reinterpret_cast<const wchar_t*>(protocol::kPanelWindowClass), nullptr);
    if (panel == nullptr) {
        error = "the control panel's window is not there";
        return nullptr;
    }
    // Posted rather than sent, so the wait below starts without the panel having handled the
    // click.
    PostMessageW(panel, kTrayNotify, 0, WM_LBUTTONDOWN);
    HWND page = nullptr;
    // The unsigned difference holds across a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    const DWORD start = GetTickCount();
    while ((page = FindViewPage()) == nullptr && GetTickCount() - start < kSheetOpensMs) Sleep(kSheetPollMs);
    if (page == nullptr) error = "the tray click opened no sheet with the main view";
    return page;
}

std::wstring WindowText(HWND window) {
    // Zeroed first, so a timeout yields an empty string; longer texts are cut to 63 characters and
    // the terminator.
    wchar_t text[kTextChars] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, kTextChars, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                        kTextAnswerMs, nullptr);
    return text;
}

void ChooseViewMode(HWND page, int item) {
    const HWND list = GetDlgItem(page, kViewModeList);
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the page is told here.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kViewModeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Click(HWND window, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
}

void ClickMiddle(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so halving right and bottom gives the middle: 301 by 200
    // is clicked at 150, 100.
    Click(window, client.right / 2, client.bottom / 2);
}

}  // namespace klv::e2e
