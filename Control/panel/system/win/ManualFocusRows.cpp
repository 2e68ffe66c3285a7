/*
 * Moves the manual focus position between the shared state and two edit boxes. The state holds
 * whole mils, and conversion to and from text in the current unit happens at the edits. Leaving an
 * edit or using a spinner only rewrites the text; Apply alone stores a position. Enable switches
 * the whole group and refills the edits when they come back into use.
 */
#include "Control/panel/system/win/ManualFocusRows.h"

#include "Control/panel/settings/Units.h"
#include "Control/panel/system/FamilySystemRules.h"
#include "Control/panel/system/win/DialogParts.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr int kFocusEditChars = 32;
constexpr int kFocusRowsControls[] = {IDC_FS_FOCUS_GROUP,   IDC_FS_FOCUS_TEXT,  IDC_FS_FOCUS_X_LABEL,
                                      IDC_FS_FOCUS_Y_LABEL, IDC_FS_FOCUS_X,     IDC_FS_FOCUS_Y,
                                      IDC_FS_FOCUS_X_SPIN,  IDC_FS_FOCUS_Y_SPIN};

std::u16string EditText(HWND page, int id) {
    // The capacity includes the terminator, so at most 31 characters of an edit are read.
    const std::wstring text = ChildText(page, id, kFocusEditChars);
    return std::u16string(text.begin(), text.end());
}

void ShowIfDifferent(HWND page, int id, const std::u16string& text) {
    const std::u16string shown = EditText(page, id);
    // Rewriting equal text would reset the caret and raise a needless change notification. The
    // cast works because wchar_t has 16 bits on Windows, as char16_t does.
    if (shown != text) ::SetDlgItemTextW(page, id, reinterpret_cast<const wchar_t*>(text.c_str()));
}

}  // namespace

void ManualFocusRows::Init(HWND page, const SheetContext& context) {
    page_ = page;
    state_ = context.state;
    const HFONT system = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    const struct {
        int id;
        const wchar_t* text;
        uint32_t stringId;
        bool group;
    } captions[] = {{IDC_FS_FOCUS_GROUP, nullptr, 2202, true},
                    {IDC_FS_FOCUS_TEXT, nullptr, 2203, false},
                    {IDC_FS_FOCUS_X_LABEL, L"X:", 0, false},
                    {IDC_FS_FOCUS_Y_LABEL, L"Y:", 0, false}};
    for (const auto& c : captions)
        if (const HWND control = Item(c.id)) {
            ::SetWindowTextW(control, c.text != nullptr ? c.text : PanelText(c.stringId).c_str());
            const HFONT font = c.group ? system : context.sheetFont;
            if (font != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    if (state_ != nullptr) Show(state_->focusX.load(), state_->focusY.load());
}

// Loaded anew on each call, so a changed field size takes effect at the next read or spin. Without
// a state the limit is 0.
int32_t ManualFocusRows::LimitX() const { return state_ != nullptr ? state_->fieldWidthMils.load() : 0; }
int32_t ManualFocusRows::LimitY() const { return state_ != nullptr ? state_->fieldHeightMils.load() : 0; }

int32_t ManualFocusRows::ReadX() const {
    return ReadFocusPosition(EditText(page_, IDC_FS_FOCUS_X), IsMetric(), LimitX(),
                             state_ != nullptr ? state_->focusX.load() : 0);
}

int32_t ManualFocusRows::ReadY() const {
    return ReadFocusPosition(EditText(page_, IDC_FS_FOCUS_Y), IsMetric(), LimitY(),
                             state_ != nullptr ? state_->focusY.load() : 0);
}

void ManualFocusRows::ReadBoth(int32_t& x, int32_t& y) const {
    x = ReadX();
    y = ReadY();
}

void ManualFocusRows::Show(int32_t xMils, int32_t yMils) const {
    // The X edit answers for both, which holds as long as the two are enabled and disabled
    // together, as Enable does.
    const bool enabled = ::IsWindowEnabled(Item(IDC_FS_FOCUS_X)) != FALSE;
    ShowIfDifferent(page_, IDC_FS_FOCUS_X, FocusPositionText(xMils, IsMetric(), enabled));
    ShowIfDifferent(page_, IDC_FS_FOCUS_Y, FocusPositionText(yMils, IsMetric(), enabled));
}

bool ManualFocusRows::OnEditLeft(int id) const {
    if (id == IDC_FS_FOCUS_X) {
        // Both edits are read before either is rewritten, so leaving one also tidies the text of
        // the other.
        Show(ReadX(), ReadY());
        return true;
    }
    if (id == IDC_FS_FOCUS_Y) {
        Show(ReadX(), ReadY());
        return true;
    }
    return false;
}

bool ManualFocusRows::OnSpin(int spinnerId, bool up) const {
    if (spinnerId == IDC_FS_FOCUS_X_SPIN) {
        // The step starts from the text in the edit, not from the stored position, so typing that
        // has not been applied yet is kept.
        Show(SpinFocusPosition(ReadX(), up, LimitX()), ReadY());
        return true;
    }
    if (spinnerId == IDC_FS_FOCUS_Y_SPIN) {
        Show(ReadX(), SpinFocusPosition(ReadY(), up, LimitY()));
        return true;
    }
    return false;
}

bool ManualFocusRows::Apply() const {
    if (state_ == nullptr || Item(IDC_FS_FOCUS_X) == nullptr) return false;
    const int32_t x = ReadX(), y = ReadY();
    // The position is stored as a pair or not at all. In a field of 24000 by 12000 mils, a reading
    // of x 5000 and y 13000 leaves both stored values alone and returns false.
    const bool within = x >= 0 && x <= LimitX() && y >= 0 && y <= LimitY();
    const bool changed = x != state_->focusX.load() || y != state_->focusY.load();
    if (within && changed) {
        state_->focusX.store(x);
        state_->focusY.store(y);
    }
    // Runs even when nothing was stored, so the edits show the values as they were read.
    Show(x, y);
    return within && changed;
}

void ManualFocusRows::Enable(bool ready) const {
    const HWND xEdit = Item(IDC_FS_FOCUS_X);
    if (xEdit == nullptr) return;
    // Has to be read before the loop below changes it. Only edits that were disabled are refilled
    // from the state; a repeated call with ready true leaves text being typed untouched.
    const bool wasDisabled = ::IsWindowEnabled(xEdit) == FALSE;
    for (int id : kFocusRowsControls) ::EnableWindow(Item(id), ready);
    if (wasDisabled && state_ != nullptr) Show(state_->focusX.load(), state_->focusY.load());
    if (!ready) Show(0, 0);  // disabled edits show nothing
}

}  // namespace klv
