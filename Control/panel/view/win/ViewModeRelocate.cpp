/*
 * Moves the selected job's image about the field by one working displacement, relocation_, which
 * dragging, typing and stepping all end up changing. A finished drag, a typed number and the head
 * position share one path: ShowPoint writes a position into the two fields and ParseField reads it
 * back, limited, into relocation_. Store alone copies it to the job and its info file; until then
 * Refresh may replace it with the job's stored value. Anchor has to run first because it finds the
 * controls, then Activate hooks the preview's mouse and Deactivate unhooks it.
 */
#include "Control/panel/view/win/ViewModeRelocate.h"

#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/TypedLength.h"
#include "Control/panel/view/ViewRules.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/Registry.h"
#include "common/framework/win/SharedBrushes.h"

namespace klv {
namespace {

constexpr int kRelocateIndex = 3;
constexpr uint32_t kStrToPointer = 2341;
constexpr uint32_t kStrToPointerTip = 2342;
constexpr int kRelocateTextChars = 64;
constexpr int kRelocateAnchorRight = 3;
constexpr int kRelocateAnchorTop = 0;
constexpr int kRelocateAnchorBottom = 1;
constexpr int kHandleSquare = 10;  // pixels
constexpr COLORREF kRelocateBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kRelocateLight = RGB(0xE2, 0xE2, 0xE2);
constexpr int kProgramCursor = 130;
constexpr wchar_t kRelocateKey[] = L"Software\\KLV\\NRQ";
constexpr wchar_t kReferenceValue[] = L"XYREGISTER";
constexpr int kFieldIds[] = {IDC_VIEW_RELOCATE_X, IDC_VIEW_RELOCATE_Y};
constexpr int kRelocateLabelIds[] = {IDC_VIEW_RELOCATE_X_LABEL, IDC_VIEW_RELOCATE_Y_LABEL};
constexpr int kRelocateSpinIds[] = {IDC_VIEW_RELOCATE_X_SPIN, IDC_VIEW_RELOCATE_Y_SPIN};
constexpr const wchar_t* kRelocateLabelTexts[] = {L"x:", L"y:"};

std::wstring RelocateString(uint32_t id) {
    // Zeroed first, so a load that writes nothing gives an empty caption.
    wchar_t text[kRelocateTextChars * 2] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kRelocateTextChars * 2);
    return text;
}

std::u16string FieldText(HWND field) {
    // Text beyond 63 characters is cut, the last place being the terminator. The cast below relies
    // on wchar_t having 16 bits, as it does on Windows.
    wchar_t text[kRelocateTextChars] = {};
    ::GetWindowTextW(field, text, kRelocateTextChars);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

int32_t OnAxis(const ViewPoint& p, int axis) { return axis == 0 ? p.x : p.y; }
// The reference lets callers assign one coordinate, as in OnAxis(relocation_, axis) = value. An
// axis other than 0 means y.
int32_t& OnAxis(ViewPoint& p, int axis) { return axis == 0 ? p.x : p.y; }

}  // namespace

ViewModeRelocate::ViewModeRelocate(ViewModeHost& host) : ViewMode(kRelocateIndex), host_(host) {}

// Does nothing unless a drag is running. The host must still exist here, since ending a drag asks
// it for the preview window.
ViewModeRelocate::~ViewModeRelocate() { EndDrag(false); }

void ViewModeRelocate::Anchor(HWND page, const RECT& sheetRect) {
    Attach(page);
    const HFONT systemFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    // Counts the slots really used. Label, field and spinner on two axes take six at most and the
    // button the seventh, which is kAnchored; adding a control means raising that constant. A
    // missing control takes no slot, and Layout passes over anchors without a window.
    int anchored = 0;
    for (int axis = 0; axis < kAxes; ++axis) {
        labels_[axis] = ::GetDlgItem(page, kRelocateLabelIds[axis]);
        fields_[axis] = ::GetDlgItem(page, kFieldIds[axis]);
        ::SetWindowTextW(labels_[axis], kRelocateLabelTexts[axis]);
        // The spinner right of its field, as tall as it.
        RECT r = {};
        ::GetWindowRect(fields_[axis], &r);
        ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        // The width is the field's height: a field ending at x 200 and 20 pixels high gets a
        // spinner from 202 to 222.
        const RECT place = {r.right + 2, r.top - 4, r.right + 2 + (r.bottom - r.top), r.bottom + 4};
        spinners_[axis].Create(page, kRelocateSpinIds[axis], place);
        for (HWND control : {labels_[axis], fields_[axis], spinners_[axis].Window()}) {
            if (control == nullptr) continue;
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(systemFont), FALSE);
            anchors_[anchored].SetWindow(control);
            anchors_[anchored].Set(sheetRect, kRelocateAnchorRight, kRelocateAnchorTop);
            ++anchored;
        }
    }
    toPointer_.Attach(page, IDC_VIEW_MODE_BUTTON);
    toPointer_.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    toPointer_.SizeToBitmap();
    anchors_[anchored].SetWindow(toPointer_.GetHandle());
    anchors_[anchored].Set(sheetRect, kRelocateAnchorRight, kRelocateAnchorBottom);
}

