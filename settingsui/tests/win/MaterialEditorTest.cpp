// The material editor under Wine, opened from the Materials page of the
// library's test build (seeded materials that keep what is written): a new
// material stored, listed and applied twice; a standard material only as a
// copy with every power class; the category editor's new category; the
// values shown in the boxes' own formats; a new rubber-stamp material with a
// taper profile made in the rubber-stamp dialog, stored and committed.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "common/base/Thread.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/SharedFolder.h"
#include "common/settings/PrinterSettings.h"
#include "common/taper/TaperEntry.h"
#include "common/taper/win/ProfileTaperFile.h"
#include "settingsui/tests/win/LibraryLaunch.h"
#include "harness/pictures/WindowPicture.h"
#include "settingsui/win/MaterialEditIds.h"
#include "settingsui/win/LibraryMessageBoxIds.h"
#include "settingsui/win/RubberStampIds.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv {
namespace {

using namespace klv::test;

using test::LaunchCall;
using NameCall = int(__stdcall*)(int, int, wchar_t*, int);
using CodeCall = int(__stdcall*)(int);

constexpr wchar_t kSheetTitle[] = L"KLVGUI PROPSHEET";
constexpr DWORD kWaitMs = 10000;
constexpr int32_t kModel = 38;
constexpr int kEnglish = 0;
// The answers of the library's question boxes: its own box's first button
// is "Yes" in a question, the second "No".
constexpr int kYesButton = IDOK;
constexpr int kNoButton = IDCANCEL;

template <typename Call>
Call Export(HMODULE module, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

class Library {
public:
    Library() {
        module_ = ::LoadLibraryW((ProgramFolder() + L"\\ZRVGUI.DLL").c_str());
        if (module_ == nullptr) return;
        launch = Export<LaunchCall>(module_, "_LaunchPrinterUI@8");
        materialName = Export<NameCall>(module_, "StandInMaterialName");
        materialCategory = Export<CodeCall>(module_, "StandInMaterialCategory");
        powerRows = Export<CodeCall>(module_, "StandInPowerRows");
        materialTaper = Export<CodeCall>(module_, "StandInMaterialTaper");
        rasterPower = Export<CodeCall>(module_, "StandInRasterPower");
    }
    ~Library() {
        if (module_ != nullptr) ::FreeLibrary(module_);
    }
    std::wstring Name(int code, int language = kEnglish) const {
        wchar_t text[128] = L"";
        return materialName(code, language, text, 128) < 0 ? L"<none>" : text;
    }
    LaunchCall launch = nullptr;
    NameCall materialName = nullptr;
    CodeCall materialCategory = nullptr;
    CodeCall powerRows = nullptr;
    CodeCall materialTaper = nullptr;
    CodeCall rasterPower = nullptr;

private:
    HMODULE module_ = nullptr;
};

PrinterSettings Block() {
    PrinterSettings b;
    std::memset(&b, 0, sizeof b);
    b.Size = kPrinterSettingsSize;
    b.MachineID = kModel;
    b.DriverMode = kSettingsCallerDriver;
    b.MaxSpeed = 10000;
    b.MaxZMils = 12000;
    b.ImageDensity = 49;
    b.RasterDir = 'B';
    b.PrintDir = 'D';
    b.FieldHeightMils = 24000;
    b.FieldWidthMils = 36000;
    for (PrinterSettingsPen& pen : b.Pens) {
        pen.Speed = 500;
        pen.Power = 500;
        pen.Rate = 500;
        pen.Laser = 1;
    }
    return b;
}

// The export on a thread of its own; the sheet, the page and the editor live there.
class Launch : public test::LibraryLaunch {
public:
    Launch(LaunchCall call, PrinterSettings* block) : test::LibraryLaunch(call, nullptr, block) {}
    HWND Editor() const {
        return Find(
            [](HWND w) { return ::GetDlgItem(w, IDC_ME_3D_VALUES) != nullptr && ::IsWindowEnabled(w); });
    }
    bool EditorGone() const {
        return PumpUntil(
            [&] {
                return FindThreadWindow(ThreadId(), [](HWND w) {
                           return ::GetDlgItem(w, IDC_ME_3D_VALUES) != nullptr;
                       }) == nullptr;
            },
            kWaitMs);
    }
};

HWND Page(HWND sheet) { return reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

bool ChooseItem(HWND page, int listId, const wchar_t* text) {
    const HWND list = ::GetDlgItem(page, listId);
    const LRESULT item =
        ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (item == LB_ERR) return false;
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return true;
}

std::wstring Selected(HWND page, int listId) {
    const HWND list = ::GetDlgItem(page, listId);
    const LRESULT item = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (item == LB_ERR) return L"";
    wchar_t text[128] = L"";
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
}

// A press that may open a modal window: posted, so the test goes on.
void PostPress(HWND window, int id) {
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
}
void Press(HWND window, int id) {
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
}

// Types into a box and leaves it, as the operator does.
void Type(HWND dialog, int id, const wchar_t* text) {
    const HWND box = ::GetDlgItem(dialog, id);
    ::SetWindowTextW(box, text);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(box));
}

// The library's message box with the caption (the editors' own windows have
// no caption of their own while a material has no name).
// The library's own message box (its template 136), known by the caption
// in its header bar.
bool IsBox(HWND window, const wchar_t* caption) {
    return ::GetDlgItem(window, IDC_ZG_BOX_TEXT) != nullptr &&
           ::GetDlgItem(window, IDC_ZG_BOX_FRAME_BOTTOM) != nullptr &&
           WindowText(::GetDlgItem(window, IDC_ZG_BOX_HEADER)) == caption;
}

std::wstring ItemText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

class MaterialEditor : public ::testing::Test {
protected:
    void SetUp() override {
        InitSettingsFile(L"ZRV");
        const std::u16string& path = GetSettingsFilePath();
        const std::wstring file(path.begin(), path.end());
        ::CreateDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
        for (const char16_t* key : {kPowerTopKey, kPowerBottomKey, kDualHeadKey, kTwinbeamKey, kAirAssistKey,
                                    kRetailModeKey, kLangKey, kMetricKey})
            WriteSetting(key, 0);
        WriteSetting(kPowerTopKey, 30);
        WriteSetting(kWizardOnlyKey, 0);  // the template with the code box, Edit and New
    }
};

TEST_F(MaterialEditor, ANewMaterialIsStoredOnceUpdatedOnTheNextApplyAndListedByThePage) {
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"My Materials"));
    ASSERT_TRUE(Enabled(page, IDC_MP_NEW));
    PostPress(page, IDC_MP_NEW);
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);

    EXPECT_EQ(ItemText(editor, IDC_ME_CODE), L"9000");  // the first free customer code
    EXPECT_EQ(ItemText(editor, IDC_ME_NAME), L"");
    EXPECT_EQ(ItemText(editor, IDC_ME_WATTS), L"30W");
    EXPECT_TRUE(Enabled(editor, IDC_ME_APPLY));
    Type(editor, IDC_ME_NAME, L"Birch Ply");
    const struct {
        int box;
        const wchar_t *typed, *shown;
    } values[] = {
        {IDC_ME_RASTER_POWER, L"55.55", L"55.5%"},
        {IDC_ME_RASTER_SPEED, L"150", L"100%"},
        {IDC_ME_TUNING, L"5", L"+5"},
        {IDC_ME_TUNING, L"-31", L"-30"},
        {IDC_ME_MARK_PPI, L"5", L"10"},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.typed);
        Type(editor, v.box, v.typed);
        EXPECT_EQ(ItemText(editor, v.box), v.shown);
    }
    // A new material cuts nothing deep: any thickness is above its maximum
    // cutting depth and asks; a negative one is refused without a word.
    {
        WhenShown ask(
            launch.ThreadId(), [](HWND w) { return IsBox(w, L"Warning"); },
            [](HWND w) { ::PostMessageW(w, WM_COMMAND, kYesButton, 0); });
        Type(editor, IDC_ME_THICKNESS, L"0.125");
        EXPECT_TRUE(ask.Found());
    }
    EXPECT_EQ(ItemText(editor, IDC_ME_THICKNESS), L"0.125 \"");
    Type(editor, IDC_ME_THICKNESS, L"-5");
    EXPECT_EQ(ItemText(editor, IDC_ME_THICKNESS), L"0.125 \"");
    ::SendMessageW(::GetDlgItem(editor, IDC_ME_MM), BM_CLICK, 0, 0);
    EXPECT_EQ(ItemText(editor, IDC_ME_THICKNESS), L"3.2 mm");
    // Enhanced values show only while enhancements are on.
    EXPECT_FALSE(Enabled(editor, IDC_ME_CONTRAST));
    EXPECT_EQ(ItemText(editor, IDC_ME_CONTRAST), L"");
    ::CheckDlgButton(editor, IDC_ME_ENHANCED, BST_CHECKED);
    Press(editor, IDC_ME_ENHANCED);
    Type(editor, IDC_ME_CONTRAST, L"100");
    EXPECT_EQ(ItemText(editor, IDC_ME_CONTRAST), L"100");

    const std::wstring picture = ProgramFolder() + L"\\settings-library-material-editor.png";
    ::RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(300);
    WindowPicture shot;
    if (TakeWindowPicture(editor, shot)) SavePng(shot, picture.c_str());

    Press(editor, IDC_ME_APPLY);
    EXPECT_FALSE(Enabled(editor, IDC_ME_APPLY));
    EXPECT_EQ(library.Name(9000), L"Birch Ply");
    EXPECT_EQ(library.materialCategory(9000), 900);
    // A second Apply updates the stored material: no second insert, which the store refuses.
    Type(editor, IDC_ME_NAME, L"Birch Plywood");
    ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(IDC_ME_NOTES, EN_CHANGE), 0);
    EXPECT_TRUE(Enabled(editor, IDC_ME_APPLY));
    Press(editor, IDC_ME_APPLY);
    EXPECT_FALSE(Enabled(editor, IDC_ME_APPLY));
    EXPECT_EQ(library.Name(9000), L"Birch Plywood");

    PostPress(editor, IDCANCEL);
    ASSERT_TRUE(launch.EditorGone());
    EXPECT_EQ(Selected(page, IDC_MP_MATERIALS), L"Birch Plywood");
    EXPECT_EQ(ItemText(page, IDC_MP_CODE), L"9000");
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), 1);
    EXPECT_EQ(block.MaterialCode, 9000u);
    EXPECT_EQ(block.Pens[0].Power, 555u);  // 55.55 % as per mille, from the stored recipe
}

