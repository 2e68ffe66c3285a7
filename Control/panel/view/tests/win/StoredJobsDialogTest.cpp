// The stored-jobs dialog (FileOpen) over a queue of jobs in a folder of the
// test's, run modally on a thread of its own and driven from the test's
// thread through its controls, its message boxes and its open and save
// dialogs (the file dialogs' system calls are the test's). It leaves two
// pictures: stored-jobs.png and stored-jobs-retail.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/view/win/FileOpen.h"
#include "Control/panel/view/win/StoredJobsIds.h"
#include "Control/panel/view/win/ViewIds.h"
#include "Control/panel/view/win/ViewPage.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/tests/win/OpenTestQueue.h"
#include "Control/queue/JobQueue.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/base/Thread.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/SharedBrushes.h"
#include "harness/pictures/WindowPicture.h"
#include "harness/spooler/TestFolder.h"

namespace klv {
namespace {

// The limit for one wait, in milliseconds; the polling loops below count their sleeps against it.
constexpr DWORD kWaitMs = 10000;
constexpr wchar_t kDialogTitle[] = L"Select A Print Job";

// The dialog calls this machine from its own thread while the test reads the counter from another,
// hence the atomic.
class StandInMachine final : public ViewMachine {
public:
    std::atomic<int> lcdMenuSignals{0};
    ViewMachineFacts Facts() const override { return {}; }
    bool SignalCommand(int index) override {
        // Signal 30 is the one counted, as the notice to the LCD menu; the others are accepted and
        // ignored.
        if (index == 30) ++lcdMenuSignals;
        return true;
    }
    LRESULT SendToPanel(UINT, WPARAM, LPARAM) override { return 1; }
};

// The open and save dialogs' system calls: they answer with the file the
// test chose (none: cancelled) and keep the title they were shown with.
struct FileChoice {
    std::wstring answer;
    std::wstring title;
    // Lets a test wait until a file dialog has been asked for, even when the answer is to cancel.
    int calls = 0;
};
// A global, because the system calls are plain function pointers with no room for a context. SetUp
// clears it, and a test sets the answer before it sends the command that will ask for it.
FileChoice g_choice;
BOOL WINAPI ChooseFile(OPENFILENAMEW* request) {
    ++g_choice.calls;
    g_choice.title = request->lpstrTitle != nullptr ? request->lpstrTitle : L"";
    if (g_choice.answer.empty()) return FALSE;
    // Copies at most nMaxFile characters with the closing zero, so a long answer is cut and does
    // not run past the caller's buffer.
    lstrcpynW(request->lpstrFile, g_choice.answer.c_str(), static_cast<int>(request->nMaxFile));
    return TRUE;
}
// Zero is how the common dialogs report that the user cancelled; any other value would make a
// FALSE from ChooseFile look like a failure.
DWORD WINAPI NoError() { return 0; }
// Open and save share one function, so a test tells them apart by the title that was kept.
const FileDialogCalls kTestFileDialogs = {&ChooseFile, &ChooseFile, &NoError};

// A 24-bit thumbnail: a blue field with a red ring, as a job's preview would be.
std::vector<uint8_t> Thumbnail(int width, int height) {
    // Bitmap rows are padded to a multiple of 4 bytes: 96 pixels take 288 bytes and need none,
    // while 33 pixels take 99 and are padded to 100.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageBytes = static_cast<uint32_t>(stride * height);
    // 54 bytes of headers (14 for the file, 40 for the picture) come before the pixels. Starting
    // from zeros covers the header fields that are not set below and the padding of the rows.
    std::vector<uint8_t> bytes(54 + imageBytes, 0);
    // Bitmap fields have their lowest byte first; writing byte by byte also avoids unaligned
    // 32-bit writes, since the fields start at offsets such as 2 and 10.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    // One plane, and 24 bits for each pixel. Both fields are 16 bits wide, and their upper bytes
    // are already zero.
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, imageBytes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 2, dy = y - height / 2;
            const int r2 = dx * dx + dy * dy;
            // The radii are compared squared, so no root is needed. For a height of 48 they are 19
            // and 14, and the ring covers squared distances from 196 to 361.
            const int outer = (height * 2 / 5) * (height * 2 / 5),
                      inner = (height * 3 / 10) * (height * 3 / 10);
            const bool ring = r2 <= outer && r2 >= inner;
            uint8_t* p = &bytes[54 + static_cast<size_t>(y) * stride + x * 3];
            p[0] = ring ? 0x20 : 0xF0;  // blue
            p[1] = ring ? 0x20 : 0xE0;
            // Bytes are stored as blue, green, red, so the large third value makes the ring red.
            p[2] = ring ? 0xE0 : 0xD0;
        }
    }
    return bytes;
}

