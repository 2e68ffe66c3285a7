/*
 * Runs a modal dialog in which typed and chosen values go into a working copy, apart from the live
 * parameters. Initialisation loads the copy and shows it; leaving an edit or choosing a combo
 * entry parses that one field and changes the copy alone. OK parses the fields again, applies and
 * saves the copy, then rebuilds the ramps from the parameters just applied. Printing merges the
 * copy into a file and leaves the live parameters as they are.
 */
#include "Control/motion/win/MotionParametersDialog.h"

#include <cstdio>
#include <string>

#include "Control/motion/MotionDialogIds.h"
#include "Control/motion/MotionPrintFile.h"
#include "Control/motion/MotionRegistry.h"
#include "Control/motion/RampTable.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"

namespace klv {
namespace {

// Localised texts of the Print file dialog.
constexpr uint32_t kSaveFileAsTitle = 2051;         // "Save File As..."
constexpr uint32_t kMotionParametersFilter = 2066;  // "Motion Parameters"
constexpr wchar_t kPrintExtension[] = L"ini";

// The Print file is left alone when it cannot be read, or holds no text the
// section can be set in without damaging it (a binary file, UTF-16 without
// its byte-order mark).
constexpr wchar_t kPrintRefusedText[] =
    L"The motion parameters were not printed: the file cannot be read as an ini file.";
constexpr wchar_t kPrintRefusedCaption[] = L"Print";

constexpr wchar_t kUnknownModelText[] = L"Warning:  Unknown Engraver Model";
constexpr wchar_t kUnknownModelCaption[] = L"Warning";
constexpr int32_t kUnknownModel = 0;

// Longest text an edit of the dialog holds, in characters.
constexpr int kEditCapacity = 64;

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A source without texts, for a build that names none.
class NoStrings final : public StringSource {
public:
    int Load(uint32_t, char16_t* buffer, int capacity) const override {
        if (capacity > 0) buffer[0] = 0;
        return 0;
    }
};

// Registry, modelName and fileDialog stay null here. The constructor fills in fileDialog,
// Registry() makes the registry on first use, and a null modelName is simply skipped.
HiddenHost control_panel_host() {
    HiddenHost host;
    host.params = &motion_parameters();
    host.ramps = &ramp_table();
    return host;
}

// The file's bytes; a file that is not there reads as empty. False when it
// is there but cannot be read whole: writing then would lose its text.
bool read_file(const wchar_t* path, std::string& bytes) {
    bytes.clear();
    // Only the two not-found errors count as an empty file. Any other failure falls through to the
    // open, so a file that exists but cannot be opened gives false.
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    }
    std::FILE* file = _wfopen(path, L"rb");
    if (!file) return false;
    char chunk[4096];
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart before the file is closed. A file of 5000 bytes arrives as 4096, 904 and then 0.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    const bool whole = std::ferror(file) == 0;
    std::fclose(file);
    return whole;
}

// A failed write is not reported: the print is a note for the engineer.
void write_file(const wchar_t* path, const std::string& text) {
    // Opening with "wb" empties the file first, so text must be the complete new content and not
    // just the section. Binary mode keeps line ends and encoding byte for byte.
    std::FILE* file = _wfopen(path, L"wb");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

}  // namespace

Hidden::Hidden(int32_t* modelCode) : Hidden(modelCode, control_panel_host()) {}

// The model code is kept as a pointer and read at each use, so it must outlive the dialog. The
// host is copied, and its null entries are replaced in the copy only.
Hidden::Hidden(int32_t* modelCode, const HiddenHost& host) : modelCode_(modelCode), host_(host) {
    if (!host_.params) host_.params = &motion_parameters();
    if (!host_.ramps) host_.ramps = &ramp_table();
    if (!host_.fileDialog) host_.fileDialog = &SystemFileDialogCalls();
}

// Defined here because the header only declares MotionRegistry, and the unique_ptr needs the
// complete type to delete it.
Hidden::~Hidden() = default;

bool Hidden::ConfirmUnknownModel() {
    if (*modelCode_ != kUnknownModel) return true;
    return ShowMessageBox(GetHandle(), kUnknownModelText, kUnknownModelCaption, MB_ICONERROR | MB_OKCANCEL) !=
           IDCANCEL;
}

INT_PTR Hidden::OnInitDialog(WPARAM, LPARAM) {
    if (!ConfirmUnknownModel()) {
        // The close is posted, so it is handled after initialisation has returned. The result
        // travels in wParam to OnClose.
        PostMessage(WM_CLOSE, kMotionDialogCancelled);
        return 1;
    }
    if (host_.modelName) {
        const std::u16string name = host_.modelName(*modelCode_);
        if (!name.empty()) SetText(wide(name));
    }
    const HWND dialog = GetHandle();
    const HFONT systemFont = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    // The lists start empty so that another initialisation would not add the ids twice. An id
    // without a control is stored with a null window, which the later loops skip.
    edits_.clear();
    combos_.clear();
    for (int id : motion_edit_ids()) edits_.push_back({id, ::GetDlgItem(dialog, id)});
    for (int id : motion_combo_ids()) combos_.push_back({id, ::GetDlgItem(dialog, id)});
    for (const std::vector<Control>* controls : {&edits_, &combos_})
        for (const Control& control : *controls)
            if (control.window) Wnd(control.window).SetFont(systemFont);
    // The limit is 63 characters, so the text and its terminating null fit the 64-element buffer
    // in ParseEdit.
    for (const Control& edit : edits_)
        if (edit.window) Wnd(edit.window).LimitText(kEditCapacity - 1);
    printToFile_ = ::GetDlgItem(dialog, IDC_MOTION_PRINT_TO_FILE);
    printVectorData_ = ::GetDlgItem(dialog, IDC_MOTION_PRINT_V_DATA);
    bitmapButton_.Attach(dialog, IDC_MOTION_BITMAP_BUTTON);
    bitmapButton_.SetBitmaps({IDB_MOTION_BITMAP_BUTTON, IDB_MOTION_BITMAP_BUTTON, IDB_MOTION_BITMAP_BUTTON, 0,
                              IDB_MOTION_BITMAP_BUTTON});
    LoadValues();
    ShowValues();
    return 1;
}

void Hidden::LoadValues() { copy_ = load_working_copy(*host_.params); }

// Edits and combos show the working copy, but the check boxes show the live parameters: their
// state is not kept in the copy and is read back from the controls in Apply.
void Hidden::ShowValues() {
    for (const Control& combo : combos_) {
        if (!combo.window) continue;
        const Wnd box(combo.window);
        // Emptied before filling, so a repeated call does not list the choices twice.
        box.ResetComboContent();
        for (int i = 0; i < kMotionPowerChoices; ++i) box.AddComboString(wide(power_choice_text(i)));
        // An index outside 0..7 (from the registry) selects nothing.
        box.SetComboSelection(motion_power_index(copy_, combo.id));
    }
    for (const Control& edit : edits_)
        if (edit.window) ShowEdit(edit.id, edit.window);
    ::SendMessageW(printToFile_, BM_SETCHECK, host_.params->PrintToFile ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(printVectorData_, BM_SETCHECK, host_.params->VectorCsvEnable ? BST_CHECKED : BST_UNCHECKED,
                   0);
}

void Hidden::ShowEdit(int id, HWND window) { Wnd(window).SetText(wide(format_motion_field(copy_, id))); }

HWND Hidden::EditWindow(int id) const {
    for (const Control& edit : edits_)
        if (edit.id == id) return edit.window;
    return nullptr;
}

HWND Hidden::ComboWindow(int id) const {
    for (const Control& combo : combos_)
        if (combo.id == id) return combo.window;
    return nullptr;
}

void Hidden::ParseEdit(int id, HWND window) {
    if (!window) return;
    wchar_t text[kEditCapacity] = {};
    Wnd(window).GetText(text, kEditCapacity);
    // A refused or limited entry is replaced by the value kept.
    parse_motion_field(copy_, id, reinterpret_cast<const char16_t*>(text));
    ShowEdit(id, window);
    // Follower 0 means there is none. Otherwise the other edit is redrawn from the copy without
    // being parsed, which replaces any text in it not yet taken over.
    if (const int follower = motion_edit_follower(id))
        if (const HWND other = EditWindow(follower)) ShowEdit(follower, other);
}

void Hidden::ParseCombo(int id, HWND window) {
    if (window) select_motion_power(copy_, id, Wnd(window).GetComboSelection());
}

// The order matters because ParseEdit redraws a follower from the copy: a follower parsed after
// its leader yields the redrawn text, not what the user typed.
void Hidden::ParseAll() {
    for (int id : motion_ok_parse_order()) {
        if (is_motion_combo(id))
            ParseCombo(id, ComboWindow(id));
        else if (!is_read_only_motion_edit(id))
            ParseEdit(id, EditWindow(id));
    }
}

INT_PTR Hidden::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int notification = HIWORD(wParam);
    switch (id) {
    case IDOK:
        // Pressing Enter can trigger OK while an edit still has the focus, so no EN_KILLFOCUS has
        // parsed its last entry. Parsing here picks it up.
        ParseAll();
        if (Apply()) {
            // Must come after Apply, which has just put the new values into the parameters the
            // ramps are built from. When Apply returns false the dialog stays open and the ramps
            // stay as they were.
            build_all_ramps(*host_.ramps, *host_.params);
            host_.params->JogRampsStale = true;
            PostMessage(WM_CLOSE, kMotionDialogApplied);
        }
        return 1;
    case IDCANCEL: PostMessage(WM_CLOSE, kMotionDialogCancelled); return 1;
    case IDC_MOTION_PRINT: PrintParameters(); return 1;
    default: break;
    }
    // Notification codes have meaning only per control class, so the id's kind is checked along
    // with the code. Moving the focus to Cancel also parses the edit, but that changes only the
    // copy.
    if (notification == EN_KILLFOCUS && is_motion_edit(id) && !is_read_only_motion_edit(id)) {
        ParseEdit(id, EditWindow(id));
        return 1;
    }
    if (notification == CBN_SELENDOK && is_motion_combo(id)) {
        ParseCombo(id, ComboWindow(id));
        return 1;
    }
    return 0;
}

INT_PTR Hidden::OnClose(WPARAM wParam) {
    // The caption's close box sends no result of its own: it cancels.
    ::EndDialog(GetHandle(), wParam == kMotionDialogApplied ? kMotionDialogApplied : kMotionDialogCancelled);
    return 1;
}

INT_PTR Hidden::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    if (controlId != IDC_MOTION_BITMAP_BUTTON) return 0;
    bitmapButton_.DrawItem(item, false);
    return 1;
}

