/*
 * Runs a modal dialog over the job queue, with row_ as the selected list row that actions on a job
 * turn into a queue index. The list shows the queue backwards, so row 0 is the last queue entry.
 * OnCommand is the hub: after a change to the queue it refills the list, then calls ShowJobInfo,
 * which also invalidates the preview. Job data is copied out under the queue's lock, and message
 * boxes and painting work from the copies. Adding, deleting or purging sets changed_, which makes
 * OnClose end the dialog with IDOK.
 */
#include "Control/panel/view/win/FileOpen.h"

#include <commctrl.h>

#include "Control/jobs/pages/win/NumberedFilesOnDisk.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/MaterialInfo.h"
#include "Control/panel/view/StoredJobTexts.h"
#include "Control/panel/view/ViewRules.h"
#include "Control/panel/view/win/StoredJobsIds.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/skin/SkinIds.h"
#include "common/framework/win/Dib.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/materials/MaterialDatabase.h"

namespace klv {
namespace {

constexpr uint32_t kStrHeader = 2030;  // "Select A Print Job"
constexpr uint32_t kStrSelect = 2031;
constexpr uint32_t kStrSaveAs = 2032;
constexpr uint32_t kStrDelete = 2033;
constexpr uint32_t kStrAdd = 2034;
constexpr uint32_t kStrFilename = 2035;
constexpr uint32_t kStrRuntime = 2037;
constexpr uint32_t kStrFixture = 2038;
constexpr uint32_t kStrMaterial = 2039;
constexpr uint32_t kStrDeleteQuestion = 2045;  // "Delete this print job:  "
constexpr uint32_t kStrPrintJobs = 2050;
constexpr uint32_t kStrSaveTitle = 2051;
constexpr uint32_t kStrLoadTitle = 2052;
constexpr uint32_t kStrPurge = 2053;
constexpr uint32_t kStrPurgeQuestion = 2054;
constexpr uint32_t kStrAnyFile = 2055;
constexpr uint32_t kStrJobsClose = 2007;
constexpr uint32_t kStrPermanent = 2115;
constexpr uint32_t kStrPermanentRefused = 2116;
constexpr uint32_t kStrCreatedOn = 2266;
constexpr uint32_t kStrSaveFailed = 2602;  // "The print job could not be saved as "%s"."
// Room for one localised string with its terminating zero. SaveJobAs adds MAX_PATH to it, so that
// its message has space for the chosen path too.
constexpr int kJobsTextChars = 260;
constexpr int kJobsLcdMenuEvent = 30;

// A positive height asks GDI for the height of the character cell; a negative one would mean the
// letters without their internal leading and give a larger font.
constexpr int kListFontHeight = 18;
constexpr COLORREF kJobsWhite = RGB(255, 255, 255);
constexpr COLORREF kJobsBlack = RGB(0, 0, 0);
constexpr COLORREF kJobsBlue = RGB(0, 0, 255);
constexpr COLORREF kJobsSelectedFill = RGB(0, 0, 144);
// Used as the background behind the letters of a selected row, which are themselves white.
constexpr COLORREF kJobsSelectedText = RGB(0, 0, 128);
constexpr COLORREF kLabelDark = RGB(114, 112, 112);
constexpr COLORREF kPreviewGrey = RGB(192, 192, 192);
// Windows identifies a subclass by procedure and id together, so installing and removing it must
// use this same value.
constexpr UINT_PTR kListSubclass = 1;

// Runs parallel to kJobsLabelTexts: OnInitDialog pairs the two by position, so an entry added or
// moved here needs the same change there. OnCtlColorStatic also uses it to recognise the labels.
constexpr int kJobsLabelIds[] = {IDC_JOBS_FILE_LABEL,    IDC_JOBS_DATE_LABEL,     IDC_JOBS_RUNTIME_LABEL,
                                 IDC_JOBS_FIXTURE_LABEL, IDC_JOBS_MATERIAL_LABEL, IDC_JOBS_THICKNESS_LABEL};
constexpr uint32_t kJobsLabelTexts[] = {kStrFilename, kStrCreatedOn, kStrRuntime,
                                        kStrFixture,  kStrMaterial,  kStrThickness};
// ShowJobInfo blanks these fields when there is no job, and OnCtlColorStatic paints them blue on
// white. A new value field has to be listed here to get both.
constexpr int kJobsValueIds[] = {IDC_JOBS_FILE,    IDC_JOBS_DATE,     IDC_JOBS_RUNTIME,
                                 IDC_JOBS_FIXTURE, IDC_JOBS_MATERIAL, IDC_JOBS_THICKNESS};

// The buffer starts zeroed, so the result is an empty string if the load writes nothing into it.
std::wstring JobsText(uint32_t id) {
    wchar_t text[kJobsTextChars] = {};
    LoadLocalizedString(static_cast<UINT>(id), text, kJobsTextChars);
    return text;
}
// Copies unit by unit. This loses nothing on Windows, where wchar_t is a 16-bit UTF-16 unit, and
// surrogate pairs pass through intact. Narrow16 relies on the same fact in the other direction.
std::wstring WideText(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
std::u16string Narrow16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// A directory of that name does not count, so AddJobFile will not try to read one as an info file
// or thumbnail.
bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Delete and Insert in the list ask the dialog to delete or add a job.
LRESULT CALLBACK ListKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // The dialog manager asks the focused control with WM_GETDLGCODE which keys it wants, passing
    // the pending key message in lParam. Watching that query catches the keys without changing how
    // the list handles them. The posted WM_COMMAND looks like a button click, with a notification
    // code of 0.
    if (message == WM_GETDLGCODE && lParam != 0) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && (key->wParam == VK_DELETE || key->wParam == VK_INSERT))
            ::PostMessageW(::GetParent(window), WM_COMMAND,
                           key->wParam == VK_DELETE ? IDC_JOBS_DELETE : IDC_JOBS_ADD, 0);
    }
    // The subclass must be taken off before the window is gone, and WM_NCDESTROY is the last
    // message a window receives. The message is still passed on afterwards.
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, ListKeyProc, kListSubclass);
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// The machine and the queue are held by reference and must outlive the dialog. The options are
// copied, but a fileDialogs table they point to is not, so it must stay alive as well.
FileOpen::FileOpen(ViewMachine& machine, JobQueue& queue, const FileOpenOptions& options)
    : machine_(machine)
    , queue_(queue)
    , options_(options) {
    // Creation may fail and leave listFont_ null; the users of the font then keep the stock or
    // default font.
    listFont_ =
        ::CreateFontW(kListFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, TRUE, FALSE, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"System");
}