TEST_F(MaterialEditor, AStandardMaterialIsEditedOnlyAsACopyWithEveryPowerClass) {
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"Acrylic"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Cast Acrylic"));
    const auto warning = [](HWND w) { return IsBox(w, L"Warning"); };

    // No: the editor closes and nothing is stored.
    PostPress(page, IDC_MP_EDIT);
    HWND box = launch.Find(warning);
    ASSERT_NE(box, nullptr);
    ::PostMessageW(box, WM_COMMAND, kNoButton, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, kWaitMs));
    ASSERT_TRUE(launch.EditorGone());
    EXPECT_EQ(library.Name(9000), L"<none>");

    // Yes: a copy with the next customer code and the copy prefix.
    PostPress(page, IDC_MP_EDIT);
    box = launch.Find(warning);
    ASSERT_NE(box, nullptr);
    ::PostMessageW(box, WM_COMMAND, kYesButton, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, kWaitMs));
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);
    // The editor's setup goes on after the question.
    PumpUntil([&] { return !ItemText(editor, IDC_ME_CODE).empty(); }, kWaitMs);
    EXPECT_EQ(ItemText(editor, IDC_ME_CODE), L"9000");
    EXPECT_EQ(ItemText(editor, IDC_ME_NAME), L"Copy of Cast Acrylic");
    EXPECT_TRUE(Enabled(editor, IDC_ME_APPLY));
    // The cut flag off: the cutting boxes are empty and disabled.
    EXPECT_FALSE(Enabled(editor, IDC_ME_SHALLOW_POWER));
    EXPECT_EQ(ItemText(editor, IDC_ME_SHALLOW_POWER), L"");
    ::CheckDlgButton(editor, IDC_ME_CUT, BST_CHECKED);
    Press(editor, IDC_ME_CUT);
    EXPECT_EQ(ItemText(editor, IDC_ME_SHALLOW_POWER), L"30.0%");
    // A typed customer code that is taken keeps the old one.
    {
        WhenShown taken(
            launch.ThreadId(), [](HWND w) { return IsBox(w, L""); },
            [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDOK, 0); });
        ::SetWindowTextW(::GetDlgItem(editor, IDC_ME_CODE), L"9001");
        ::PostMessageW(editor, WM_COMMAND, MAKEWPARAM(IDC_ME_CODE, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(::GetDlgItem(editor, IDC_ME_CODE)));
        PumpUntil([&] { return taken.Found(); }, kWaitMs);
        EXPECT_TRUE(taken.Found());
    }
    PumpUntil([&] { return ItemText(editor, IDC_ME_CODE) == L"9000"; }, kWaitMs);
    EXPECT_EQ(ItemText(editor, IDC_ME_CODE), L"9000");
    // 3D mode shows the sixteen calibration values in order.
    ::SendMessageW(::GetDlgItem(editor, IDC_ME_MODE), CB_SETCURSEL, 1, 0);
    ::SendMessageW(editor, WM_COMMAND, MAKEWPARAM(IDC_ME_MODE, CBN_SELENDOK), 0);
    EXPECT_EQ(ItemText(editor, IDC_ME_3D_VALUES),
              L"0%, 6%, 12%, 18%, 24%, 30%, 36%, 42%, 48%, 54%, 60%, 66%, 72%, 78%, 84%, 90%, ");

    Press(editor, IDC_ME_APPLY);
    EXPECT_FALSE(Enabled(editor, IDC_ME_APPLY));
    EXPECT_EQ(library.Name(9000), L"Copy of Cast Acrylic");
    EXPECT_EQ(library.Name(9000, 1), L"Copy of Acrylglas gegossen");
    EXPECT_EQ(library.powerRows(9000), 27);
    EXPECT_EQ(library.Name(1001), L"Cast Acrylic");  // the standard material is untouched
    PostPress(editor, IDCANCEL);
    ASSERT_TRUE(launch.EditorGone());
}

