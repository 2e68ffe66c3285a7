/*
 * Shows a skinned modal message box and returns the user's answer. Show keeps the texts and type
 * and runs the build's dialog template; OnInitDialog fits the box to its text, then Arrange sets
 * up buttons, frame and icon. A button click travels as a posted WM_CLOSE to OnClose, which ends
 * the dialog. ShowErrorBoxAsync runs the same box on a thread of its own, with copies of the texts
 * and a busy flag owned by the caller.
 */
#include "common/framework/win/MessageBox.h"

#include <process.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <new>

#include "common/base/win/UniqueHandle.h"
#include "common/framework/MessageBoxRules.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {

namespace {

// Control ids of the message box template (all builds).
constexpr int kHeaderId = 1022;
constexpr int kTextId = 1060;
constexpr int kPanelId = 1066;
constexpr int kIconId = 1070;

// Measuring and drawing share these flags, so the lines wrap at the same places in both.
constexpr UINT kTextFormat = DT_WORD_ELLIPSIS | DT_WORDBREAK;

// Gives the child's rectangle in the dialog's client coordinates, which Place expects. The
// rectangle is mapped as two points.
RECT ChildRect(HWND dialog, HWND child) {
    RECT rect = {};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Moves without repainting; the callers run while the dialog is being initialised.
void Place(HWND child, const RECT& rect) {
    ::MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

void SetButton(OwnerDrawButton& button, uint32_t caption) {
    const MessageBoxBitmapIds& ids = CurrentFrameworkBuild().messageBoxBitmaps;
    // The fourth of the five pictures repeats the normal one, because a build supplies only four
    // button bitmaps.
    button.SetBitmaps(
        {ids.buttonNormal, ids.buttonPressed, ids.buttonHover, ids.buttonNormal, ids.buttonDisabled});
    button.SetCaption(caption, nullptr);
    button.SizeToBitmap();
    button.Invalidate(nullptr, TRUE);
}

// Null means that the type asks for no icon, and Arrange then gives the icon's room to the text.
LPCWSTR IconFor(UINT type) {
    switch (type & kMbIconMask) {
    case MB_ICONERROR: return IDI_ERROR;
    case MB_ICONINFORMATION: return IDI_INFORMATION;
    case MB_ICONWARNING: return IDI_WARNING;
    case MB_ICONQUESTION: return IDI_QUESTION;
    default: return nullptr;
    }
}

}  // namespace

int MessageBox::Show(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    // Only the pointers are kept. That is enough because the dialog is modal and the caller's
    // strings stay alive until Show returns.
    text_ = text != nullptr ? text : L"";
    caption_ = caption != nullptr ? caption : L"";
    type_ = type;
    const FrameworkBuild& build = CurrentFrameworkBuild();
    const INT_PTR result = ::DialogBoxParamW(build.resources, MAKEINTRESOURCEW(build.messageBoxTemplate),
                                             owner, &DialogProcedure, reinterpret_cast<LPARAM>(this));
    // DialogBoxParamW gives 0 or -1 when the dialog cannot be shown, and the system's own box then
    // takes over. An answer therefore has to be positive to reach the caller from here.
    if (result > 0) return static_cast<int>(result);
    return ::MessageBoxW(owner, text, caption, type);
}

INT_PTR MessageBox::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    header_.Attach(dialog, kHeaderId);
    first_.Attach(dialog, IDOK);
    second_.Attach(dialog, IDCANCEL);
    label_.SetWindow(::GetDlgItem(dialog, kTextId));
    panel_ = ::GetDlgItem(dialog, kPanelId);
    icon_ = ::GetDlgItem(dialog, kIconId);
    const MessageBoxBitmapIds& bitmaps = CurrentFrameworkBuild().messageBoxBitmaps;
    // The header looks the same in all four states, so each setter gets the same three bitmaps.
    for (auto set : {&StretchButton::SetNormalParts, &StretchButton::SetPressedParts,
                     &StretchButton::SetHoverParts, &StretchButton::SetDisabledParts})
        (header_.*set)(bitmaps.headerLeft, bitmaps.headerRight, bitmaps.headerMiddle, 0);
    header_.SetCaptionText(caption_);
    // The drawn caption and text are also the controls' own texts, where
    // accessibility tools (and tests) read them; the dialog keeps no title.
    ::SetWindowTextW(header_.GetHandle(), caption_);
    ::SetWindowTextW(::GetDlgItem(dialog, kTextId), text_);
    header_.SizeToBitmap();

    // Fit the box to its text.
    const HWND labelWindow = label_.Window();
    const HDC dc = ::GetDC(labelWindow);
    if (dc == nullptr) return 1;
    RECT labelClient = {};
    ::GetClientRect(labelWindow, &labelClient);
    // DT_CALCRECT keeps the width of this rectangle and changes its height to what the wrapped
    // text needs.
    RECT measured = labelClient;
    if (::DrawTextW(dc, text_, -1, &measured, kTextFormat | DT_CALCRECT) == 0) {
        ::ReleaseDC(labelWindow, dc);
        return 1;
    }
    const int e = MessageTextAreaHeight(measured.bottom - measured.top);
    // The surplus height, negative when the text needs more room than the template gives. With a
    // label 100 high and e at 60, a is 40: the box loses 20 at the top and 20 at the bottom, while
    // the panel's lower edge and the buttons move up by 40.
    const int a = labelClient.bottom - e;

    RECT box = {};
    ::GetWindowRect(dialog, &box);
    box.top += a / 2;
    box.bottom -= a / 2;
    ::MoveWindow(dialog, box.left, box.top, box.right - box.left, box.bottom - box.top, FALSE);

    RECT label = ChildRect(dialog, labelWindow);
    // The label keeps its top edge, and the icon is placed from it below.
    label.bottom = label.top + e;
    Place(labelWindow, label);
    RECT panel = ChildRect(dialog, panel_);
    panel.bottom -= a;
    Place(panel_, panel);
    RECT icon = ChildRect(dialog, icon_);
    // Centres the icon beside the text: with the label's top at 20, e at 60 and an icon 32 high,
    // its top lands at 20 + 14 = 34.
    const int iconHeight = icon.bottom - icon.top;
    ::OffsetRect(&icon, 0, label.top + (e - iconHeight) / 2 - icon.top);
    Place(icon_, icon);
    for (OwnerDrawButton* button : {&first_, &second_}) {
        RECT r = ChildRect(dialog, button->GetHandle());
        ::OffsetRect(&r, 0, -a);
        Place(button->GetHandle(), r);
    }
    // Runs after the vertical fitting, because it reads the current child rectangles and changes
    // only horizontal positions and widths.
    Arrange();
    ::ReleaseDC(labelWindow, dc);
    return 1;
}

void MessageBox::Arrange() {
    const HWND dialog = GetHandle();
    const MessageBoxButtons buttons = ChooseMessageBoxButtons(type_, CurrentFrameworkBuild().captions);
    // A nonzero firstCaption_ replaces the caption that the type would give the first button.
    SetButton(first_, firstCaption_ != 0 ? firstCaption_ : buttons.firstCaption);
    if (buttons.secondButton) {
        SetButton(second_, buttons.secondCaption);
    } else {
        second_.Show(SW_HIDE);
        RECT box = {}, first = ChildRect(dialog, first_.GetHandle());
        ::GetWindowRect(dialog, &box);
        // The shift comes from the widths of the box and the button, so the button has to have its
        // bitmap size by now, which SetButton gave it.
        const int shift = SingleButtonShift(box.right - box.left, first.right - first.left);
        first_.MoveTo(first.left + shift, first.top);
    }
    frame_.Attach(dialog, header_.GetHandle());
    ::SendMessageW(label_.Window(), WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)),
                   FALSE);

    const LPCWSTR iconId = IconFor(type_);
    const HICON icon = iconId != nullptr ? ::LoadIconW(nullptr, iconId) : nullptr;
    if (icon != nullptr) {
        ::SendMessageW(icon_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        return;
    }
    // No icon: the text takes its room.
    RECT label = ChildRect(dialog, label_.Window());
    RECT iconRect = ChildRect(dialog, icon_);
    // The left edge moves by the icon's width while the right edge stays, so the label grows
    // wider; its height was already fitted and is kept.
    label.left -= iconRect.right - iconRect.left;
    Place(label_.Window(), label);
    ::ShowWindow(icon_, SW_HIDE);
}