// The house message box of a thread, shown with this caption (its window
// has no title of its own: the caption is drawn in its header).
const MessageBox* BoxObject(HWND window) {
    // The cast is not checked. It holds only for windows that keep a MessageBox pointer in their
    // user data, so it comes after MatchBox's other tests have narrowed the window down.
    return reinterpret_cast<const MessageBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}
// Goes through the enumeration's single parameter: the caption is the question, and found is the
// answer, null if no window matched.
struct BoxSearch {
    const wchar_t* caption;
    HWND found;
};
// Window enumeration callbacks are stdcall on 32-bit Windows: a lambda does not convert.
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter) {
    auto* s = reinterpret_cast<BoxSearch*>(parameter);
    // The cheap tests come first and shut out other windows, such as the dialog itself, which has
    // a title. Only what remains has its user data read as a message box.
    if (test::IsDialogWindow(window) && ::IsWindowVisible(window) && test::WindowText(window).empty() &&
        BoxObject(window) != nullptr && std::wstring(BoxObject(window)->CaptionText()) == s->caption) {
        s->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}
BOOL CALLBACK AnswerWindow(HWND window, LPARAM) {
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    ::PostMessageW(window, WM_COMMAND, IDNO, 0);
    // TRUE goes on to the thread's next window, so the dialog and any box over it are answered in
    // the same pass.
    return TRUE;
}
HWND FindBox(DWORD thread, const wchar_t* caption) {
    BoxSearch search{caption, nullptr};
    ::EnumThreadWindows(thread, &MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForTopLevel(const wchar_t* title) {
    // No messages are pumped here: the window belongs to another thread, which handles its own.
    // The loop gives up after about 10 seconds of sleeping and returns null.
    for (DWORD waited = 0; waited < kWaitMs; waited += 10) {
        const HWND window = ::FindWindowW(nullptr, title);
        if (window != nullptr && ::IsWindowVisible(window)) return window;
        ::Sleep(10);
    }
    return nullptr;
}

// Two threads work together here: runner_ owns the dialog and its boxes, while the test's thread
// sends or posts commands and reads the controls. Posting is needed wherever a command ends in a
// message box, since a sent one would not return before the box is answered.
class StoredJobsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        InitLanguages(::GetModuleHandleW(nullptr), nullptr);
        ProcessLocalisation().SetStandardLanguageBases();
        SetFrameworkBuild(ControlPanelBuild(::GetModuleHandleW(nullptr), &CurrentLanguageStrings()));
    }

    void SetUp() override {
        // The file choice and the units belong to the whole process, so a test that changed them
        // would otherwise affect the next.
        g_choice = {};
        SetMetric(kUnitsInches);
        queue_ = test::OpenTestQueue(queueHost_, host_, queueFolder_, L"Software\\KLV\\StoredJobsDialogTest");
    }

    void TearDown() override {
        // A test that failed half-way may leave a box open over the dialog:
        // every window of the dialog's thread is answered until it has gone.
        if (dialog_ != nullptr && ::IsWindow(dialog_)) {
            // Asked for while the window still exists; the thread's number is then good for every
            // pass of the loop.
            const DWORD thread = ::GetWindowThreadProcessId(dialog_, nullptr);
            for (int i = 0; i < 500 && ::IsWindow(dialog_); ++i) {
                ::EnumThreadWindows(thread, &AnswerWindow, 0);
                ::Sleep(20);
            }
        }
        // The dialog works on queue_ by reference, so its thread has to end before the queue is
        // released. This is also reached by tests that never started the thread.
        runner_.Join();
        SetMetric(kUnitsInches);
        queue_.reset();
    }

    // Jobs A (queue index count - 1) .. ; each with a thumbnail and a page thumbnail.
    void AddJobs(int count) {
        for (int i = 0; i < count; ++i) {
            std::vector<test::SamplePage> list{test::MakeSamplePage(0)};
            list.back().jobName = u"Job " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            const std::wstring spool = spoolFolder_ + L"\\job" + std::to_wstring(i) + L".tmp";
            ASSERT_TRUE(test::WriteFileBytes(spool, test::WriteSampleJob(list)));
            ASSERT_TRUE(queue_->AddJob(std::u16string(spool.begin(), spool.end()), 0, true));
            // The job just added is at index 0, whatever the number of jobs already there.
            PrintJob* job = queue_->GetJobAt(0);
            // A fixed time in place of that of the run, so the job's particulars do not change
            // from one run to the next.
            job->SetSpoolFileTime({2026, 12, 5, 18, 9, 30, 0, 0});
            const std::u16string thumbnail = job->GetThumbnailName(0);
            ASSERT_TRUE(test::WriteFileBytes(Wide(thumbnail), Thumbnail(96, 48)));
            // The page thumbnail is found by name: the spool file's full name with "_1.BMP" after
            // it. Its smaller size sets it apart from the job's own.
            ASSERT_TRUE(test::WriteFileBytes(Wide(job->GetPrintFile()) + L"_1.BMP", Thumbnail(32, 16)));
        }
        queue_->Select(0);
        // The queue's own saves and loads of the new jobs are over before the
        // test changes them.
        for (int i = 0; i < 500; ++i) {
            // Not loaded counts as busy, as does one job still saving. The lock is held only for
            // the look through the jobs and is free during the sleep, so the saves can finish.
            bool busy = !queue_->IsLoaded();
            {
                ScopedLock hold(queue_->Lock());
                for (uint32_t n = 0; n < queue_->GetCount(); ++n)
                    busy = busy || queue_->GetJobAt(n)->SavesRunning();
            }
            if (!busy) break;
            ::Sleep(10);
        }
    }

    // The three jobs of the pictures: "Job A" permanent (index 2), "Job B" on
    // the rotary fixture (index 1), "Job C" of a material (index 0).
    void ThreeJobs() {
        AddJobs(3);
        // The sample job is a rotary one of a material: these stand on the
        // table without one.
        for (uint32_t i = 0; i < 3; ++i) {
            queue_->GetJobAt(i)->SetFixture(0);
            queue_->GetJobAt(i)->SetMaterialCode(0);
        }
        PrintJob* a = queue_->GetJobAt(2);
        a->SetPermanent(1);
        a->SavePermanent(queue_->GetInfoFileName(2));
        PrintJob* b = queue_->GetJobAt(1);
        b->SetFixture(1);
        b->SetRotaryCircumf(12370);
        // Milliseconds: 754 s is shown as 0:12:34.
        b->SetTimer(754000);
        PrintJob* c = queue_->GetJobAt(0);
        c->SetMaterialCode(812);
        // Thousandths of an inch, shown as 0.125".
        c->SetMaterialThickness(125);
        c->SetTimer(3723000);
        // Written after all the settings above, so that the info files agree with the jobs in
        // memory.
        for (uint32_t i = 0; i < 3; ++i) queue_->GetJobAt(i)->WriteInfoFile(queue_->GetInfoFileName(i));
    }

    void Show(bool retail = false) {
        FileOpenOptions options;
        options.retail = retail;
        options.fileDialogs = &kTestFileDialogs;
        // The options are captured by value: this function can return while the dialog is still
        // running, and a reference to its local would then be dangling.
        runner_.Start([this, options] {
            // Made and shown on the same thread, as a window's messages go to the thread that
            // created it.
            FileOpen dialog(machine_, *queue_, options);
            // Written by the runner's thread; the test reads it only after Join.
            result_ = dialog.Show(nullptr);
        });
        dialog_ = WaitForTopLevel(kDialogTitle);
        ASSERT_NE(dialog_, nullptr);
        ::Sleep(100);
    }
    // Closes with the Close button; the dialog's result.
    INT_PTR Close() {
        ::PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
        // Show returns on the runner's thread once the posted command is handled; only after the
        // join is result_ the dialog's answer.
        runner_.Join();
        return result_;
    }

    HWND Item(int id) const { return ::GetDlgItem(dialog_, id); }
    std::wstring Value(int id) const { return test::WindowText(Item(id)); }
    std::wstring Row(int row) const {
        // LB_GETTEXT is given no length, so a row has to fit in these 300 characters. A row that
        // does not exist leaves the text empty.
        wchar_t text[300] = {};
        ::SendMessageW(Item(IDC_JOBS_LIST), LB_GETTEXT, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(text));
        return text;
    }
    int RowCount() const { return static_cast<int>(::SendMessageW(Item(IDC_JOBS_LIST), LB_GETCOUNT, 0, 0)); }
    // LB_SETCURSEL does not tell the parent about the change, so the notice that a click would
    // cause is sent by hand. Both are sent, so the particulars are up to date on return.
    void SelectRow(int row) {
        ::SendMessageW(Item(IDC_JOBS_LIST), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        ::SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDC_JOBS_LIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(Item(IDC_JOBS_LIST)));
    }
    // A command whose handler shows a box: posted, the box found by its caption.
    HWND CommandWithBox(int id, const wchar_t* caption) {
        ::PostMessageW(dialog_, WM_COMMAND, id, 0);
        return WaitForBox(caption);
    }
    // Looks only at windows of the dialog's thread, so a box with the same caption elsewhere is
    // not taken. Null after about 10 seconds.
    HWND WaitForBox(const wchar_t* caption) {
        const DWORD thread = ::GetWindowThreadProcessId(dialog_, nullptr);
        for (DWORD waited = 0; waited < kWaitMs; waited += 10) {
            if (const HWND box = FindBox(thread, caption)) {
                ::Sleep(50);
                return box;
            }
            ::Sleep(10);
        }
        return nullptr;
    }
    static bool BoxSays(HWND box, const std::wstring& text) {
        // Compares the text held by the box's object, the whole of it, and not what is drawn.
        return BoxObject(box) != nullptr && BoxObject(box)->Text() == text;
    }
    // Yes and OK are the box's first button, No its second.
    void Answer(HWND box, int button) {
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button == IDNO ? IDCANCEL : IDOK, BN_CLICKED), 0);
        // Waits until the box is gone: the next search by the same caption could otherwise find
        // this one again.
        for (int i = 0; i < 500 && ::IsWindow(box); ++i) ::Sleep(10);
    }
    // Everything is redrawn and given time to settle first, so the picture does not catch a
    // half-drawn dialog.
    void Picture(const wchar_t* name) {
        ::RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::Sleep(300);
        test::WindowPicture picture;
        ASSERT_TRUE(test::TakeWindowPicture(dialog_, picture));
        EXPECT_TRUE(test::SavePng(picture, name));
    }
    // A copy unit by unit, which keeps the text intact because wchar_t is 16 bits wide on Windows.
    static std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

    // The holders come first, so the folders are still there when the queue and all that uses them
    // are destroyed, and the paths below can be taken from them.
    test::TestFolder spoolFolderHolder_{L"jobs-spool"};
    test::TestFolder queueFolderHolder_{L"jobs-queue"};
    test::TestFolder savedFolderHolder_{L"jobs-saved"};
    const std::wstring spoolFolder_ = spoolFolderHolder_.Path();
    const std::wstring queueFolder_ = queueFolderHolder_.Path();
    const std::wstring savedFolder_ = savedFolderHolder_.Path();
    Win32QueueHost queueHost_;
    QueueHost host_ = queueHost_.Host();
    std::unique_ptr<JobQueue> queue_;
    SharedBrushes brushes_;
    StandInMachine machine_;
    Thread runner_;
    HWND dialog_ = nullptr;
    // Neither IDOK nor IDCANCEL, so a dialog that never returned cannot pass for one that was
    // closed.
    INT_PTR result_ = -1;
};