TEST_F(MaterialEditor, TheCategoryEditorMakesACustomerCategoryForTheMaterial) {
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"My Materials"));
    PostPress(page, IDC_MP_NEW);
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);
    Type(editor, IDC_ME_NAME, L"Cork");
    ::PostMessageW(editor, WM_COMMAND, IDM_CATEGORY_ADD, 0);
    const HWND category = launch.Find([](HWND w) {
        return ::GetDlgItem(w, IDC_CE_NAME) != nullptr && ::GetDlgItem(w, IDC_ME_APPLY) == nullptr;
    });
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(ItemText(category, IDC_CE_ID), L"901");  // the next free id after 900
    EXPECT_FALSE(Enabled(category, IDOK));
    // 900 is not typed in: ignored without a word, the id comes back.
    Type(category, IDC_CE_ID, L"900");
    EXPECT_EQ(FindThreadWindow(launch.ThreadId(), [](HWND w) { return IsBox(w, L""); }), nullptr);
    EXPECT_EQ(ItemText(category, IDC_CE_ID), L"901");
    Type(category, IDC_CE_ID, L"950");
    EXPECT_EQ(ItemText(category, IDC_CE_ID), L"950");
    ::SetWindowTextW(::GetDlgItem(category, IDC_CE_NAME), L"\u0141\u00F3d\u017A");
    EXPECT_TRUE(Enabled(category, IDOK));
    PostPress(category, IDOK);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(category); }, kWaitMs));
    const HWND list = ::GetDlgItem(editor, IDC_ME_CATEGORY);
    wchar_t text[64] = L"";
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"\u0141\u00F3d\u017A");
    Press(editor, IDC_ME_APPLY);
    EXPECT_EQ(library.materialCategory(9000), 950);

    PostPress(editor, IDCANCEL);
    ASSERT_TRUE(launch.EditorGone());
    EXPECT_EQ(Selected(page, IDC_MP_CATEGORIES), L"\u0141\u00F3d\u017A");
    EXPECT_EQ(Selected(page, IDC_MP_MATERIALS), L"Cork");
}