void ViewModeRelocate::Layout(HWND sheet, const RECT& rect) {
    for (const ControlAnchor& anchor : anchors_) {
        // The shared button follows the mode that shows it.
        if (anchor.Window() == nullptr || (anchor.Window() == toPointer_.GetHandle() && !current_)) continue;
        anchor.Reposition(sheet, rect);
    }
}

// Null stands both for no queue and for an empty one, so callers need a single test.
PrintJob* ViewModeRelocate::SelectedJob() const {
    JobQueue* queue = host_.Queue();
    return queue != nullptr && !queue->IsEmpty() ? queue->GetSelectedJob() : nullptr;
}

// Worked out afresh at each call, so a newly selected job or a changed machine field counts at
// once. Without a job only the machine's own field size is filled in.
ViewPoint ViewModeRelocate::Maximum() const {
    const ViewMachineFacts facts = host_.Machine().Facts();
    FieldFacts f;
    f.engravingWidth = facts.fieldWidth;
    f.engravingHeight = facts.fieldHeight;
    if (const PrintJob* job = SelectedJob()) {
        f.hasJob = true;
        f.jobFieldWidth = job->GetMachineFieldWidth();
        f.jobFieldHeight = job->GetMachineFieldHeight();
        f.rotary = job->GetFixture() == kFixtureRotary;
    }
    return RelocationMaximum(f);
}

// The box where the job lies without any displacement. Callers add relocation_ themselves; adding
// it here would count it twice.
ViewRect ViewModeRelocate::JobBox() const {
    const ViewPoint maximum = Maximum();
    const ViewRect whole{0, 0, maximum.x, maximum.y};
    const PrintJob* job = SelectedJob();
    if (job == nullptr) return whole;
    const JobRect r = job->GetOptimalZoomRect();
    // A page not drawn yet has no measured extents: the whole field stands in.
    if (r.right <= r.left || r.bottom <= r.top) return whole;
    return {r.left, r.top, r.right, r.bottom};
}