// WM_SETFONT does not hand over ownership of a font, so it is released here, which must come after
// the dialog's windows have stopped using it.
FileOpen::~FileOpen() {
    if (listFont_ != nullptr) ::DeleteObject(listFont_);
}

// Blocks until OnClose calls EndDialog and returns the code given there. The object travels
// through the LPARAM to the dialog procedure, so it must stay alive for the whole call.
INT_PTR FileOpen::Show(HWND parent) {
    return ::DialogBoxParamW(CurrentFrameworkBuild().resources, MAKEINTRESOURCEW(IDD_STORED_JOBS), parent,
                             &DialogProcedure, reinterpret_cast<LPARAM>(this));
}

const FileDialogCalls& FileOpen::Dialogs() const {
    return options_.fileDialogs != nullptr ? *options_.fileDialogs : SystemFileDialogCalls();
}

// The control must be attached first, because the window text is set through the button's own
// handle. The same caption goes to the drawn button and to the window.
void FileOpen::AttachButton(OwnerDrawButton& button, int id, uint32_t caption) {
    button.Attach(GetHandle(), id);
    button.SetBitmaps({IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0, IDB_BUTTON_DISABLED});
    const std::wstring text = JobsText(caption);
    button.SetCaptionText(text.c_str());
    ::SetWindowTextW(button.GetHandle(), text.c_str());
}

// OnCommand asks this before running an action, since the list's Delete and Insert keys post
// commands without regard to the state of the buttons.
bool FileOpen::Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(GetHandle(), id)) != FALSE; }

void FileOpen::SignalLcdMenu() { machine_.SignalCommand(kJobsLcdMenuEvent); }