TEST_F(MaterialEditor, ACustomerMaterialKeepsItsDepthsWithinItsMaximumAndIsDeleted) {
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"My Materials"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Custom Oak"));
    PostPress(page, IDC_MP_EDIT);
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);
    PumpUntil([&] { return !ItemText(editor, IDC_ME_CODE).empty(); }, kWaitMs);
    EXPECT_EQ(ItemText(editor, IDC_ME_CODE), L"9001");
    EXPECT_FALSE(Enabled(editor, IDC_ME_APPLY));  // nothing changed yet

    // The cut flag on: the stored values come back; a depth beyond the
    // maximum cutting depth (6350 um) is refused and becomes that depth.
    ::CheckDlgButton(editor, IDC_ME_CUT, BST_CHECKED);
    Press(editor, IDC_ME_CUT);
    EXPECT_EQ(ItemText(editor, IDC_ME_MAX_DEPTH), L"0.250 \"");
    EXPECT_EQ(ItemText(editor, IDC_ME_DEEP_DEPTH), L"0.250 \"");
    EXPECT_TRUE(Enabled(editor, IDC_ME_APPLY));
    {
        WhenShown refused(
            launch.ThreadId(), [](HWND w) { return IsBox(w, L"Warning"); },
            [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDOK, 0); });
        Type(editor, IDC_ME_SHALLOW_DEPTH, L"0.3");
        EXPECT_TRUE(refused.Found());
    }
    EXPECT_EQ(ItemText(editor, IDC_ME_SHALLOW_DEPTH), L"0.250 \"");
    Type(editor, IDC_ME_SHALLOW_DEPTH, L"-0.1");  // below every depth: refused, the value stays
    EXPECT_EQ(ItemText(editor, IDC_ME_SHALLOW_DEPTH), L"0.250 \"");

    // Delete, answered Yes: the material is gone from the store and the page.
    PostPress(editor, IDC_ME_DELETE);
    const HWND question = launch.Find([](HWND w) { return IsBox(w, L"Custom Oak"); });
    ASSERT_NE(question, nullptr);
    ::PostMessageW(question, WM_COMMAND, kYesButton, 0);
    ASSERT_TRUE(launch.EditorGone());
    EXPECT_EQ(library.Name(9001), L"<none>");
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page, IDC_MP_MATERIALS), LB_FINDSTRINGEXACT,
                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Custom Oak")),
              LB_ERR);
}