INT_PTR MessageBox::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL) return 0;
    // The button's id rides in wParam, where OnClose picks it up as the answer. Other control ids
    // are left unhandled.
    PostMessage(WM_CLOSE, static_cast<WPARAM>(id));
    return 1;
}

INT_PTR MessageBox::OnClose(WPARAM wParam) {
    ::EndDialog(GetHandle(), MessageBoxCloseResult(type_, static_cast<int32_t>(wParam)));
    return 0;
}

INT_PTR MessageBox::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

// The buttons, header and text are drawn here; any other id is offered to the frame, whose result
// tells whether it was one of its lines.
INT_PTR MessageBox::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDOK: first_.DrawItem(item, false); return 1;
    case IDCANCEL: second_.DrawItem(item, false); return 1;
    case kHeaderId: header_.DrawItem(item, false); return 1;
    case kTextId: DrawText(item); return 1;
    default: return frame_.DrawItem(controlId, item);
    }
}

void MessageBox::DrawText(const DRAWITEMSTRUCT* item) const {
    // Focus and selection changes alone need no drawing, since the text looks the same in every
    // state.
    if (item == nullptr || (item->itemAction & ODA_DRAWENTIRE) == 0) return;
    RECT rect = item->rcItem;
    ::DrawTextW(item->hDC, text_, -1, &rect, kTextFormat);
}

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    MessageBox box;
    return box.Show(owner, text, caption, type);
}