// Rows run opposite to queue positions: with 5 jobs, row 1 stands for index 3. The count is read
// at each call, so a result holds only until the queue changes. Callers take a negative result as
// no job.
int32_t FileOpen::IndexOfRow(int row) { return StoredJobIndexOfRow(queue_.GetCount(), row); }

INT_PTR FileOpen::OnInitDialog(WPARAM, LPARAM) {
    const HWND dialog = GetHandle();
    header_.Attach(dialog, IDC_HEADER);
    // The four button states get the same bitmaps, so the header looks the same when pressed,
    // hovered or disabled.
    for (auto set : {&StretchButton::SetNormalParts, &StretchButton::SetPressedParts,
                     &StretchButton::SetHoverParts, &StretchButton::SetDisabledParts})
        (header_.*set)(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
    header_.SetCaption(kStrHeader, nullptr);
    ::SetWindowTextW(dialog, JobsText(kStrHeader).c_str());  // no title bar: the header shows it

    AttachButton(ok_, IDOK, kStrSelect);
    AttachButton(save_, IDC_JOBS_SAVE, kStrSaveAs);
    AttachButton(add_, IDC_JOBS_ADD, kStrAdd);
    AttachButton(delete_, IDC_JOBS_DELETE, kStrDelete);
    AttachButton(purge_, IDC_JOBS_PURGE, kStrPurge);
    AttachButton(cancel_, IDCANCEL, kStrJobsClose);
    for (OwnerDrawButton* button : {&ok_, &save_, &add_, &delete_, &purge_, &cancel_}) button->SizeToBitmap();
    // Hiding alone would not be enough: the list keys can still post Delete and Insert, and it is
    // the disabled state that Enabled finds and refuses.
    if (options_.retail) {
        for (int id : {IDC_JOBS_SAVE, IDC_JOBS_ADD, IDC_JOBS_DELETE, IDC_JOBS_PURGE, IDC_JOBS_PERMANENT}) {
            const HWND control = ::GetDlgItem(dialog, id);
            ::ShowWindow(control, SW_HIDE);
            ::EnableWindow(control, FALSE);
        }
    }

    // The check box carries the same underlined font as the permanent jobs in the list, which ties
    // the two together visually.
    const HWND permanent = ::GetDlgItem(dialog, IDC_JOBS_PERMANENT);
    if (listFont_ != nullptr)
        ::SendMessageW(permanent, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_), FALSE);
    ::SetWindowTextW(permanent, JobsText(kStrPermanent).c_str());

    list_ = ::GetDlgItem(dialog, IDC_JOBS_LIST);
    preview_ = ::GetDlgItem(dialog, IDC_JOBS_PREVIEW);
    ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), FALSE);
    ::SetWindowSubclass(list_, ListKeyProc, kListSubclass, 0);

    // The frame takes the header's window, so the header has to be attached before this.
    frame_.Attach(dialog, header_.GetHandle());
    for (size_t i = 0; i < std::size(kJobsLabelIds); ++i)
        ::SetDlgItemTextW(dialog, kJobsLabelIds[i], (JobsText(kJobsLabelTexts[i]) + L":").c_str());
    // Records the label text just set in the loop, so that ShowJobInfo replaces it only when a job
    // calls for another one.
    thicknessLabel_ = kStrThickness;

    // A row of -1 selects the job that is current in the queue. ShowJobInfo must follow, because
    // it reads the row_ set here.
    FillJobList(-1);
    ShowJobInfo();
    ::SetFocus(list_);
    return 0;  // the focus is set
}