// Closing after a change, even unsaved, ends the editor with IDOK: the page
// reads its lists again and shows the category the editor made.
TEST_F(MaterialEditor, ClosingAfterAnUnsavedChangeStillHasThePageReload) {
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"My Materials"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Custom Oak"));
    PostPress(page, IDC_MP_EDIT);
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);
    ::PostMessageW(editor, WM_COMMAND, IDM_CATEGORY_ADD, 0);
    const HWND category = launch.Find([](HWND w) {
        return ::GetDlgItem(w, IDC_CE_NAME) != nullptr && ::GetDlgItem(w, IDC_ME_APPLY) == nullptr;
    });
    ASSERT_NE(category, nullptr);
    ::SetWindowTextW(::GetDlgItem(category, IDC_CE_NAME), L"Woods");
    PostPress(category, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(category); }, kWaitMs));
    // The editor stores the category after its dialog has gone.
    EXPECT_TRUE(PumpUntil([&] { return Enabled(editor, IDC_ME_APPLY); }, kWaitMs));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page, IDC_MP_CATEGORIES), LB_FINDSTRINGEXACT,
                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Woods")),
              LB_ERR);  // the page has not read its lists again yet

    PostPress(editor, IDCANCEL);
    const HWND question = launch.Find([](HWND w) { return IsBox(w, L"Save Changes"); });
    ASSERT_NE(question, nullptr);
    ::PostMessageW(question, WM_COMMAND, kNoButton, 0);
    ASSERT_TRUE(launch.EditorGone());
    EXPECT_TRUE(PumpUntil(
        [&] {
            return ::SendMessageW(::GetDlgItem(page, IDC_MP_CATEGORIES), LB_FINDSTRINGEXACT,
                                  static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Woods")) != LB_ERR;
        },
        kWaitMs));
    EXPECT_EQ(library.materialCategory(9001), 900);  // the material itself was not saved
}