TEST_F(StoredJobsDialog, ThreeJobsWithTheirParticulars) {
    ThreeJobs();
    Show();
    ASSERT_EQ(RowCount(), 3);
    EXPECT_EQ(Row(0), L"1. Job A") << "the first row is the last queue index";
    EXPECT_EQ(Row(2), L"3. Job C");
    // Row = count - 1 - index: 3 - 1 - 0 = 2.
    EXPECT_EQ(::SendMessageW(Item(IDC_JOBS_LIST), LB_GETCURSEL, 0, 0), 2)
        << "the queue's selected job (index 0)";
    EXPECT_EQ(Value(IDC_JOBS_FILE), L"Job C");
    EXPECT_EQ(Value(IDC_JOBS_RUNTIME), L"1:02:03");
    EXPECT_EQ(Value(IDC_JOBS_FIXTURE), L"Standard Table");
    EXPECT_EQ(Value(IDC_JOBS_MATERIAL), L"") << "the materials database cannot be reached here";
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS_LABEL), L"Thickness:");
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS), L"0.125\"");
    EXPECT_EQ(::IsDlgButtonChecked(dialog_, IDC_JOBS_PERMANENT), BST_UNCHECKED);

    SelectRow(0);
    EXPECT_EQ(Value(IDC_JOBS_FILE), L"Job A");
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS), L"") << "no material, not rotary";
    EXPECT_EQ(::IsDlgButtonChecked(dialog_, IDC_JOBS_PERMANENT), BST_CHECKED);

    // The rotary job: 12370 (0.1 mm) of circumference is a 393.75 mm cylinder.
    SelectRow(1);
    // A rotary job has no thickness line; the same two fields show the cylinder's diameter
    // instead.
    EXPECT_EQ(Value(IDC_JOBS_FIXTURE), L"Rotary");
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS_LABEL), L"Diameter:");
    // 393.75 mm divided by 25.4 is 15.502 inches.
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS), L"15.502\"");
    EXPECT_EQ(Value(IDC_JOBS_RUNTIME), L"0:12:34");
    SetMetric(kUnitsMillimetres);
    // The row is selected again because the particulars are worked out at a selection; the change
    // of units alone is not expected to redraw them.
    SelectRow(1);
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS), L"393.8mm");
    SetMetric(kUnitsInches);
    SelectRow(1);
    Picture(L"stored-jobs.png");

    // Select: the queue selects the job and the LCD menu is told.
    ::PostMessageW(dialog_, WM_COMMAND, IDOK, 0);
    // The Select button ends the dialog itself, so the thread is joined here and Close is not
    // used.
    runner_.Join();
    EXPECT_EQ(result_, IDOK);
    // The middle row of three is also queue index 1, as 3 - 1 - 1 = 1.
    EXPECT_EQ(queue_->GetSelectedIndex(), 1u);
    // At least once: how often the menu is told is left open.
    EXPECT_GE(machine_.lcdMenuSignals.load(), 1);
}