// A registry given by the host is used but not owned. The one made here belongs to the dialog and
// is reused for later saves.
MotionRegistry& Hidden::Registry() {
    if (host_.registry) return *host_.registry;
    if (!machineRegistry_) machineRegistry_ = make_machine_motion_registry();
    return *machineRegistry_;
}

bool Hidden::Apply() {
    // Asked before anything is written, so cancelling leaves both the parameters and the registry
    // untouched.
    if (!ConfirmUnknownModel()) return false;
    const bool printToFile = ::SendMessageW(printToFile_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool vectorCsv = ::SendMessageW(printVectorData_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Applying comes before saving because the save reads the live parameters, not the copy.
    apply_working_copy(copy_, printToFile, vectorCsv, *host_.params);
    save_motion_parameters(*host_.params, Registry(), *modelCode_);
    return true;
}

void Hidden::PrintParameters() {
    FileDialogRequest request = {};
    request.extension = kPrintExtension;
    request.filterTextId = kMotionParametersFilter;
    request.titleId = kSaveFileAsTitle;
    static const NoStrings kNoStrings;
    const StringSource* strings = CurrentFrameworkBuild().strings;
    if (!ShowFileDialog(GetHandle(), request, true, strings ? *strings : kNoStrings, *host_.fileDialog))
        return;
    // The section goes into the file in the file's own encoding: 8-bit lines
    // in a UTF-16 profile file would leave text the profile functions misread.
    std::string before, after;
    // The read must succeed before the merge is tried, and writing waits for both, so a refused
    // file keeps its content.
    if (!read_file(request.file, before) ||
        !set_ini_section_in_file(before, kMotionPrintSection, motion_print_entries(copy_), after)) {
        ShowMessageBox(GetHandle(), kPrintRefusedText, kPrintRefusedCaption, MB_ICONERROR | MB_OK);
        return;
    }
    write_file(request.file, after);
}

// The dialog object lives on this stack frame. That is enough because DialogBoxParamW returns only
// once the dialog has ended, so the pointer passed to the procedure stays valid.
INT_PTR ShowMotionParametersDialog(HWND owner, int32_t* modelCode) {
    Hidden dialog(modelCode);
    return ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_MOTION_PARAMETERS),
                             owner, &DialogProcedure, reinterpret_cast<LPARAM>(&dialog));
}

}  // namespace klv