// A process under the control panel's program name: the library writes its
// taper file as that process's user and writes nothing without it.
class PanelProcess {
public:
    PanelProcess() {
        quit_ = ::CreateEventW(nullptr, TRUE, FALSE, L"KlvZrvguiPanelStandInQuit");
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, L"KlvZrvguiPanelStandInReady");
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        const std::wstring path = ProgramFolder() + L"\\zrvcontrol.exe";
        if (::CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process_))
            ::WaitForSingleObject(ready_, kWaitMs);
    }
    ~PanelProcess() {
        if (quit_ != nullptr) ::SetEvent(quit_);
        if (process_.hProcess != nullptr) {
            ::WaitForSingleObject(process_.hProcess, kWaitMs);
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
        }
        if (quit_ != nullptr) ::CloseHandle(quit_);
        if (ready_ != nullptr) ::CloseHandle(ready_);
    }
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;
    bool Running() const { return process_.hProcess != nullptr; }

private:
    HANDLE quit_ = nullptr;
    HANDLE ready_ = nullptr;
    PROCESS_INFORMATION process_ = {};
};

// The library's taper file for the test's model, absent before and after.
class TaperFile {
public:
    TaperFile() {
        wchar_t folder[MAX_PATH] = L"";
        if (!GetCommonAppDataPath(folder, MAX_PATH, L"ZRV")) return;
        ::CreateDirectoryW(folder, nullptr);
        path_ = std::wstring(folder) + L"\\KLVTAPER.INI";
        Remove();
    }
    ~TaperFile() { Remove(); }
    TaperFile(const TaperFile&) = delete;
    TaperFile& operator=(const TaperFile&) = delete;
    const std::wstring& Path() const { return path_; }
    bool Exists() const {
        return !path_.empty() && ::GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

private:
    void Remove() {
        if (path_.empty()) return;
        ::DeleteFileW(path_.c_str());
        ::DeleteFileW((path_ + L".new").c_str());
    }
    std::wstring path_;
};

std::wstring ComboText(HWND dialog, int id, LRESULT item) {
    const HWND list = ::GetDlgItem(dialog, id);
    if (item < 0 || ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0) >= 64) return L"";
    wchar_t text[64] = L"";
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
}
std::wstring ComboSelection(HWND dialog, int id) {
    return ComboText(dialog, id, ::SendMessageW(::GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0));
}
void ChooseInCombo(HWND dialog, int id, LRESULT item) {
    ::SendMessageW(::GetDlgItem(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// The width the shoulder of a profile made from the first built-in one gets:
// 1 + the counts of its steps.
int32_t WidthOfFirstBuiltIn() {
    ShoulderSettings normal{};
    if (LoadShoulderProfile(&normal, 0, ShoulderNameIds::SettingsLibrary) != 1) return -1;
    EndShoulderAtWidth(normal);
    int32_t width = 1;
    for (const int32_t count : CompressProfile(normal)) width += count;
    return width;
}

std::u16string ShoulderNameOf(const ShoulderSettings& shoulder) {
    std::u16string name;
    for (const char16_t c : shoulder.ShoulderName) {
        if (c == u'\0') break;
        name += c;
    }
    return name;
}

// The whole path of a rubber-stamp material: New in a customer category, a
// name, a recipe and a taper made in the rubber-stamp dialog (opened by the
// "..." beside the print mode), Apply and Close; the page lists the
// material, and OK commits its pens and its shoulder into the caller's block.
TEST_F(MaterialEditor, ARubberStampMaterialWithATaperMadeInTheRubberStampDialogIsCommitted) {
    TaperFile taperFile;
    ASSERT_FALSE(taperFile.Path().empty());
    PanelProcess panel;
    ASSERT_TRUE(panel.Running());
    Library library;
    ASSERT_NE(library.launch, nullptr);
    ASSERT_NE(library.materialTaper, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"My Materials"));
    PostPress(page, IDC_MP_NEW);
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);
    Type(editor, IDC_ME_NAME, L"Stamp Rubber");
    Type(editor, IDC_ME_RASTER_POWER, L"40");
    Type(editor, IDC_ME_RASTER_SPEED, L"25");
    {
        // The page commits a material only with a thickness; a new one cuts
        // nothing deep, so any thickness asks first.
        WhenShown ask(
            launch.ThreadId(), [](HWND w) { return IsBox(w, L"Warning"); },
            [](HWND w) { ::PostMessageW(w, WM_COMMAND, kYesButton, 0); });
        Type(editor, IDC_ME_THICKNESS, L"0.125");
        EXPECT_TRUE(ask.Found());
    }

    // Without a taper file the list holds the five built-in profiles; the
    // "..." beside the print mode is there for Rubber Stamp.
    const HWND tapers = ::GetDlgItem(editor, IDC_ME_TAPER);
    EXPECT_EQ(::SendMessageW(tapers, CB_GETCOUNT, 0, 0), 5);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(editor, IDC_ME_REDUCTION)));
    ChooseInCombo(editor, IDC_ME_MODE, 2);
    EXPECT_TRUE(Enabled(editor, IDC_ME_TAPER));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(editor, IDC_ME_REDUCTION)));
    EXPECT_EQ(ComboSelection(editor, IDC_ME_TAPER), L"Normal Rubber Stamp");

    PostPress(editor, IDC_ME_REDUCTION);
    const HWND stamp = launch.Find([](HWND w) { return ::GetDlgItem(w, IDC_RS_LIST) != nullptr; });
    ASSERT_NE(stamp, nullptr);
    const HWND profiles = ::GetDlgItem(stamp, IDC_RS_LIST);
    EXPECT_EQ(::SendMessageW(profiles, LB_GETCURSEL, 0, 0), 0);  // the material's taper
    Press(stamp, IDC_RS_NEW);
    EXPECT_EQ(::SendMessageW(profiles, LB_GETCURSEL, 0, 0), 5);  // from a built-in: at the end
    ::SetWindowTextW(::GetDlgItem(stamp, IDC_RS_NAME), L"Deep Cut");
    Press(stamp, IDC_RS_RENAME);
    Type(stamp, IDC_RS_PERCENT_FIRST + 1, L"40");  // the first step at 40 %
    // A file that cannot be written is told in a box: the test would wait on it.
    PostPress(stamp, IDC_RS_APPLY);
    ASSERT_TRUE(PumpUntil([&] { return !Enabled(stamp, IDC_RS_APPLY); }, kWaitMs))
        << "a box: "
        << (FindThreadWindow(launch.ThreadId(),
                             [](HWND w) { return ::GetDlgItem(w, IDC_ZG_BOX_TEXT) != nullptr; })
                ? "yes"
                : "no");
    EXPECT_TRUE(taperFile.Exists());
    Press(stamp, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(stamp); }, kWaitMs));

    // The editor's list now offers the new profile after the built-in ones,
    // and the material takes it.
    EXPECT_TRUE(PumpUntil([&] { return ::SendMessageW(tapers, CB_GETCOUNT, 0, 0) == 6; }, kWaitMs));
    EXPECT_EQ(ComboText(editor, IDC_ME_TAPER, 5), L"Deep Cut");
    EXPECT_EQ(ComboSelection(editor, IDC_ME_TAPER), L"Deep Cut");
    EXPECT_TRUE(Enabled(editor, IDC_ME_APPLY));
    const std::wstring picture = ProgramFolder() + L"\\settings-library-material-editor-taper.png";
    ::RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(300);
    WindowPicture shot;
    if (TakeWindowPicture(editor, shot)) SavePng(shot, picture.c_str());
    Press(editor, IDC_ME_APPLY);
    EXPECT_FALSE(Enabled(editor, IDC_ME_APPLY));
    PostPress(editor, IDCANCEL);
    ASSERT_TRUE(launch.EditorGone());

    // The stand-in database holds the material, its names and its power row.
    EXPECT_EQ(library.Name(9000), L"Stamp Rubber");
    EXPECT_EQ(library.Name(9000, 1), L"Stamp Rubber");
    EXPECT_EQ(library.materialCategory(9000), 900);
    EXPECT_EQ(library.materialTaper(9000), 5);
    EXPECT_EQ(library.powerRows(9000), 1);
    EXPECT_EQ(library.rasterPower(9000), 4000);

    EXPECT_EQ(Selected(page, IDC_MP_MATERIALS), L"Stamp Rubber");
    Press(page, IDOK);
    EXPECT_EQ(launch.Result(), 1);
    EXPECT_EQ(block.MaterialCode, 9000u);
    EXPECT_EQ(block.PrintMode, 3u);
    EXPECT_EQ(block.Pens[0].Power, 400u);  // per mille
    EXPECT_EQ(block.Pens[0].Speed, 250u);
    EXPECT_EQ(block.Shoulder.ShoulderResourceID, 0);
    EXPECT_EQ(ShoulderNameOf(block.Shoulder), u"Deep Cut");
    EXPECT_EQ(block.Shoulder.ShoulderProfile[0], 0);
    EXPECT_EQ(block.Shoulder.ShoulderProfile[1], 400);
    const int32_t width = WidthOfFirstBuiltIn();
    EXPECT_GT(width, 1);
    EXPECT_EQ(block.Shoulder.ShoulderMils, width);
    EXPECT_EQ(block.Shoulder.ShoulderProfile[width], 1000);
}