TEST_F(StoredJobsDialog, RetailModeOffersOnlySelectAndClose) {
    ThreeJobs();
    Show(true);
    // Hidden and disabled are checked separately, since a hidden button that is still enabled
    // could be reached by its command.
    for (int id : {IDC_JOBS_SAVE, IDC_JOBS_ADD, IDC_JOBS_DELETE, IDC_JOBS_PURGE, IDC_JOBS_PERMANENT}) {
        EXPECT_FALSE(::IsWindowVisible(Item(id))) << id;
        EXPECT_FALSE(::IsWindowEnabled(Item(id))) << id;
    }
    EXPECT_TRUE(::IsWindowVisible(Item(IDOK)));
    EXPECT_TRUE(::IsWindowVisible(Item(IDCANCEL)));
    // A Delete key in the list is refused with the button.
    ::PostMessageW(dialog_, WM_COMMAND, IDC_JOBS_DELETE, 0);
    ::Sleep(200);
    // The command went straight to the dialog, past the hidden button. No box after the short wait
    // shows that it was refused before asking.
    EXPECT_EQ(FindBox(::GetWindowThreadProcessId(dialog_, nullptr), L"Delete"), nullptr);
    SelectRow(1);
    Picture(L"stored-jobs-retail.png");
    // Moving through the rows is not a change, so the dialog still ends as cancelled.
    EXPECT_EQ(Close(), IDCANCEL);
    EXPECT_EQ(queue_->GetCount(), 3u);
}