// Adds the working displacement before converting to pixels, so the box follows steps that are not
// stored yet. During a drag relocation_ stays as it was, and the result is the place where the
// drag began. Returns false and leaves box alone while the preview has no plot.
bool ViewModeRelocate::ScreenBox(ViewRect& box) const {
    PlotView plot;
    if (!host_.Preview().Plot(plot)) return false;
    const ViewRect b = JobBox();
    const ViewPoint topLeft = plot.ToWindow({b.left + relocation_.x, b.top + relocation_.y});
    const ViewPoint bottomRight = plot.ToWindow({b.right + relocation_.x, b.bottom + relocation_.y});
    box = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

void ViewModeRelocate::ShowPoint(ViewPoint point) {
    const bool metric = IsMetric();
    for (int axis = 0; axis < kAxes; ++axis) {
        const std::u16string text = FieldLengthText(OnAxis(point, axis), metric);
        // Setting the same text again would repaint the field and send the caret back to its
        // start.
        if (FieldText(fields_[axis]) != text)
            ::SetWindowTextW(fields_[axis], reinterpret_cast<const wchar_t*>(text.c_str()));
    }
}

void ViewModeRelocate::ShowReference() { ShowPoint(ReferencePoint(JobBox(), handle_, relocation_)); }

// Turns the position in one field into a displacement. Text that cannot be read leaves relocation_
// as it was, and the ShowReference call that follows in the callers puts the old position back in
// the field.
void ViewModeRelocate::ParseField(Axis axis) {
    const ViewPoint maximum = Maximum();
    int32_t value = 0;
    if (!ReadFieldLength(FieldText(fields_[axis]), IsMetric(), OnAxis(maximum, axis), value)) return;
    const ViewRect box = JobBox();
    // Taken at zero displacement, because the result replaces relocation_ and is not added to it.
    const ViewPoint reference = ReferencePoint(box, handle_, {0, 0});
    const int32_t low = axis == kAxisX ? box.left : box.top;
    const int32_t high = axis == kAxisX ? box.right : box.bottom;
    OnAxis(relocation_, axis) =
        RelocationFor(value, OnAxis(reference, axis), low, high, OnAxis(maximum, axis));
}

// Makes the working displacement the job's own. An unchanged value returns early, which spares
// writing the info file and dropping the thumbnail.
void ViewModeRelocate::Store() {
    PrintJob* job = SelectedJob();
    JobQueue* queue = host_.Queue();
    if (job == nullptr || queue == nullptr) return;
    const JobPoint stored = job->GetRelocation();
    if (stored.x == relocation_.x && stored.y == relocation_.y) return;
    // Set before saving: SaveRelocation receives only the file name, not the displacement.
    job->SetRelocation({relocation_.x, relocation_.y});
    job->SaveRelocation(queue->GetInfoFileName(queue->GetSelectedIndex()));
    // The thumbnail shows the job where it was.
    host_.Preview().DiscardThumbnail();
}

// Sends the head position through the fields, so it is read and limited just like a typed one. The
// closing ShowReference shows what was accepted, which may differ from the head position at the
// field's edge.
void ViewModeRelocate::ToPointer() {
    const ViewHeadPosition head = host_.Machine().Facts().head;
    ShowPoint({head.x, head.y});
    ParseField(kAxisX);
    ParseField(kAxisY);
    Store();
    ShowReference();
    ::InvalidateRect(host_.Preview().Window(), nullptr, FALSE);
}

// Labels, fields and spinners are locked only while the queue runs, and no queue counts as not
// running. The button also needs a connected machine, for its position, and this mode to be
// current, since other modes use the same button.
void ViewModeRelocate::EnableControls() {
    JobQueue* queue = host_.Queue();
    const bool running = queue != nullptr && queue->GetMode() == kViewQueueRunning;
    for (int axis = 0; axis < kAxes; ++axis)
        for (HWND control : {labels_[axis], fields_[axis], spinners_[axis].Window()})
            if (control != nullptr) ::EnableWindow(control, running ? FALSE : TRUE);
    const bool pointer = current_ && !running && host_.Machine().Facts().connected;
    if (toPointer_.GetHandle() != nullptr) {
        // A disabled window gets no mouse messages, so the hover picture could otherwise stay on.
        if (!pointer) toPointer_.ClearHover();
        ::EnableWindow(toPointer_.GetHandle(), pointer ? TRUE : FALSE);
    }
}

// Brings relocation_ back to the job's stored value, which also drops spinner steps that Enter has
// not stored. It follows the selection while another mode is current, but then leaves the controls
// alone.
void ViewModeRelocate::Refresh() {
    // Not under the operator's hands: a drag, or a field being typed in.
    const HWND focus = ::GetFocus();
    const bool typing = focus != nullptr && (focus == fields_[kAxisX] || focus == fields_[kAxisY]);
    if (!dragging_ && !typing) {
        const PrintJob* job = SelectedJob();
        const JobPoint stored = job != nullptr ? job->GetRelocation() : JobPoint{0, 0};
        relocation_ = {stored.x, stored.y};
        if (current_) ShowReference();
    }
    if (current_) EnableControls();
}

void ViewModeRelocate::Update(const ViewHeadPosition&, bool) {
    // The control panel's error box takes the operator: no drag goes on under it.
    if (dragging_ && host_.Machine().Facts().errorBox) EndDrag(false);
}

// Sets current_ first, because Refresh and EnableControls touch the shared button and the fields
// only for the current mode.
void ViewModeRelocate::Activate() {
    current_ = true;
    mouse_.Install(host_.Preview().Window(), &ViewModeRelocate::OnPreviewMessage, this);
    // The starting handle comes from a machine-wide registry value. It is taken only as a DWORD
    // below kHandles, so 8 is accepted and 9 ignored; a missing or unusable value leaves handle_
    // at its last choice.
    DWORD value = 0, type = 0, bytes = 0;
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, kRelocateKey, kReferenceValue, &value, sizeof value, &type,
                          &bytes) &&
        type == REG_DWORD && value < static_cast<DWORD>(kHandles))
        handle_ = static_cast<int>(value);
    for (int axis = 0; axis < kAxes; ++axis)
        for (HWND control : {labels_[axis], fields_[axis], spinners_[axis].Window()})
            if (control != nullptr) ::ShowWindow(control, SW_SHOW);
    if (const HWND button = toPointer_.GetHandle()) {
        const std::wstring caption = RelocateString(kStrToPointer);
        toPointer_.SetCaptionText(caption.c_str());
        ::SetWindowTextW(button, caption.c_str());
        toPointer_.SetToolTip(RelocateString(kStrToPointerTip).c_str());
        ::ShowWindow(button, SW_SHOW);
        ::InvalidateRect(button, nullptr, FALSE);
    }
    Refresh();
    // Refresh leaves the fields alone while one of them has the focus, so they are written here in
    // any case.
    ShowReference();
    ::InvalidateRect(host_.Preview().Window(), nullptr, FALSE);
}