namespace {

// What the error box thread needs, copied from the caller.
struct ErrorBoxRequest {
    // Used only as the owner of the box.
    HWND owner;
    std::wstring text;
    std::wstring caption;
    // The caller's flag, not a copy; it has to stay valid until the thread has stored 0 in it.
    int* busy;
};

unsigned __stdcall ErrorBoxThread(void* parameter) {
    // The thread owns the request from here and frees it when it ends.
    std::unique_ptr<ErrorBoxRequest> request(static_cast<ErrorBoxRequest*>(parameter));
    std::atomic_ref<int> busy(*request->busy);
    // The flag reads 1 while the box is open and returns to 0 once the user has closed it.
    busy.store(1);
    ShowMessageBox(request->owner, request->text.c_str(), request->caption.c_str(), MB_ICONERROR);
    busy.store(0);
    return 0;
}

}  // namespace

void ShowErrorBoxAsync(HWND owner, const wchar_t* text, const wchar_t* caption, int* busy) {
    // A null flag shows nothing, and neither does a call made while the flag is nonzero.
    if (busy == nullptr || std::atomic_ref<int>(*busy).load() != 0) return;
    std::unique_ptr<ErrorBoxRequest> request(new (std::nothrow) ErrorBoxRequest{owner, {}, {}, busy});
    if (!request) return;
    // Copies made here fail as the allocation above would: nothing is shown.
    try {
        request->text = text != nullptr ? text : L"";
        request->caption = caption != nullptr ? caption : L"";
    } catch (const std::bad_alloc&) {
        return;
    }
    // The box's thread runs on by itself; its handle is not kept.
    const UniqueHandle thread(
        reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &ErrorBoxThread, request.get(), 0, nullptr)));
    // _beginthreadex returns 0 on failure; the request is then still owned here and is freed on
    // return.
    if (!thread) return;
    // The running thread owns the request now, so this side gives it up without deleting it.
    request.release();
}

}  // namespace klv