// The taper file's profiles follow the built-in ones under the index that
// loads them: with "Name01" empty, "Soft" is index 7, not the seventh item.
TEST_F(MaterialEditor, ATaperOfTheFileIsStoredUnderTheIndexThatLoadsIt) {
    TaperFile taperFile;
    ASSERT_FALSE(taperFile.Path().empty());
    ASSERT_TRUE(SaveTaperProfileFile(taperFile.Path().c_str(), {u"Deep\t2,500", u"Soft\t1,100"},
                                     LibraryTaperFileForm()));
    ASSERT_TRUE(::WritePrivateProfileStringW(L"General", L"HowMany", L"3", taperFile.Path().c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(L"General", L"Name02", L"Soft", taperFile.Path().c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(L"General", L"Name01", L"", taperFile.Path().c_str()));
    Library library;
    ASSERT_NE(library.launch, nullptr);
    PrinterSettings block = Block();
    Launch launch(library.launch, &block);
    const HWND sheet = launch.Find([](HWND w) { return WindowText(w) == kSheetTitle; });
    ASSERT_NE(sheet, nullptr);
    const HWND page = Page(sheet);
    ASSERT_TRUE(ChooseItem(page, IDC_MP_CATEGORIES, L"My Materials"));
    ASSERT_TRUE(ChooseItem(page, IDC_MP_MATERIALS, L"Custom Oak"));
    PostPress(page, IDC_MP_EDIT);
    const HWND editor = launch.Editor();
    ASSERT_NE(editor, nullptr);
    PumpUntil([&] { return !ItemText(editor, IDC_ME_CODE).empty(); }, kWaitMs);
    ChooseInCombo(editor, IDC_ME_MODE, 2);
    const HWND tapers = ::GetDlgItem(editor, IDC_ME_TAPER);
    ASSERT_EQ(::SendMessageW(tapers, CB_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(ComboText(editor, IDC_ME_TAPER, 5), L"Deep");
    EXPECT_EQ(ComboText(editor, IDC_ME_TAPER, 6), L"Soft");
    ChooseInCombo(editor, IDC_ME_TAPER, 6);
    Press(editor, IDC_ME_APPLY);
    EXPECT_EQ(library.materialTaper(9001), 7);
    PostPress(editor, IDCANCEL);
    ASSERT_TRUE(launch.EditorGone());

    // Opened again, the editor shows the stored taper.
    PostPress(page, IDC_MP_EDIT);
    const HWND again = launch.Editor();
    ASSERT_NE(again, nullptr);
    PumpUntil([&] { return !ItemText(again, IDC_ME_CODE).empty(); }, kWaitMs);
    EXPECT_EQ(ComboSelection(again, IDC_ME_TAPER), L"Soft");
    PostPress(again, IDCANCEL);
    ASSERT_TRUE(launch.EditorGone());
}

}  // namespace
}  // namespace klv