// The drag ends first, while the preview's hook is still in place. The button is disabled as well
// as hidden, so it works again only once a mode enables it.
void ViewModeRelocate::Deactivate() {
    EndDrag(false);
    current_ = false;
    for (int axis = 0; axis < kAxes; ++axis)
        for (HWND control : {labels_[axis], fields_[axis], spinners_[axis].Window()})
            if (control != nullptr) ::ShowWindow(control, SW_HIDE);
    if (const HWND button = toPointer_.GetHandle()) {
        ::ShowWindow(button, SW_HIDE);
        ::EnableWindow(button, FALSE);
    }
    mouse_.Remove();
    ::InvalidateRect(host_.Preview().Window(), nullptr, FALSE);
}

INT_PTR ViewModeRelocate::OnCommand(WPARAM command, HWND) {
    const int id = LOWORD(command);
    const UINT code = HIWORD(command);
    if (id == IDC_VIEW_MODE_BUTTON) {
        if (code == BN_CLICKED) ToPointer();
        return 1;
    }
    const Axis axis = id == IDC_VIEW_RELOCATE_X ? kAxisX : kAxisY;
    // Returning 0 leaves the command to the page; the axis chosen above means something only for
    // the two field ids.
    if (id != IDC_VIEW_RELOCATE_X && id != IDC_VIEW_RELOCATE_Y) return 0;
    switch (code) {
    // While a field has the focus the arrow keys belong to its text, so they must not move the
    // head.
    case EN_SETFOCUS: host_.SetKeyJogAllowed(false); break;
    // Leaving a field applies its number to relocation_ and redisplays it as limited, but does not
    // store it. The job keeps its old place until Enter, a drag or the button stores a new one.
    case EN_KILLFOCUS:
        ParseField(axis);
        ShowReference();
        host_.SetKeyJogAllowed(true);
        break;
    case EN_MAXTEXT:  // Enter in the one-line field
        ParseField(kAxisX);
        ParseField(kAxisY);
        Store();
        ShowReference();
        ::InvalidateRect(host_.Preview().Window(), nullptr, FALSE);
        break;
    default: break;
    }
    return 1;
}

void ViewModeRelocate::OnVScroll(WPARAM code, HWND scrollBar) {
    const int id = ::GetDlgCtrlID(scrollBar);
    if (id != IDC_VIEW_RELOCATE_X_SPIN && id != IDC_VIEW_RELOCATE_Y_SPIN) return;
    const int axis = id == IDC_VIEW_RELOCATE_X_SPIN ? kAxisX : kAxisY;
    // One page unit for each step: 120 becomes 121 or 119 before the limit is applied. Other
    // scroll codes give 0 and are ignored.
    const int step = LOWORD(code) == kStepUp ? 1 : LOWORD(code) == kStepDown ? -1 : 0;
    if (step == 0) return;
    const ViewRect box = JobBox();
    const int32_t low = axis == kAxisX ? box.left : box.top;
    const int32_t high = axis == kAxisX ? box.right : box.bottom;
    OnAxis(relocation_, axis) =
        LimitRelocation(OnAxis(relocation_, axis) + step, low, high, OnAxis(Maximum(), axis));
    ShowReference();  // shown only: Enter stores it
    ::InvalidateRect(host_.Preview().Window(), nullptr, FALSE);
}

// Null for a control that is not one of the two labels tells the page to choose the colours
// itself.
HBRUSH ViewModeRelocate::OnCtlColorStatic(HDC dc, HWND control) {
    if (control != labels_[kAxisX] && control != labels_[kAxisY]) return nullptr;
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, kRelocateLight);
    return GetLightBrush();
}