TEST_F(StoredJobsDialog, DeleteKeyAsksAndInsertOpensTheAddDialog) {
    ThreeJobs();
    Show();
    SelectRow(1);
    // A control sees a waiting key in WM_GETDLGCODE through this MSG; the list acts on Delete and
    // Insert there. The pointer is good on the dialog's thread too, as both are in one process and
    // the call waits for the answer.
    MSG key = {Item(IDC_JOBS_LIST), WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    ::SendMessageW(Item(IDC_JOBS_LIST), WM_GETDLGCODE, VK_DELETE, reinterpret_cast<LPARAM>(&key));
    // The sent message has already returned, so the key handler cannot have waited for the box
    // itself; otherwise this line would never be reached.
    const HWND box = WaitForBox(L"Delete");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(BoxSays(box, L"Delete this print job:  \"Job B\"?"));
    Answer(box, IDNO);
    EXPECT_EQ(queue_->GetCount(), 3u);

    key.wParam = VK_INSERT;
    ::SendMessageW(Item(IDC_JOBS_LIST), WM_GETDLGCODE, VK_INSERT, reinterpret_cast<LPARAM>(&key));
    // The test's answer is empty, so the add dialog counts as cancelled; waiting for the call
    // makes sure the title was asked for at all.
    for (int i = 0; i < 500 && g_choice.calls == 0; ++i) ::Sleep(10);
    EXPECT_EQ(g_choice.title, L"Load Print Job...");
    EXPECT_EQ(Close(), IDCANCEL) << "nothing changed";
}

TEST_F(StoredJobsDialog, DeletingAsksAndRefusesAPermanentJob) {
    ThreeJobs();
    Show();
    SelectRow(0);  // Job A, permanent
    // A permanent job gets the same caption but a refusal in place of a question, so only the text
    // tells the two boxes apart.
    HWND box = CommandWithBox(IDC_JOBS_DELETE, L"Delete");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(
        BoxSays(box, L"You cannot delete a Permanent file.  Unmark the file if you wish to delete it."));
    Answer(box, IDOK);
    EXPECT_EQ(queue_->GetCount(), 3u);

    SelectRow(2);  // Job C
    box = CommandWithBox(IDC_JOBS_DELETE, L"Delete");
    ASSERT_NE(box, nullptr);
    Answer(box, IDYES);
    // The box is gone before the deletion has finished on the dialog's thread, so the row count is
    // polled.
    for (int i = 0; i < 500 && RowCount() != 2; ++i) ::Sleep(10);
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Row(1), L"2. Job B");
    // Row 2 no longer exists, so the selection moves up to row 1 and is not lost.
    EXPECT_EQ(::SendMessageW(Item(IDC_JOBS_LIST), LB_GETCURSEL, 0, 0), 1)
        << "the row before the deleted last one";
    EXPECT_EQ(Close(), IDOK) << "a change ends with IDOK";
}