// Rebuilds the list and settles row_. Setting the selection by message raises no LBN_SELCHANGE, so
// callers must call ShowJobInfo themselves to bring the particulars and preview up to date.
void FileOpen::FillJobList(int row) {
    ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    // Held over the whole fill, so that the count, the job pointers and the selected index
    // describe the same state of the queue.
    ScopedLock hold(queue_.Lock());
    const uint32_t count = queue_.GetCount();
    for (uint32_t r = 0; r < count; ++r) {
        // Last entry first: with 3 jobs, rows 0, 1 and 2 take indexes 2, 1 and 0.
        const PrintJob* job = queue_.GetJobAt(count - r - 1);
        const std::wstring text = WideText(StoredJobRowText(static_cast<int32_t>(r), job->GetJobName()));
        ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // A row outside the list falls back to the queue's selected job: with 5 jobs and selected
    // index 3, it becomes 5 - 3 - 1 = 1. An empty queue gives -1, which also clears the list's
    // selection.
    if (row < 0 || static_cast<uint32_t>(row) >= count)
        row = count == 0 ? -1 : static_cast<int>(count - queue_.GetSelectedIndex() - 1);
    row_ = row;
    ::SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void FileOpen::SetValue(int id, const std::wstring& text) {
    ::SetDlgItemTextW(GetHandle(), id, text.c_str());
}

// Copies the job's data under the lock, then looks up the material and fills the controls without
// it, so other users of the queue are not held up by the window work.
void FileOpen::ShowJobInfo() {
    const int32_t index = IndexOfRow(row_);
    // With no job the old particulars would stay on screen, so they are blanked and the preview is
    // repainted, which then draws plain white.
    if (index < 0) {
        for (int id : kJobsValueIds) SetValue(id, L"");
        materialName_.clear();
        ::InvalidateRect(preview_, nullptr, FALSE);
        return;
    }
    int32_t code = 0, fixture = 0, circumference = 0, thickness = 0, permanent = 0;
    uint32_t runTime = 0;
    std::u16string name, created;
    {
        ScopedLock hold(queue_.Lock());
        const PrintJob* job = queue_.GetJobAt(static_cast<uint32_t>(index));
        code = job->GetMaterialCode();
        fixture = job->GetFixture();
        circumference = job->GetRotaryCircumf();
        thickness = job->GetMaterialThickness();
        permanent = job->GetPermanent();
        runTime = static_cast<uint32_t>(job->GetTimer());
        name = job->GetJobName();
        FormatDateTime(job->GetSpoolFileTime(), created);
    }
    MaterialInfo info;
    GetMaterialInfo(GetMaterialsDatabase(), code, GetLanguageIndex(), info);
    materialName_ = WideText(info.name);
    ::InvalidateRect(preview_, nullptr, FALSE);

    SetValue(IDC_JOBS_FILE, WideText(name));
    SetValue(IDC_JOBS_DATE, WideText(created));
    SetValue(IDC_JOBS_RUNTIME, WideText(RunTimeText(runTime)));
    SetValue(IDC_JOBS_FIXTURE, JobsText(FixtureTextId(fixture)));
    SetValue(IDC_JOBS_MATERIAL, materialName_);
    // The choice of label and text depends on the fixture as well as the thickness, so both come
    // back together in one box.
    const ThicknessBox box = StoredJobThickness(fixture, circumference, code, thickness, IsMetric());
    // The label is rewritten only when its text id differs from the one last set, which spares a
    // repaint while moving through jobs of the same kind.
    if (box.labelId != thicknessLabel_) {
        thicknessLabel_ = box.labelId;
        ::SetDlgItemTextW(GetHandle(), IDC_JOBS_THICKNESS_LABEL, (JobsText(box.labelId) + L":").c_str());
    }
    SetValue(IDC_JOBS_THICKNESS, WideText(box.text));
    ::CheckDlgButton(GetHandle(), IDC_JOBS_PERMANENT, permanent != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Makes the row's job the queue's current one, then signals the LCD menu. It leaves changed_
// alone; OnCommand passes IDOK to the close itself.
void FileOpen::SelectJob() {
    const int32_t index = IndexOfRow(row_);
    if (index < 0) return;
    queue_.Select(static_cast<uint32_t>(index));
    SignalLcdMenu();
}

// Changes the job in memory and then saves the mark to its info file. Both happen under one lock,
// so that the index means the same job for both steps.
void FileOpen::SetPermanent() {
    const int32_t index = IndexOfRow(row_);
    if (index < 0) return;
    const bool checked = ::IsDlgButtonChecked(GetHandle(), IDC_JOBS_PERMANENT) == BST_CHECKED;
    ScopedLock hold(queue_.Lock());
    PrintJob* job = queue_.GetJobAt(static_cast<uint32_t>(index));
    job->SetPermanent(checked ? 1 : 0);
    job->SavePermanent(queue_.GetInfoFileName(static_cast<uint32_t>(index)));
}

// The job file, its info file, its thumbnail and its page thumbnails beside
// the chosen name. The job and its settings are what the operator saves: a
// failed copy of either is reported; a thumbnail may fail quietly.
void FileOpen::SaveJobAs(int row) {
    const int32_t index = IndexOfRow(row);
    if (index < 0) return;
    // The names are copied before the file dialog opens, so the lock is not held while the
    // operator chooses.
    std::wstring spool, info, thumbnail;
    FileDialogRequest request = {};
    {
        ScopedLock hold(queue_.Lock());
        const PrintJob* job = queue_.GetJobAt(static_cast<uint32_t>(index));
        spool = WideText(job->GetPrintFile());
        info = WideText(queue_.GetInfoFileName(static_cast<uint32_t>(index)));
        thumbnail = WideText(job->GetThumbnailName(0));
        const std::wstring suggested = WideText(job->GetJobName()) + L".emf";
        // Cuts an overlong suggestion at MAX_PATH - 1 characters and still ends it with a zero.
        lstrcpynW(request.file, suggested.c_str(), MAX_PATH);
    }
    request.extension = L"emf";
    request.filterTextId = kStrPrintJobs;
    request.titleId = kStrSaveTitle;
    request.allFilesTextId = 0;
    if (!ShowFileDialog(GetHandle(), request, true, CurrentLanguageStrings(), Dialogs())) return;
    const std::wstring chosen = request.file;
    // FALSE lets the copy replace an existing file of that name.
    bool saved = ::CopyFileW(spool.c_str(), chosen.c_str(), FALSE) != FALSE;
    // The copy stands left of the && so that it runs even when the job file failed. The suffix
    // goes after the full name: "part.emf" gets "part.emf.DAT", the name AddJobFile looks for when
    // loading.
    saved = ::CopyFileW(info.c_str(), (chosen + L".DAT").c_str(), FALSE) != FALSE && saved;
    ::CopyFileW(thumbnail.c_str(), (chosen + L".BMP").c_str(), FALSE);
    CopyNumberedFiles(spool.c_str(), chosen.c_str(), L".BMP");
    if (!saved) {
        // _snwprintf writes no terminator when the text fills its limit. The zeroed buffer and the
        // limit of one less than its size guarantee one.
        wchar_t text[kJobsTextChars + MAX_PATH] = {};
        ::_snwprintf(text, std::size(text) - 1, JobsText(kStrSaveFailed).c_str(), chosen.c_str());
        ShowMessageBox(GetHandle(), text, JobsText(kStrSaveAs).c_str(), MB_ICONERROR);
    }
}

// Puts a saved job into the queue at the index of the given row, or at 0 when there is none, and
// then brings in the info file and thumbnail that SaveJobAs leaves beside it. If AddJob fails,
// row_ and changed_ stay as they were.
void FileOpen::AddJobFile(int row) {
    FileDialogRequest request = {};
    lstrcpynW(request.file, L"*.emf", MAX_PATH);
    request.extension = L"emf";
    request.filterTextId = kStrPrintJobs;
    request.titleId = kStrLoadTitle;
    request.allFilesTextId = kStrAnyFile;
    if (!ShowFileDialog(GetHandle(), request, false, CurrentLanguageStrings(), Dialogs())) return;
    const std::u16string name = JobFileOfChosenName(Narrow16(request.file));
    const int32_t current = IndexOfRow(row);
    const uint32_t index = current < 0 ? 0 : static_cast<uint32_t>(current);
    if (!queue_.AddJob(name, index, false)) return;
    const std::wstring wide = WideText(name);
    // Without an info file beside it, or if its copy fails, the job is still added and keeps what
    // AddJob gave it.
    if (FileExists(wide + L".DAT") && queue_.CopyInfoFile(name + u".DAT", index)) {
        ScopedLock hold(queue_.Lock());
        PrintJob* job = queue_.GetJobAt(index);
        const std::u16string infoFile = queue_.GetInfoFileName(index);
        // Must be read before ReadInfoFile, which loads the saved info over the job. The name is
        // then put back and written to the info file, so that the file on disk names the queue's
        // copy too.
        const std::u16string spool = job->GetPrintFile();  // the copy the queue made, not the saved one
        job->ReadInfoFile(infoFile);
        job->SetPrintFile(spool);
        job->WriteInfoFile(infoFile);
    }
    if (FileExists(wide + L".BMP")) queue_.CopyThumbnails(name + u".BMP", index);
    // The new job takes the old one's index, which moves it one row down: with 5 jobs, row 1 is
    // index 3; with 6, index 3 is row 2. With no current job the result is 0.
    row_ = (current < 0 ? -1 : row) + 1;
    changed_ = 1;
    SignalLcdMenu();
}

void FileOpen::DeleteJob(int row) {
    const int32_t index = IndexOfRow(row);
    if (index < 0) return;
    int32_t permanent = 0;
    std::u16string name;
    {
        ScopedLock hold(queue_.Lock());
        const PrintJob* job = queue_.GetJobAt(static_cast<uint32_t>(index));
        permanent = job->GetPermanent();
        name = job->GetJobName();
    }
    // Permanent jobs are refused before the question is asked; the mark has to be cleared first.
    if (permanent != 0) {
        ShowMessageBox(GetHandle(), JobsText(kStrPermanentRefused).c_str(), JobsText(kStrDelete).c_str(),
                       MB_ICONERROR);
        return;
    }
    const std::wstring question = JobsText(kStrDeleteQuestion) + L"\"" + WideText(name) + L"\"?";
    if (ShowMessageBox(GetHandle(), question.c_str(), JobsText(kStrDelete).c_str(), MB_YESNO) != IDYES)
        return;
    if (!queue_.DeleteJob(static_cast<uint32_t>(index))) return;
    // Counted after the deletion. Deleting the last row moves the selection up: 3 jobs and row 2
    // leave a count of 2, so row 1 is chosen. Deleting the sole job gives -1. FillJobList stores
    // the result in row_, from which OnCommand refreshes.
    const int count = static_cast<int>(queue_.GetCount());
    FillJobList(row >= count ? row - 1 : row);
    changed_ = 1;
    SignalLcdMenu();
}

// An empty queue is left without a question. Refilling the list is up to OnCommand, which passes
// -1 because the old row may no longer mean the same job.
void FileOpen::Purge() {
    if (queue_.IsEmpty()) return;
    if (ShowMessageBox(GetHandle(), JobsText(kStrPurgeQuestion).c_str(), JobsText(kStrPurge).c_str(),
                       MB_YESNO) != IDYES)
        return;
    queue_.DeleteTemporaryJobs();
    changed_ = 1;
    SignalLcdMenu();
}

INT_PTR FileOpen::OnCommand(WPARAM wParam, LPARAM) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    // Closing is posted, so this handler returns before OnClose ends the dialog. The id travels as
    // the WM_CLOSE code and becomes the result unless changed_ overrides it.
    case IDCANCEL: PostMessage(WM_CLOSE, IDCANCEL); return 1;
    case IDC_JOBS_LIST:
        if (code == LBN_SELCHANGE) {
            const int previous = row_;
            // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; that is also the
            // value row_ uses for no job.
            row_ = static_cast<int>(::SendMessageW(list_, LB_GETCURSEL, 0, 0));
            RECT r;
            // Repaints the row that lost the selection and the one that gained it, and leaves the
            // rest of the list alone.
            for (int redraw : {previous, row_})
                if (redraw >= 0 &&
                    ::SendMessageW(list_, LB_GETITEMRECT, redraw, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
                    ::InvalidateRect(list_, &r, FALSE);
            ShowJobInfo();
        } else if (code == LBN_DBLCLK) {
            SelectJob();
            PostMessage(WM_CLOSE, IDOK);
        }
        return 1;
    case IDOK:
        SelectJob();
        PostMessage(WM_CLOSE, IDOK);
        return 1;
    case IDC_JOBS_SAVE:
        if (Enabled(id)) SaveJobAs(row_);
        return 1;
    case IDC_JOBS_DELETE:
        if (Enabled(id)) {
            DeleteJob(row_);
            FillJobList(row_);
            ShowJobInfo();
        }
        return 1;
    case IDC_JOBS_ADD:
        if (Enabled(id)) {
            AddJobFile(row_);
            FillJobList(row_);
            if (row_ < 0) FillJobList(static_cast<int>(queue_.GetCount()) - 1);
            ShowJobInfo();
        }
        return 1;
    case IDC_JOBS_PERMANENT:
        if (Enabled(id)) {
            // The mark decides the font and colour of a row, so the list is repainted, though its
            // contents are unchanged.
            SetPermanent();
            ::InvalidateRect(list_, nullptr, FALSE);
        }
        return 1;
    case IDC_JOBS_PURGE:
        if (Enabled(id)) {
            Purge();
            SignalLcdMenu();
            FillJobList(-1);
            ShowJobInfo();
        }
        return 1;
    default: return 0;
    }
}

// A change to the queue outweighs the way the dialog was closed: after adding a job, even the
// Close button ends with IDOK.
INT_PTR FileOpen::OnClose(WPARAM code) {
    ::EndDialog(GetHandle(), changed_ != 0 ? IDOK : static_cast<INT_PTR>(code));
    return 1;
}

INT_PTR FileOpen::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }

// Sends both colour messages through one routine, so the permanent check box looks the same
// whichever of them asks.
INT_PTR FileOpen::OnCtlColorBtn(HDC dc, HWND window) { return OnCtlColorStatic(dc, window); }

INT_PTR FileOpen::OnCtlColorListBox(HDC dc, HWND) {
    ::SetTextColor(dc, kJobsBlue);
    ::SetBkColor(dc, kJobsWhite);
    return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
}

INT_PTR FileOpen::OnCtlColorStatic(HDC dc, HWND window) {
    const int id = ::GetDlgCtrlID(window);
    for (int label : kJobsLabelIds) {
        // The check box passes this test on the first round, so it shares the labels' white on
        // dark without being in their table.
        if (id != label && id != IDC_JOBS_PERMANENT) continue;
        ::SetTextColor(dc, kJobsWhite);
        ::SetBkColor(dc, kLabelDark);
        return reinterpret_cast<INT_PTR>(GetDarkBrush());
    }
    for (int value : kJobsValueIds) {
        if (id != value) continue;
        ::SetTextColor(dc, kJobsBlue);
        ::SetBkColor(dc, kJobsWhite);
        return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
}

// Takes the name and mark from the queue at paint time, not from the list's stored text, so a
// changed mark shows on the next repaint.
void FileOpen::DrawJobItem(const DRAWITEMSTRUCT* item) {
    // Windows sends this item id when an empty list box needs its focus drawn; there is no row to
    // paint.
    if (item->itemID == static_cast<UINT>(-1)) return;
    const uint32_t count = queue_.GetCount();
    const int32_t index = StoredJobIndexOfRow(count, static_cast<int32_t>(item->itemID));
    if (index < 0) return;
    int32_t permanent = 0;
    std::u16string name;
    {
        ScopedLock hold(queue_.Lock());
        const PrintJob* job = queue_.GetJobAt(static_cast<uint32_t>(index));
        permanent = job->GetPermanent();
        name = job->GetJobName();
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // A null brush stands for a row that is not selected and for a failed creation alike; both are
    // filled white. Only a brush created here is deleted, not the stock one.
    const HBRUSH fill = selected ? ::CreateSolidBrush(kJobsSelectedFill) : nullptr;
    ::FillRect(item->hDC, &item->rcItem,
               fill != nullptr ? fill : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (fill != nullptr) ::DeleteObject(fill);
    // The previous font is kept and selected back at the end, because a font still selected in a
    // device context cannot be properly deleted later.
    const HGDIOBJ font = ::SelectObject(
        item->hDC, permanent != 0 && listFont_ != nullptr ? listFont_ : ::GetStockObject(SYSTEM_FONT));
    ::SetTextColor(item->hDC, selected ? kJobsWhite : (permanent != 0 ? kJobsBlack : kJobsBlue));
    ::SetBkColor(item->hDC, selected ? kJobsSelectedText : kJobsWhite);
    const std::wstring text = WideText(StoredJobRowText(static_cast<int32_t>(item->itemID), name));
    // DT_NOPREFIX keeps an ampersand in a job name as a character instead of an underline mark,
    // and a name too long for the row ends in dots.
    RECT r = item->rcItem;
    ::DrawTextW(item->hDC, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(item->hDC, font);
}

// The thumbnail of the job's current page, in the largest rectangle of the
// job's field proportions, drawn off screen and copied at once.
void FileOpen::DrawPreview(const DRAWITEMSTRUCT* item) {
    const RECT& area = item->rcItem;
    const int32_t index = IndexOfRow(row_);
    if (index < 0) {
        ::FillRect(item->hDC, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return;
    }
    int32_t fieldWidth = 0, fieldHeight = 0;
    std::wstring thumbnail;
    {
        ScopedLock hold(queue_.Lock());
        const PrintJob* job = queue_.GetJobAt(static_cast<uint32_t>(index));
        fieldWidth = job->GetFieldWidth();
        fieldHeight = job->GetFieldHeight();
        thumbnail = WideText(job->GetThumbnailName(-1));
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // Stays the whole area when the field or the control has no positive size, which also avoids
    // dividing by zero below.
    RECT picture = area;
    if (fieldWidth > 0 && fieldHeight > 0 && width > 0 && height > 0) {
        // Tries the full height first. For an area of 300 by 200 and a field of 24000 by 18000,
        // the width is 200 * 24000 / 18000 = 266; it fits, and the margin left is (300 - 266) / 2
        // = 17. The 64-bit product cannot overflow.
        const int64_t fitWidth = static_cast<int64_t>(height) * fieldWidth / fieldHeight;
        if (fitWidth <= width) {
            picture.left = area.left + static_cast<LONG>((width - fitWidth) / 2);
            picture.right = picture.left + static_cast<LONG>(fitWidth);
        } else {
            // Too wide at full height, so the full width is used. A field of 24000 by 12000 in 300
            // by 200 would need a width of 400, so the height becomes 150 with 25 above and below.
            const int64_t fitHeight = static_cast<int64_t>(width) * fieldHeight / fieldWidth;
            picture.top = area.top + static_cast<LONG>((height - fitHeight) / 2);
            picture.bottom = picture.top + static_cast<LONG>(fitHeight);
        }
    }
    const HDC memory = ::CreateCompatibleDC(item->hDC);
    const HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(item->hDC, width, height) : nullptr;
    // When either object cannot be made, nothing is drawn, and a memory context already created is
    // released.
    if (bitmap == nullptr) {
        if (memory != nullptr) ::DeleteDC(memory);
        return;
    }
    // The original bitmap is kept because ours must be selected out before it can be deleted. The
    // viewport shift set next maps the area's corner to the bitmap's 0,0, so the drawing can use
    // the control's own coordinates. It is reset before the copy.
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
    const HBRUSH grey = ::CreateSolidBrush(kPreviewGrey);
    ::FillRect(memory, &area, grey != nullptr ? grey : static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
    if (grey != nullptr) ::DeleteObject(grey);
    DrawBitmapFile(memory, picture, thumbnail.c_str(), true);
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    ::BitBlt(item->hDC, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

INT_PTR FileOpen::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    switch (controlId) {
    case IDC_HEADER: header_.DrawItem(item, false); return 1;
    case IDC_JOBS_LIST: DrawJobItem(item); return 1;
    case IDC_JOBS_PREVIEW: DrawPreview(item); return 1;
    default: break;
    }
    // Buttons are matched by window handle; what matches none of them goes to the frame.
    for (OwnerDrawButton* button : {&ok_, &save_, &delete_, &add_, &purge_, &cancel_}) {
        if (button->GetHandle() == item->hwndItem) {
            button->DrawItem(item, false);
            return 1;
        }
    }
    return frame_.DrawItem(controlId, item);
}

}  // namespace klv