// A plain callback has no object, so mode carries the pointer that Activate gave to Install.
bool ViewModeRelocate::OnPreviewMessage(void* mode, HWND window, UINT message, WPARAM, LPARAM lParam,
                                        LRESULT& result) {
    return static_cast<ViewModeRelocate*>(mode)->OnMouse(window, message, lParam, result);
}

// True means the message is dealt with and result is its answer; false passes it on, which keeps
// the preview's own zooming alive.
bool ViewModeRelocate::OnMouse(HWND window, UINT message, LPARAM lParam, LRESULT& result) {
    // The casts to short keep the sign: with the mouse captured, a point 5 pixels left of the
    // window arrives as 0xFFFB and must become -5. The value means nothing for WM_SETCURSOR and
    // WM_CAPTURECHANGED, which do not use it.
    const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_SETCURSOR: {
        if (dragging_) {
            result = TRUE;
            return true;
        }
        // WM_SETCURSOR carries a hit-test code and not a position, so the cursor is asked for its
        // place.
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(window, &cursor);
        ViewRect box;
        if (!ScreenBox(box)) return false;
        const BoxZone zone = ZoneAt(box, HandlesAround(box), {cursor.x, cursor.y});
        HCURSOR shape = nullptr;
        if (zone == BoxZone::kHandle) shape = ::LoadCursorW(nullptr, IDC_ARROW);
        if (zone == BoxZone::kBand) shape = ::LoadCursorW(nullptr, IDC_HAND);
        if (zone == BoxZone::kOther)
            shape = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramCursor));
        if (shape == nullptr) return false;
        ::SetCursor(shape);
        result = TRUE;
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {  // a press soon after the last one is still a press
        ViewRect box;
        if (dragging_ || SelectedJob() == nullptr || !ScreenBox(box)) return false;
        const Handles handles = HandlesAround(box);
        // Handles are tested before the band. A press on one makes it the reference point and
        // starts a drag as well; a press on the band drags with the reference as it was.
        const int hit = HitHandle(handles, {at.x, at.y});
        if (hit != kNoHandle) {
            handle_ = hit;
            ShowReference();
            ::InvalidateRect(window, nullptr, FALSE);
        } else if (ZoneAt(box, handles, {at.x, at.y}) != BoxZone::kBand) {
            return false;  // the preview zooms
        }
        StartDrag(at);
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        if (!dragging_) return false;
        dragNow_ = at;
        // Stays set once the mouse has moved, even if it comes back to the start. A plain click
        // therefore stores nothing.
        if (at.x != dragStart_.x || at.y != dragStart_.y) moved_ = true;
        if (moved_) {
            PlotView plot;
            if (host_.Preview().Plot(plot)) {
                // Measured from the start of the drag each time, not from the last move, so
                // rounding from pixels to units does not add up. Only the fields change;
                // relocation_ waits for EndDrag.
                const ViewPoint shift = plot.PixelsToUnits({at.x - dragStart_.x, at.y - dragStart_.y});
                const ViewPoint reference = ReferencePoint(JobBox(), handle_, relocation_);
                ShowPoint({reference.x + shift.x, reference.y + shift.y});
            }
        }
        ::InvalidateRect(window, nullptr, FALSE);
        result = 0;
        return true;
    case WM_LBUTTONUP:
        if (!dragging_) return false;
        EndDrag(true);
        result = 0;
        return true;
    case WM_CAPTURECHANGED:
        // Something else took the mouse (a box, another window): the drag
        // ends where it stands, unapplied.
        if (dragging_ && reinterpret_cast<HWND>(lParam) != window) EndDrag(false);
        return false;
    default: return false;
    }
}

void ViewModeRelocate::StartDrag(POINT cursor) {
    const HWND preview = host_.Preview().Window();
    PlotView plot;
    if (preview == nullptr || !host_.Preview().Plot(plot)) return;
    dragging_ = true;
    moved_ = false;
    dragStart_ = dragNow_ = cursor;
    ::SetCapture(preview);
    // The plot area is in the preview's pixels, while ClipCursor takes screen coordinates.
    RECT confine = {plot.plot.left, plot.plot.top, plot.plot.right, plot.plot.bottom};
    ::MapWindowPoints(preview, nullptr, reinterpret_cast<POINT*>(&confine), 2);
    ::ClipCursor(&confine);
}

