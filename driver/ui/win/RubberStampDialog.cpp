/*
 * Lets the user pick and edit the power profile of a rubber stamp, together with the mirror and
 * invert settings. RunRubberStampDialog keeps a DialogState on its stack for as long as the modal
 * dialog runs, and the dialog procedure hands it to the handlers. An edit goes into the TaperList
 * first; the controls are then filled again from the list, so a refused entry falls back to the
 * stored value. Apply copies the selected profile and both flags into the record and then saves
 * the custom entries to the taper file.
 */
#include "driver/ui/win/RubberStampDialog.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "common/base/Utf16.h"
#include "common/taper/TaperList.h"
#include "common/taper/win/ProfileTaperFile.h"
#include "driver/ui/win/PageText.h"
#include "driver/ui/win/PrinterInfo.h"
#include "driver/ui/win/RubberStampIds.h"

namespace klv {
// Named, so that the file's helpers stay apart from those of the files it
// is compiled together with.
namespace rubber_stamp_dialog {
namespace {

// Column j stands for step j - 1, so columns 1 to 16 are steps 0 to 15.
constexpr int kColumns = 18;  // the fixed start, sixteen steps, the fixed end
constexpr int kLastColumn = kColumns - 1;
// Positions count downwards while power counts upwards, so the position is the range minus the
// value: 750 tenths (75%) sits at 250.
constexpr int kScrollRange = 1000;  // tenths of a percent; the top is full power
constexpr int kScrollLine = 10;
constexpr int kScrollPage = 100;
constexpr int kListTabStop = 128;  // dialog units: the steps stay right of the visible names
constexpr UINT_PTR kRedrawTimer = 9;
// The list is redrawn once, this long after the last change to a column, so
// that scrolling a step does not repaint the list for every line.
constexpr UINT kRedrawDelayMs = 500;
constexpr int kTextCapacity = 256;
constexpr int kEntryCapacity = 512;         // a name and sixteen steps
constexpr size_t kDeleteQuestionName = 30;  // characters of the name in the delete question
constexpr int kNameEditLimit = static_cast<int>(kTaperNameMax);

// Indexed by column. The ids have a gap, with column 8 at 1558 and column 9 at 1578, so an id is
// turned into its column by search, not by subtraction as with the bars, counts and switches.
constexpr int kPercentIds[kColumns] = {IDC_RS_PERCENT_0,
                                       1551,
                                       1552,
                                       1553,
                                       1554,
                                       1555,
                                       1556,
                                       1557,
                                       1558,
                                       1578,
                                       1579,
                                       1580,
                                       1581,
                                       1582,
                                       1583,
                                       1584,
                                       1585,
                                       IDC_RS_PERCENT_17};

// Texts of the dialog's items (English ids; the record's language block).
struct ItemText {
    int item;
    uint16_t englishId;
};
constexpr ItemText kItemTexts[] = {
    {IDC_RS_LIST_LABEL, 20177},  {IDC_RS_NEW, 20201},    {IDC_RS_DELETE, 20202}, {IDC_RS_RENAME, 20208},
    {IDC_RS_COUNT_LABEL, 20203}, {IDC_RS_INVERT, 20178}, {IDC_RS_MIRROR, 20179}, {IDC_RS_POWER_GROUP, 20145},
    {IDC_RS_APPLY, 20204},       {IDCANCEL, 20205},
};
// The order is that of the profile numbers given to LoadShoulderProfile: FillProfileList pairs
// name i with profile i.
constexpr uint16_t kBuiltInNameIds[kBuiltInTaperCount] = {20079, 20059, 20110, 20080, 20149};
constexpr uint16_t kCustomShoulderId = 20084;
constexpr uint16_t kDeleteQuestionId = 20209;
constexpr uint16_t kDeleteCaptionId = 20202;

// The record is the caller's own, held by reference, so a write to it is seen outside at once.
// Everything else lives and ends with the dialog.
struct DialogState {
    EngraverDevMode& record;
    std::wstring taperPath;
    TaperFileForm form;
    TaperList list{TaperNumberForm::Signed};
    bool settingName = false;  // the dialog itself is filling the name edit
};

DialogState* StateOf(HWND dialog) {
    return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// The pointer is good only as long as the string. A temporary lasts to the end of the full
// expression, enough for one call; do not store the result.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string U(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::wstring DriverText(uint16_t englishId, int32_t languageOffset) {
    wchar_t text[kTextCapacity];
    LoadDriverText(englishId, languageOffset, text, kTextCapacity);
    return text;
}

std::wstring ModuleText(UINT id) {
    wchar_t text[kTextCapacity] = {};
    LoadStringW(DriverUiModule(), id, text, kTextCapacity);
    return text;
}

std::wstring TextOfItem(HWND dialog, int item) {
    wchar_t text[kEntryCapacity] = {};
    GetDlgItemTextW(dialog, item, text, kEntryCapacity);
    return text;
}

bool ScanItemNumber(HWND dialog, int item, int64_t& number) {
    return ScanTaperNumber(U(TextOfItem(dialog, item)), TaperNumberForm::Signed, number, nullptr);
}

// LB_ERR (-1) when nothing is selected. Callers pass the index on to the list, whose checks have
// to come before it is used as an entry.
int Selected(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_GETCURSEL, 0, 0));
}

void SetReadOnly(HWND dialog, int item, bool readOnly) {
    SendDlgItemMessageW(dialog, item, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void SetScrollPosition(HWND dialog, int column, int position) {
    SetScrollPos(GetDlgItem(dialog, IDC_RS_SCROLL_FIRST + column), SB_CTL, position, TRUE);
}

// Rows are added in list order, because Selected() is used directly as an index into the
// TaperList; a list box that sorts would break this. LB_SETCURSEL sends no LBN_SELCHANGE, so the
// caller refreshes the other controls itself.
void FillList(HWND dialog, const TaperList& list, int select) {
    const HWND box = GetDlgItem(dialog, IDC_RS_LIST);
    SendMessageW(box, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < list.Count(); ++i)
        SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(list.Entry(i))));
    SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

void ShowName(HWND dialog, DialogState& state) {
    const int selected = Selected(dialog);
    // Setting the text sends EN_CHANGE before the call returns. The flag is up for just that time,
    // so OnCommand does not take it for typing and turn Rename on.
    state.settingName = true;
    const std::u16string name = state.list.Valid(selected) ? std::u16string(state.list.Name(selected)) : u"";
    SetDlgItemTextW(dialog, IDC_RS_NAME, W(name));
    state.settingName = false;
}

// Shows whole percents, dropping the tenths: 755 becomes 75%.
void SetPercentText(HWND dialog, int column, int32_t tenths) {
    wchar_t text[16];
    swprintf(text, 16, L"%d%%", tenths / kTenthsPerPercent);
    SetItemTextIfChanged(dialog, kPercentIds[column], text);
}

// Column j: the fixed ends, or step j - 1 of the selected entry.
void RefreshColumn(HWND dialog, const DialogState& state, int column) {
    // The ends do not depend on the selection: column 0 shows 0% with its bar at the bottom
    // (1000), the last column 100% with its bar at the top (0).
    if (column == 0 || column == kLastColumn) {
        SetItemTextIfChanged(dialog, kPercentIds[column], column == 0 ? L"0%" : L"100%");
        SetScrollPosition(dialog, column, column == 0 ? kScrollRange : 0);
        return;
    }
    const int step = column - 1;
    ShoulderSettings block{};
    TaperCounts counts{};
    // With no readable entry the counts are all zero, so the step is shown as switched off.
    if (!state.list.Steps(Selected(dialog), block, counts)) counts = TaperCounts{};
    // A count of zero means the step is off; it is then shown at 100% with the bar at the top. A
    // step at 250 tenths shows 25% with the bar at 750.
    if (counts[step] != 0) {
        const int32_t value = TaperStepValue(block, counts, step);
        SetPercentText(dialog, column, value);
        SetScrollPosition(dialog, column, kScrollRange - value);
    } else {
        SetItemTextIfChanged(dialog, kPercentIds[column], L"100%");
        SetScrollPosition(dialog, column, 0);
    }
    SetItemTextIfChanged(dialog, IDC_RS_COUNT_FIRST + step, std::to_wstring(counts[step]).c_str());
    // The switch follows the count. SetControlStates reads the switch back, so the column has to
    // be refreshed before it runs.
    CheckDlgButton(dialog, IDC_RS_SWITCH_FIRST + step, counts[step] != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// What may be edited: a custom entry's switched-on steps; a built-in's nothing.
void SetControlStates(HWND dialog, const DialogState& state) {
    const int selected = Selected(dialog);
    const bool custom = state.list.IsCustom(selected);
    ShowItem(dialog, IDC_RS_DELETE, custom);
    ShowItem(dialog, IDC_RS_RENAME, custom);
    // Only turned off here. For a custom entry the button comes on when the name edit is entered
    // or changed, or after New.
    if (!custom) EnableItem(dialog, IDC_RS_RENAME, false);
    SetReadOnly(dialog, IDC_RS_NAME, !custom);
    for (int step = 0; step < kTaperStepCount; ++step) {
        // Taken from the check box as shown, not from the list, so a switch that is not yet
        // refreshed would give the wrong edits free.
        const bool on = IsDlgButtonChecked(dialog, IDC_RS_SWITCH_FIRST + step) == BST_CHECKED;
        EnableItem(dialog, IDC_RS_SWITCH_FIRST + step, custom);
        SetReadOnly(dialog, kPercentIds[step + 1], !(custom && on));
        SetReadOnly(dialog, IDC_RS_COUNT_FIRST + step, !(custom && on));
    }
}

// The list is not redrawn while a column changes; the timer lets it redraw.
void HoldListRedraw(HWND dialog) {
    SendDlgItemMessageW(dialog, IDC_RS_LIST, WM_SETREDRAW, FALSE, 0);
    // Setting a timer that already runs starts it anew. Changes 100 ms apart therefore keep
    // pushing the redraw back, and it comes 500 ms after the last one.
    SetTimer(dialog, kRedrawTimer, kRedrawDelayMs, nullptr);
}

// The timer would repeat, so it is stopped first. Turning redraw on again paints nothing by
// itself, hence the invalidation.
void ReleaseListRedraw(HWND dialog) {
    KillTimer(dialog, kRedrawTimer);
    SendDlgItemMessageW(dialog, IDC_RS_LIST, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(GetDlgItem(dialog, IDC_RS_LIST), nullptr, TRUE);
}

// All columns come first, as the control states depend on the switches they set.
void RefreshAll(HWND dialog, const DialogState& state) {
    for (int column = 0; column < kColumns; ++column) RefreshColumn(dialog, state, column);
    SetControlStates(dialog, state);
}

// The selected entry's text changed: the list shows it again, still selected.
void ReplaceSelectedEntry(HWND dialog, const DialogState& state) {
    // A list box cannot change a row's text, so the row is deleted and inserted at the same index.
    // Deleting it also drops the selection, which is why the index is read beforehand and selected
    // again at the end. The TaperList must already hold the new text.
    const int selected = Selected(dialog);
    if (!state.list.Valid(selected)) return;
    const HWND box = GetDlgItem(dialog, IDC_RS_LIST);
    HoldListRedraw(dialog);
    SendMessageW(box, LB_DELETESTRING, static_cast<WPARAM>(selected), 0);
    SendMessageW(box, LB_INSERTSTRING, static_cast<WPARAM>(selected),
                 reinterpret_cast<LPARAM>(W(state.list.Entry(selected))));
    SendMessageW(box, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The picture follows the two check boxes, not the record, so it shows a choice before it is
// applied. With both checked it is IDI_RS_PAGE_BOTH.
void ShowPagePicture(HWND dialog) {
    const bool invert = IsDlgButtonChecked(dialog, IDC_RS_INVERT) == BST_CHECKED;
    const bool mirror = IsDlgButtonChecked(dialog, IDC_RS_MIRROR) == BST_CHECKED;
    const int id = invert ? (mirror ? IDI_RS_PAGE_BOTH : IDI_RS_PAGE_INVERTED)
                          : (mirror ? IDI_RS_PAGE_MIRRORED : IDI_RS_PAGE);
    const HICON icon = LoadIconW(DriverUiModule(), MAKEINTRESOURCEW(id));  // shared: not destroyed
    SendDlgItemMessageW(dialog, IDC_RS_PREVIEW, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void EnableApply(HWND dialog) { EnableItem(dialog, IDC_RS_APPLY, true); }

// The selected entry into the record's shoulder; no selection changes nothing.
void TakeProfile(HWND dialog, DialogState& state) {
    ShoulderSettings block{};
    // The block is filled apart from the record, so a failed call leaves the shoulder as it was.
    if (state.list.Applied(Selected(dialog), block)) state.record.Shoulder = block;
}

void FillProfileList(HWND dialog, DialogState& state) {
    const int32_t language = state.record.LanguageOffset;
    // The built-ins are added before the file's profiles. OnNew counts on this when it falls back
    // to entry 0.
    for (int i = 0; i < kBuiltInTaperCount; ++i) {
        ShoulderSettings block{};
        LoadShoulderProfile(&block, i, ShoulderNameIds::Driver);
        state.list.AddBuiltIn(U(DriverText(kBuiltInNameIds[i], language)), block);
    }
    state.list.AddFileProfiles(ReadTaperProfileFile(state.taperPath.c_str(), state.form));
    // A single tab stop is repeated by the list box at each multiple of its distance.
    SendDlgItemMessageW(dialog, IDC_RS_LIST, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&kListTabStop));
}

// The record's profile is selected; one the list lacks is added at its end,
// so that the next Apply keeps it in the file.
void SelectCurrentProfile(HWND dialog, DialogState& state) {
    // Works on a copy, so opening the dialog does not alter the record. A profile with a resource
    // id gets its name from the driver's texts in the record's language, the same source as the
    // built-in names, because the search below goes by name. The name is cut to the length the
    // field may hold.
    ShoulderSettings current = state.record.Shoulder;
    if (current.ShoulderResourceID != 0)
        CopyToField(current.ShoulderName, U(DriverText(static_cast<uint16_t>(current.ShoulderResourceID),
                                                       state.record.LanguageOffset))
                                              .substr(0, kTaperNameMax));
    int found = state.list.FindPrefix(FieldView(current.ShoulderName));
    if (found < 0) found = state.list.AppendRecordProfile(current);
    FillList(dialog, state.list, found);
}

void InitDialog(HWND dialog, DialogState& state) {
    for (const ItemText& text : kItemTexts)
        SetItemLanguageText(dialog, text.item, text.englishId, state.record.LanguageOffset);
    // The ranges have to be set before any position, since a position outside the current range is
    // cut to it.
    for (int column = 0; column < kColumns; ++column)
        SetScrollRange(GetDlgItem(dialog, IDC_RS_SCROLL_FIRST + column), SB_CTL, 0, kScrollRange, FALSE);
    SendDlgItemMessageW(dialog, IDC_RS_NAME, EM_LIMITTEXT, kNameEditLimit, 0);
    // The list must be filled before a profile can be selected, and the name and columns are read
    // from that selection.
    FillProfileList(dialog, state);
    SelectCurrentProfile(dialog, state);
    ShowName(dialog, state);
    CheckDlgButton(dialog, IDC_RS_MIRROR, state.record.Mirror != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_RS_INVERT, state.record.InvertColor != 0 ? BST_CHECKED : BST_UNCHECKED);
    ShowPagePicture(dialog);
    RefreshAll(dialog, state);
    EnableItem(dialog, IDC_RS_RENAME, false);
    // Nothing differs from the record yet, so the dialog starts with Apply off.
    EnableItem(dialog, IDC_RS_APPLY, false);
}

void AfterSelection(HWND dialog, DialogState& state) {
    ShowName(dialog, state);
    RefreshAll(dialog, state);
}

// The new entry is made from the selected one, or from entry 0 when nothing is selected. It is
// then selected itself, with the focus in the name edit so that it can be named at once. A
// negative index means that none was added, and the dialog stays as it was.
void OnNew(HWND dialog, DialogState& state) {
    int base = Selected(dialog);
    if (!state.list.Valid(base)) base = 0;
    const int added = state.list.New(base, U(DriverText(kCustomShoulderId, state.record.LanguageOffset)));
    if (added < 0) return;
    FillList(dialog, state.list, added);
    AfterSelection(dialog, state);
    SetFocus(GetDlgItem(dialog, IDC_RS_NAME));
    EnableItem(dialog, IDC_RS_RENAME, true);
    EnableApply(dialog);
}

void OnRename(HWND dialog, DialogState& state) {
    const int selected = Selected(dialog);
    if (!state.list.IsCustom(selected)) return;
    // A name the list refuses gives a beep and stays in the edit, to be corrected.
    if (!state.list.Rename(selected, U(TextOfItem(dialog, IDC_RS_NAME)))) {
        MessageBeep(MB_OK);
        return;
    }
    ReplaceSelectedEntry(dialog, state);
    EnableApply(dialog);
    EnableItem(dialog, IDC_RS_RENAME, false);
}

void OnDelete(HWND dialog, DialogState& state) {
    int selected = Selected(dialog);
    if (!state.list.IsCustom(selected)) return;
    const int32_t language = state.record.LanguageOffset;
    // The name is copied out before the entry can be deleted, and at most 30 characters of it: a
    // name of 45 shows its first 30.
    const std::wstring name(reinterpret_cast<const wchar_t*>(state.list.Name(selected).data()),
                            std::min(state.list.Name(selected).size(), kDeleteQuestionName));
    std::wstring question = DriverText(kDeleteQuestionId, language);
    // The name is put in by replacement, not by formatting, so percent signs within it stay plain
    // text. A question without %s is shown as it is.
    const size_t at = question.find(L"%s");
    if (at != std::wstring::npos) question.replace(at, 2, name);
    const int answer = MessageBoxW(dialog, question.c_str(), DriverText(kDeleteCaptionId, language).c_str(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        SetDlgItemTextW(dialog, IDC_RS_NAME, L"");
        // The list names the entry to select next. The taper file keeps the deleted profile until
        // Apply saves the list.
        selected = state.list.Delete(selected);
        FillList(dialog, state.list, selected);
    }
    TakeProfile(dialog, state);
    AfterSelection(dialog, state);
    SetFocus(GetDlgItem(dialog, IDC_RS_NAME));
    // Has to follow SetFocus: entering the name edit sends EN_SETFOCUS, which turns Rename on for
    // a custom entry.
    EnableItem(dialog, IDC_RS_RENAME, false);
    EnableApply(dialog);
}

// The record is written first and the file second. If saving fails, the record has the new
// settings already, and Apply can be pressed again for the file. Only custom entries are saved;
// the built-ins are loaded anew each time the dialog opens.
void OnApply(HWND dialog, DialogState& state) {
    TakeProfile(dialog, state);
    state.record.Mirror = IsDlgButtonChecked(dialog, IDC_RS_MIRROR) == BST_CHECKED ? 1 : 0;
    state.record.InvertColor = IsDlgButtonChecked(dialog, IDC_RS_INVERT) == BST_CHECKED ? 1 : 0;
    if (!SaveTaperProfileFile(state.taperPath.c_str(), state.list.CustomEntries(), state.form)) {
        // Apply stays on: the profiles are still only in this list.
        wchar_t caption[kTextCapacity] = {};
        GetWindowTextW(dialog, caption, kTextCapacity);
        MessageBoxW(dialog, ModuleText(IDS_TAPER_NOT_SAVED).c_str(), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    EnableItem(dialog, IDC_RS_APPLY, false);
}

// Steps have consecutive ids from the given first one: first + 15 is step 15, first + 16 and
// anything below first give -1.
int StepOfItem(int item, int first) {
    const int step = item - first;
    return step >= 0 && step < kTaperStepCount ? step : -1;
}

int ColumnOfPercentEdit(int item) {
    // The fixed ends are left out, so their edits are never taken as input. Id 1578 gives column
    // 9.
    for (int column = 1; column < kLastColumn; ++column)
        if (kPercentIds[column] == item) return column;
    return -1;
}

// A percent edit's number into its step (custom entries only).
void TakePercent(HWND dialog, DialogState& state, int column) {
    const int selected = Selected(dialog);
    int64_t percent = 0;
    HoldListRedraw(dialog);
    const bool on = IsDlgButtonChecked(dialog, IDC_RS_SWITCH_FIRST + column - 1) == BST_CHECKED;
    // The value is taken only for a custom entry whose step is on, when the text is a number and
    // the list accepts it. In every other case the refresh below puts the stored value back into
    // the edit and the bar.
    if (state.list.IsCustom(selected) && on && ScanItemNumber(dialog, kPercentIds[column], percent) &&
        state.list.SetStepPercent(selected, column - 1, percent)) {
        ReplaceSelectedEntry(dialog, state);
        EnableApply(dialog);
    }
    RefreshColumn(dialog, state, column);
    SetControlStates(dialog, state);
}

// Works out the new value from the percent shown, writes it into the edit and lets TakePercent
// read it from there, so scrolling and typing pass the same checks. On a built-in entry the
// refresh in TakePercent undoes the move.
void OnScroll(HWND dialog, DialogState& state, HWND bar, WPARAM wParam) {
    const int code = LOWORD(wParam);
    const int column = GetDlgCtrlID(bar) - IDC_RS_SCROLL_FIRST;
    // The end code carries no move, and the bars of the two fixed ends are not followed.
    if (code == SB_ENDSCROLL || column <= 0 || column >= kLastColumn) return;
    int64_t percent = 0;
    ScanItemNumber(dialog, kPercentIds[column], percent);
    int64_t tenths = percent * kTenthsPerPercent;
    switch (code) {
    case SB_LINEUP: tenths += kScrollLine; break;
    case SB_LINEDOWN: tenths -= kScrollLine; break;
    case SB_PAGEUP: tenths += kScrollPage; break;
    case SB_PAGEDOWN: tenths -= kScrollPage; break;
    case SB_THUMBPOSITION:
    // The position is turned round into power: a thumb at 250 gives 750 tenths, shown as 75%.
    case SB_THUMBTRACK: tenths = kScrollRange - HIWORD(wParam); break;
    case SB_TOP: tenths = kScrollRange; break;
    case SB_BOTTOM: tenths = 0; break;
    default: break;
    }
    // Steps past either end stop there: a page up from 95% makes 1050, cut to 1000. The edit takes
    // whole percents, so a thumb at 333 (667 tenths) gives 66%.
    SetPercentText(dialog, column, static_cast<int32_t>(std::clamp<int64_t>(tenths, 0, kScrollRange)));
    TakePercent(dialog, state, column);
}

void OnStepSwitch(HWND dialog, DialogState& state, int step) {
    const int selected = Selected(dialog);
    if (!state.list.IsCustom(selected)) return;
    HoldListRedraw(dialog);
    // The click has already changed the check box, and its new state is what the step is switched
    // to.
    const bool on = IsDlgButtonChecked(dialog, IDC_RS_SWITCH_FIRST + step) == BST_CHECKED;
    state.list.SwitchStep(selected, step, on);
    ReplaceSelectedEntry(dialog, state);
    RefreshColumn(dialog, state, step + 1);
    // After the column's refresh, which sets the switch again from the count; the edits of this
    // step are opened or locked by it.
    SetControlStates(dialog, state);
    EnableApply(dialog);
}

void OnCount(HWND dialog, DialogState& state, int step) {
    const int selected = Selected(dialog);
    int64_t count = 0;
    if (!state.list.IsCustom(selected) ||
        IsDlgButtonChecked(dialog, IDC_RS_SWITCH_FIRST + step) != BST_CHECKED)
        return;
    HoldListRedraw(dialog);
    // A count that cannot be read or that the list refuses changes nothing, and the refresh below
    // shows the stored one again.
    if (ScanItemNumber(dialog, IDC_RS_COUNT_FIRST + step, count) &&
        state.list.SetStepCount(selected, step, count)) {
        ReplaceSelectedEntry(dialog, state);
        EnableApply(dialog);
    }
    RefreshAll(dialog, state);  // the later steps move with the count
}

// Sorts by control before notification code, because a code has meaning only for its kind of
// control. The list and the name edit are dealt with first, then clicks, and last the edits that
// lose the focus.
void OnCommand(HWND dialog, DialogState& state, int item, int code) {
    if (item == IDC_RS_LIST) {
        if (code == LBN_SELCHANGE) {
            AfterSelection(dialog, state);
            EnableApply(dialog);
            EnableItem(dialog, IDC_RS_RENAME, false);
        }
        return;
    }
    if (item == IDC_RS_NAME) {
        if ((code == EN_CHANGE || code == EN_SETFOCUS) && !state.settingName)
            EnableItem(dialog, IDC_RS_RENAME, state.list.IsCustom(Selected(dialog)));
        return;
    }
    if (code == BN_CLICKED) {
        switch (item) {
        case IDC_RS_NEW: OnNew(dialog, state); return;
        case IDC_RS_RENAME: OnRename(dialog, state); return;
        case IDC_RS_DELETE: OnDelete(dialog, state); return;
        case IDC_RS_INVERT:
        case IDC_RS_MIRROR:
            ShowPagePicture(dialog);
            EnableApply(dialog);
            return;
        case IDC_RS_APPLY: OnApply(dialog, state); return;
        // Escape arrives here as well, as it is sent as IDCANCEL with the code of a click.
        case IDCANCEL:
            KillTimer(dialog, kRedrawTimer);
            EndDialog(dialog, kRubberStampClosed);
            return;
        default: break;
        }
        const int step = StepOfItem(item, IDC_RS_SWITCH_FIRST);
        if (step >= 0) OnStepSwitch(dialog, state, step);
        return;
    }
    // Numbers are taken when the focus leaves the edit, not at each key, so a half-typed value
    // never reaches the list.
    if (code != EN_KILLFOCUS) return;
    const int column = ColumnOfPercentEdit(item);
    if (column > 0) {
        TakePercent(dialog, state, column);
        return;
    }
    const int step = StepOfItem(item, IDC_RS_COUNT_FIRST);
    if (step >= 0) OnCount(dialog, state, step);
}

INT_PTR CALLBACK RubberStampDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<DialogState*>(lParam);
        // Set before InitDialog, whose calls send notifications back to this procedure while it is
        // still running.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        InitDialog(dialog, *state);
        return TRUE;
    }
    DialogState* state = StateOf(dialog);
    if (state == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND:
        // Enter in an edit: the edit keeps the focus; nothing closes.
        if (LOWORD(wParam) != IDOK) OnCommand(dialog, *state, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_VSCROLL:
        // A zero lParam comes from a window's own scroll bar, which has no control id to find a
        // column by.
        if (lParam != 0) OnScroll(dialog, *state, reinterpret_cast<HWND>(lParam), wParam);
        return TRUE;
    case WM_TIMER:
        if (wParam == kRedrawTimer) ReleaseListRedraw(dialog);
        return TRUE;
    case WM_CLOSE:
        KillTimer(dialog, kRedrawTimer);
        EndDialog(dialog, kRubberStampClosed);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace
}  // namespace rubber_stamp_dialog

using rubber_stamp_dialog::ModuleText;
using rubber_stamp_dialog::U;

// The first call asks for the size, which includes the NUL; the second returns the length without
// it. For C:\Windows these are 11 and 10. A result not below the size means the buffer was too
// small, and the path is then empty.
std::wstring DriverTaperFilePath() {
    const UINT length = GetWindowsDirectoryW(nullptr, 0);
    if (length == 0) return {};
    std::wstring folder(length, L'\0');
    const UINT written = GetWindowsDirectoryW(folder.data(), length);
    if (written == 0 || written >= length) return {};
    // Drops the NUL from the string; otherwise the file name would stand behind it and be cut off
    // for Windows calls.
    folder.resize(written);
    return folder + L"\\" + ModuleText(IDS_TAPER_FILE_NAME);
}

// The words the taper file is read and written with come from the module's resources, so both
// directions use the same ones.
TaperFileForm DriverTaperFileWords() {
    return DriverTaperFileForm(U(ModuleText(IDS_TAPER_GENERAL)), U(ModuleText(IDS_TAPER_HOW_MANY)),
                               U(ModuleText(IDS_TAPER_NAME)), U(ModuleText(IDS_TAPER_STEP)));
}

INT_PTR RunRubberStampDialog(HWND parent, EngraverDevMode& record, const std::wstring& taperPath) {
    // The state may live on the stack because DialogBoxParamW returns only after the dialog has
    // ended.
    rubber_stamp_dialog::DialogState state{record, taperPath, DriverTaperFileWords()};
    return DialogBoxParamW(DriverUiModule(), MAKEINTRESOURCEW(IDD_RUBBER_STAMP), parent,
                           &rubber_stamp_dialog::RubberStampDlgProc, reinterpret_cast<LPARAM>(&state));
}

INT_PTR ShowRubberStampDialog(HWND parent, PrinterInfo* info) {
    if (info == nullptr) return 0;
    return RunRubberStampDialog(parent, info->record, DriverTaperFilePath());
}

}  // namespace klv