TEST_F(StoredJobsDialog, PurgeKeepsPermanentAndRunningJobs) {
    AddJobs(4);
    // With four jobs, index 3 is "Job A", 2 is "Job B", 1 is "Job C" and 0 is "Job D". A is kept
    // as permanent and C as running, so B and D go.
    PrintJob* permanent = queue_->GetJobAt(3);
    permanent->SetPermanent(1);
    permanent->SavePermanent(queue_->GetInfoFileName(3));
    queue_->SetActiveJob(1);
    queue_->SetMode(1);  // the queue runs index 1
    Show();
    const HWND box = CommandWithBox(IDC_JOBS_PURGE, L"Purge");
    ASSERT_NE(box, nullptr);
    Answer(box, IDYES);
    for (int i = 0; i < 500 && RowCount() != 2; ++i) ::Sleep(10);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Row(0), L"1. Job A");
    // The numbers are given anew from the rows left: "Job C" was third and is now second.
    EXPECT_EQ(Row(1), L"2. Job C");
    // Back to idle before closing, so the queue does not count as running while it is taken down.
    queue_->SetMode(0);
    EXPECT_EQ(Close(), IDOK);
}

// A job saved with "Save As" comes back with "Add...", its settings and
// thumbnails with it, under a spool file of the queue's own.
TEST_F(StoredJobsDialog, SavedJobComesBackWithItsSettingsAndThumbnails) {
    ThreeJobs();
    Show();
    SelectRow(2);  // Job C, material 812
    const std::wstring saved = savedFolder_ + L"\\x.emf";
    // Set before the command. That is sent and not posted, because no box is expected: on return
    // the files are there to be checked.
    g_choice.answer = saved;
    ::SendMessageW(dialog_, WM_COMMAND, IDC_JOBS_SAVE, 0);
    EXPECT_EQ(g_choice.title, L"Save File As...");
    // One saved job is four files, each named by adding to the full name: x.emf, x.emf.DAT,
    // x.emf.BMP and x.emf_1.BMP.
    for (const wchar_t* suffix : {L"", L".DAT", L".BMP"})
        EXPECT_NE(::GetFileAttributesW((saved + suffix).c_str()), INVALID_FILE_ATTRIBUTES) << suffix;
    EXPECT_NE(::GetFileAttributesW((saved + L"_1.BMP").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the page thumbnail";

    // Moves away from the last row, so the check below can tell "after the selected row" from "at
    // the end".
    SelectRow(0);
    g_choice.answer = saved + L".BMP";  // the saved thumbnail stands for its job
    ::SendMessageW(dialog_, WM_COMMAND, IDC_JOBS_ADD, 0);
    ASSERT_EQ(RowCount(), 4);
    EXPECT_EQ(::SendMessageW(Item(IDC_JOBS_LIST), LB_GETCURSEL, 0, 0), 1) << "the added job, after the row";
    EXPECT_EQ(Value(IDC_JOBS_FILE), L"Job C");
    EXPECT_EQ(Value(IDC_JOBS_THICKNESS), L"0.125\"") << "the saved settings: material and thickness";
    EXPECT_EQ(Close(), IDOK);

    // Row 1 of four jobs is queue index 4 - 1 - 1 = 2. The queue is read only after the dialog's
    // thread has ended.
    PrintJob* added = queue_->GetJobAt(2);
    EXPECT_EQ(added->GetMaterialCode(), 812);
    EXPECT_NE(Wide(added->GetPrintFile()), saved) << "the queue's own copy, not the saved file";
    EXPECT_NE(::GetFileAttributesW(Wide(added->GetPrintFile()).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(Wide(added->GetThumbnailName(0)).c_str()), INVALID_FILE_ATTRIBUTES);
    // The page thumbnail too has to be copied under the name of the new spool file, or it would
    // not be found for this job.
    EXPECT_NE(::GetFileAttributesW((Wide(added->GetPrintFile()) + L"_1.BMP").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(StoredJobsDialog, AFailedSaveIsReported) {
    ThreeJobs();
    Show();
    // The folder does not exist, so the file cannot be created, whatever the rights of the
    // account.
    g_choice.answer = savedFolder_ + L"\\missing folder\\x.emf";
    const HWND box = CommandWithBox(IDC_JOBS_SAVE, L"Save As...");
    ASSERT_NE(box, nullptr) << "the operator must not believe the job is saved";
    EXPECT_TRUE(BoxSays(box, L"The print job could not be saved as \"" + g_choice.answer + L"\"."));
    Answer(box, IDOK);
    // A save that failed changed nothing in the queue, so the dialog ends as cancelled.
    EXPECT_EQ(Close(), IDCANCEL);
}

// The main view's Open button: the page hides while the dialog is shown,
// and a change made there (a deletion) refreshes its job list.
TEST_F(StoredJobsDialog, TheMainViewRefreshesAfterAChangeAndShowsTheSelectedJob) {
    ThreeJobs();
    StandInMachine machine;
    class NoJog final : public JogOutputs {
    public:
        bool Signal(int) override { return true; }
        bool StartTimer(int) override { return true; }
        void StopTimer(int) override {}
        void PollStatusFast() override {}
    } outputs;
    JogControl jog(outputs);
    ViewPageRefs refs;
    refs.jog = &jog;
    refs.machine = &machine;
    refs.queue = queue_.get();
    // Declared after the jog, outputs and machine it points to, so it is destroyed before them.
    std::unique_ptr<ViewPage> page = MakeViewPage(0, refs);
    ASSERT_NE(page, nullptr);
    page->UseStoredJobsFileDialogs(&kTestFileDialogs);
    const HWND sheet = test::CreateOnePageSheet(page.get(), IDD_VIEW_PAGE);
    ASSERT_NE(sheet, nullptr);
    ::ShowWindow(sheet, SW_SHOW);
    const HWND jobList = page->Control(IDC_VIEW_JOB_LIST);
    EXPECT_EQ(::SendMessageW(jobList, CB_GETCOUNT, 0, 0), 3);

    ::SendMessageW(page->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_VIEW_OPEN, BN_CLICKED),
                   reinterpret_cast<LPARAM>(page->Control(IDC_VIEW_OPEN)));
    // The page belongs to this thread, so messages are pumped while waiting; the fixture's dialog_
    // is set on the way, which lets TearDown close the dialog if the test stops early.
    ASSERT_TRUE(test::PumpUntil([&] { return (dialog_ = ::FindWindowW(nullptr, kDialogTitle)) != nullptr; },
                                kWaitMs));
    EXPECT_FALSE(::IsWindowVisible(page->GetHandle())) << "the page hides while the dialog is shown";
    // The jog keys are refused as well, since the operator cannot see the page they would act on.
    EXPECT_FALSE(page->KeyJogAllowed());
    ::PostMessageW(dialog_, WM_COMMAND, IDC_JOBS_DELETE, 0);  // the selected job, "Job C"
    HWND box = nullptr;
    const DWORD thread = ::GetWindowThreadProcessId(dialog_, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] { return (box = FindBox(thread, L"Delete")) != nullptr; }, kWaitMs));
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The dialog is closed only after the deletion is done, so that it ends with a change to
    // report.
    ASSERT_TRUE(test::PumpUntil([&] { return queue_->GetCount() == 2; }, kWaitMs));
    ::PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
    // The page has to be visible again and its list down to two jobs; the refresh may come after
    // the page is shown, so both are awaited together.
    EXPECT_TRUE(test::PumpUntil(
        [&] {
            return ::IsWindowVisible(page->GetHandle()) && ::SendMessageW(jobList, CB_GETCOUNT, 0, 0) == 2;
        },
        kWaitMs));
    EXPECT_TRUE(page->KeyJogAllowed());
    EXPECT_TRUE(::IsWindowEnabled(page->GetHandle()));

    // Open again, pick the first row ("Job A", queue index 1 now) and Select:
    // the main view shows that job.
    ::SendMessageW(page->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_VIEW_OPEN, BN_CLICKED),
                   reinterpret_cast<LPARAM>(page->Control(IDC_VIEW_OPEN)));
    ASSERT_TRUE(test::PumpUntil(
        [&] {
            dialog_ = ::FindWindowW(nullptr, kDialogTitle);
            // Existing is not enough here: the dialog has to be visible before the row is
            // selected, as by then its list should be filled.
            return dialog_ != nullptr && ::IsWindowVisible(dialog_);
        },
        kWaitMs));
    SelectRow(0);
    ::PostMessageW(dialog_, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(test::PumpUntil(
        [&] { return ::IsWindowVisible(page->GetHandle()) && ::IsWindowEnabled(page->GetHandle()); },
        kWaitMs));
    EXPECT_EQ(queue_->GetSelectedIndex(), 1u);
    EXPECT_EQ(::SendMessageW(jobList, CB_GETCURSEL, 0, 0), 0);
    // Queue index 1 of two jobs: 2 - 1 = 1, the first in the list.
    EXPECT_EQ(test::WindowText(page->Control(IDC_VIEW_JOB_NUMBER)), L"1 of 2");
    // The dialog is closed, so TearDown must not look at the old handle, which Windows may give to
    // another window.
    dialog_ = nullptr;
    ::DestroyWindow(sheet);
}

}  // namespace
}  // namespace klv