// When applied, the fields still hold what the last move wrote, so the image lands on the position
// shown, after limiting. When not, relocation_ was never touched and ShowReference puts the
// starting position back.
void ViewModeRelocate::EndDrag(bool apply) {
    if (!dragging_) return;
    dragging_ = false;  // first: releasing the capture reports back here
    ::ClipCursor(nullptr);
    const HWND preview = host_.Preview().Window();
    if (preview != nullptr && ::GetCapture() == preview) ::ReleaseCapture();
    if (apply && moved_) {
        ParseField(kAxisX);
        ParseField(kAxisY);
        Store();
    }
    moved_ = false;
    ShowReference();
    if (preview != nullptr) ::InvalidateRect(preview, nullptr, FALSE);
}

void ViewModeRelocate::DrawHandles(HDC dc) const {
    ViewRect box;
    if (SelectedJob() == nullptr || !ScreenBox(box)) return;
    const Handles handles = HandlesAround(box);
    const HBRUSH blue = ::CreateSolidBrush(kRelocateBlue);
    // The reference handle last: on a small box the squares overlap.
    for (int n = 0; n <= kHandles; ++n) {
        // The extra last turn draws the reference handle: with handle_ 4 the order is 0 to 3, 5 to
        // 8, then 4. If the blue brush could not be made, that square is white like the others.
        const int i = n < kHandles ? n : handle_;
        if (n < kHandles && i == handle_) continue;
        // A handle at x 100 gets a square from 95 up to, not including, 105.
        const RECT square = {handles.at[i].x - kHandleSquare / 2, handles.at[i].y - kHandleSquare / 2,
                             handles.at[i].x + kHandleSquare / 2, handles.at[i].y + kHandleSquare / 2};
        ::FillRect(
            dc, &square,
            i == handle_ && blue != nullptr ? blue : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::FrameRect(dc, &square, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    if (blue != nullptr) ::DeleteObject(blue);
}

// Builds the preview off screen and copies it in one step, so the inverted picture and the handles
// do not flicker during a drag. Returning 0 leaves other controls to the page.
INT_PTR ViewModeRelocate::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (item == nullptr) return 0;
    if (controlId == IDC_VIEW_MODE_BUTTON) {
        toPointer_.DrawItem(item, false);
        return 1;
    }
    if (controlId == IDC_VIEW_RELOCATE_X_SPIN || controlId == IDC_VIEW_RELOCATE_Y_SPIN) {
        spinners_[controlId == IDC_VIEW_RELOCATE_X_SPIN ? kAxisX : kAxisY].DrawItem(item);
        return 1;
    }
    if (controlId != IDC_VIEW_PREVIEW) return 0;
    const RECT r = item->rcItem;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const HDC memory = ::CreateCompatibleDC(item->hDC);
    const HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(item->hDC, width, height) : nullptr;
    // Without a bitmap the preview is painted straight to the control, with neither handles nor
    // moved picture.
    if (bitmap == nullptr) {
        if (memory != nullptr) ::DeleteDC(memory);
        host_.Preview().Paint(item);
        return 1;
    }
    // Kept to be selected back at the end: a bitmap cannot be deleted while a DC still holds it.
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    DRAWITEMSTRUCT offscreen = *item;
    offscreen.hDC = memory;
    // The bitmap covers the control alone, so drawing starts at 0, 0; the last copy adds the
    // control's own corner again.
    offscreen.rcItem = {0, 0, width, height};
    host_.Preview().Paint(&offscreen);
    PlotView plot;
    ViewRect box;
    // ScreenBox still gives the starting place here. With the box's left at 40, the press at x 100
    // and the cursor at 130, the copy goes to 70, and the clip region keeps it inside the plot.
    if (dragging_ && moved_ && host_.Preview().Plot(plot) && ScreenBox(box)) {
        // The box's picture again at the cursor's displacement, inverted.
        const HRGN clip = ::CreateRectRgn(plot.plot.left, plot.plot.top, plot.plot.right, plot.plot.bottom);
        ::SelectClipRgn(memory, clip);
        ::BitBlt(memory, box.left + dragNow_.x - dragStart_.x, box.top + dragNow_.y - dragStart_.y,
                 box.Width(), box.Height(), memory, box.left, box.top, SRCINVERT);
        ::SelectClipRgn(memory, nullptr);
        if (clip != nullptr) ::DeleteObject(clip);
    }
    // Drawn after the clip is lifted, so squares on the plot's edge come out whole and lie over
    // the moved picture.
    DrawHandles(memory);
    ::BitBlt(item->hDC, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return 1;
}

}  // namespace klv
