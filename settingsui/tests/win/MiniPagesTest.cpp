// The Manual Control page's mini pages (Raster, Vector, Engraving Field)
// under Wine, hosted as the Manual Control page hosts them: a modeless
// property sheet made a child window, its pages on a private settings block,
// an owner-drawn Apply button they enable. Leaves the pictures
// settings-mini-raster.png and settings-mini-efield.png in the test's folder.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/FrameworkBuild.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/settings/PrinterSettings.h"
#include "harness/pictures/WindowPicture.h"
#include "settingsui/win/EfieldPage.h"
#include "settingsui/win/MiniPageIds.h"
#include "settingsui/win/RasterPage.h"
#include "settingsui/win/VectorPage.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "slider/win/SliderApi.h"

namespace klv::zrvgui {
namespace {

using namespace klv::test;

constexpr int32_t kZrvModel = 38;   // a two-beam capable model of family 3
constexpr int32_t kWideModel = 23;  // family 1: dual head, 8128 (32-inch) default page
// These are the values the tests compare with a pen's Mode. Zero means kRastVect, so a zeroed pen
// does not count as skipped.
constexpr uint32_t kRast = 1, kRastVect = 0, kVect = 2, kSkip = 3;
// Positions in the sheet. They must follow the order of pages[] in MiniSheet, because Page() and
// Show() hand them to the sheet as page indices.
constexpr int kRasterIndex = 0, kVectorIndex = 1, kEfieldIndex = 2;
// Replaces the whole style of the sheet's template, so DS_SETFONT has to be repeated here: it
// tells the dialog manager that font data follows the template header.
constexpr DWORD kSheetStyle = WS_CHILD | WS_TABSTOP | DS_SETFONT;

// Fixed answers in place of a real language database: three names, language 0 as the stored
// setting, no name ever found by DatabaseLanguageIndex, and writes dropped. The results therefore
// don't depend on the machine's own language choice.
class Languages final : public LanguageEnvironment {
public:
    bool ReadDatabaseLanguageNames(std::vector<std::u16string>& names) override {
        names = {u"English", u"Deutsch", u"Francais"};
        return true;
    }
    int32_t DatabaseLanguageIndex(std::u16string_view) override { return -1; }
    int32_t ReadLanguageSetting() override { return 0; }
    void WriteLanguageSetting(int32_t) override {}
};

// Builds the settings block the tests start from; a test then changes just the fields it is about.
// The memset matters: Twinbeam, FixtureType, MechTweak, RotorCircumference and DualHeadInstalled
// are not set below, and the tests count on them being zero.
PrinterSettings Block(uint32_t driverMode, int32_t model) {
    PrinterSettings b;
    std::memset(&b, 0, sizeof b);
    b.Size = kPrinterSettingsSize;
    b.MachineID = static_cast<uint32_t>(model);
    b.DriverMode = driverMode;
    b.PrintMode = 4;  // the old Normal
    b.PrintDir = 'U';
    b.DitherType = 1;
    // A digit's character code, here '4'. The density slider's position is this code minus 49, so
    // '4' sits at position 3.
    b.ImageDensity = 52;
    b.VectorOptimizer = 3;
    // Scales are kept in ten-thousandths: 10000 is shown as 1.0000.
    b.VectorXScale = b.VectorYScale = 10000;
    b.FieldWidthMils = 24000;
    // Page sizes are in tenths of a millimetre, and PageHeight is the one shown in the page's
    // Width box: 6096 reads 609.6 mm, or 24.000 inches. PageWidth belongs to the Height box.
    b.PageHeight = 6096;
    b.PageWidth = 3048;
    b.RotaryFactor = 10000;
    b.MetricPage = 1;
    // Contrast, Definition and Density are kept in tenths: 1000 is shown as 100, and 55 as 5.5.
    b.Contrast = 1000;
    b.Definition = 55;
    b.Density = 500;
    b.Enhanced = 1;
    for (int i = 0; i < kPrinterSettingsPens; ++i) {
        b.Pens[i].Mode = kVect;
        // The two tables differ so that a pen's Mode shows where it came from. The print mode test
        // expects the alternating pattern of Mode2 after mode 0, and the four raster pens of Mode3
        // after mode 2.
        b.Pens[i].Mode2 = i % 2 == 0 ? kRast : kVect;
        b.Pens[i].Mode3 = i < 4 ? kRast : kSkip;
    }
    return b;
}

// The three pages in a child modeless sheet of a host window, as the
// Manual Control page holds them.
class MiniSheet {
public:
    // Takes its own copy of the block, so the caller's block never changes and can open a second
    // sheet. The pages receive only the addresses of font_ and apply_ here; both are filled in
    // below, before PropertySheetW creates the first page.
    explicit MiniSheet(PrinterSettings block, int32_t model = kZrvModel)
        : block_(block)
        , raster_(&block_, &font_, &apply_, model)
        , vector_(&block_, &font_, &apply_)
        , efield_(&block_, &font_, &apply_) {
        const HINSTANCE module = ::GetModuleHandleW(nullptr);
        host_ = ::CreateWindowExW(0, L"STATIC", L"Mini sheet host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  760, 340, nullptr, nullptr, module, nullptr);
        // A stock object, so nothing has to delete it.
        font_ = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        // Starts disabled, so that finding it enabled later means a page did it.
        apply_.Create(BS_OWNERDRAW | WS_DISABLED, 640, 270, 80, 22, host_, IDC_ZG_APPLY, module);
        MiniPropPage* pages[] = {&raster_, &vector_, &efield_};
        PROPSHEETPAGEW records[3] = {};
        for (int i = 0; i < 3; ++i) {
            records[i].dwSize = sizeof records[i];
            records[i].hInstance = module;
            records[i].pszTemplate = MAKEINTRESOURCEW(pages[i]->TemplateId());
            records[i].pfnDlgProc = PageDialogProcedure;
            // The value stored is a Dlg pointer, made by a real cast before it becomes an integer.
            // Code that reads it back must cast to Dlg and not to a page class, as the two
            // addresses may differ.
            records[i].lParam = reinterpret_cast<LPARAM>(static_cast<Dlg*>(pages[i]));
        }
        PROPSHEETHEADERW header = {};
        header.dwSize = sizeof header;
        // PSH_PROPSHEETPAGE makes the sheet read ppsp as an array of records, PSH_USECALLBACK is
        // what gets Precreate called, and PSH_MODELESS makes PropertySheetW return at once with
        // the window handle. The start page is left at zero, which is the Raster page.
        header.dwFlags =
            PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_MODELESS | PSH_NOCONTEXTHELP;
        header.hwndParent = host_;
        header.hInstance = module;
        header.nPages = 3;
        header.ppsp = records;
        header.pfnCallback = &Precreate;
        sheet_ = reinterpret_cast<HWND>(::PropertySheetW(&header));
        if (sheet_ == nullptr) return;
        ::SetWindowSubclass(sheet_, &CountChanges, 0, reinterpret_cast<DWORD_PTR>(this));
        ::ShowWindow(sheet_, SW_SHOW);
        // Gives the windows time to handle their pending messages, such as the first paint, before
        // a test looks at them.
        PumpFor(50);
    }
    // The subclass goes first, so no message sent during the teardown reaches this object through
    // CountChanges. Destroying the host then takes the sheet and the Apply button with it, as they
    // are its children, while the page members are still alive.
    ~MiniSheet() {
        if (sheet_ != nullptr) ::RemoveWindowSubclass(sheet_, &CountChanges, 0);
        if (host_ != nullptr) ::DestroyWindow(host_);
    }
    // Not copyable, because the pages hold pointers into this very object.
    MiniSheet(const MiniSheet&) = delete;
    MiniSheet& operator=(const MiniSheet&) = delete;

    HWND Sheet() const { return sheet_; }
    // A property sheet creates a page's dialog when the page is first shown, so call Show() before
    // asking for any page but the Raster page.
    HWND Page(int index) const {
        return reinterpret_cast<HWND>(::SendMessageW(sheet_, PSM_INDEXTOHWND, static_cast<WPARAM>(index), 0));
    }
    void Show(int index) {
        ::SendMessageW(sheet_, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        PumpFor(30);
    }
    // Stores as Apply would: every page is asked, including those never shown, which must then
    // leave their fields in the block alone.
    void StoreAll() {
        raster_.StoreValues();
        vector_.StoreValues();
        efield_.StoreValues();
    }
    bool ApplyEnabled() const { return ::IsWindowEnabled(apply_.GetHandle()) != FALSE; }
    // Sets the button back, so that a later ApplyEnabled() reports the effect of the next step
    // alone.
    void DisableApply() { ::EnableWindow(apply_.GetHandle(), FALSE); }

    // The live block, not a copy: a reference kept by a test sees every later store.
    PrinterSettings& BlockRef() { return block_; }
    RasterPage& Raster() { return raster_; }
    VectorPage& Vector() { return vector_; }
    EfieldPage& Efield() { return efield_; }
    int Changes() const { return changes_; }

private:
    // The sheet calls this before its window exists, with the dialog template in the parameter.
    // This is the moment to turn the usual popup dialog into a child window, since the style is
    // taken from the template when the window is created.
    static int CALLBACK Precreate(HWND, UINT message, LPARAM parameter) {
        if (message != PSCB_PRECREATE || parameter == 0) return 0;
        auto* dialog = reinterpret_cast<DLGTEMPLATE*>(parameter);
        // An extended template starts with its version words.
        if (reinterpret_cast<const WORD*>(dialog)[1] == 0xFFFF) {
            // An extended template holds the version words, the help id, the extended style and
            // then the style, so counted in DWORDs these are entries 2 and 3. A plain template
            // begins with the style instead, which is why the two layouts need separate branches.
            auto* extended = reinterpret_cast<DWORD*>(dialog);
            extended[3] = kSheetStyle;  // style
            // Lets keyboard navigation pass from the host into the controls of the sheet.
            extended[2] = WS_EX_CONTROLPARENT;
        } else {
            dialog->style = kSheetStyle;
            dialog->dwExtendedStyle = WS_EX_CONTROLPARENT;
        }
        return 0;
    }
    static LRESULT CALLBACK CountChanges(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
        // Counting starts when the subclass is installed, after PropertySheetW has returned, so
        // notices sent while the sheet was being created are missed. Tests compare with a count
        // taken just before their step.
        if (message == kMiniSheetChanged) ++reinterpret_cast<MiniSheet*>(self)->changes_;
        return ::DefSubclassProc(window, message, wParam, lParam);
    }

    // The order of these members matters: block_, font_ and apply_ come before the pages that
    // point to them, so they are built earlier and destroyed later.
    PrinterSettings block_;
    HFONT font_ = nullptr;
    OwnerDrawButton apply_;
    RasterPage raster_;
    VectorPage vector_;
    EfieldPage efield_;
    HWND host_ = nullptr;
    HWND sheet_ = nullptr;
    int changes_ = 0;
};

// Sends the page the notice a control would send, without touching the control. It arrives even
// when the control is disabled, so a handler's own checks can be tested too.
void Command(HWND page, int id, int code) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// Sets the state before the notice, as the page's handler may read it. BM_SETCHECK sends no notice
// itself and does not clear the other radio buttons of a group, so tests that pick a radio button
// clear its partner by hand.
void Click(HWND page, int id, bool checked) {
    ::SendMessageW(::GetDlgItem(page, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Command(page, id, BN_CLICKED);
}

// Text is followed by the notice of a lost focus, which is when the page reads the box, brings the
// value into range and writes it back.
void Type(HWND page, int id, const wchar_t* text) {
    ::SetDlgItemTextW(page, id, text);
    Command(page, id, EN_KILLFOCUS);
}

std::wstring Text(HWND page, int id) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(page, id, text, 64);
    return text;
}

// Sends a slider's or spin button's notice with the usual scroll codes: 0 is a line up, 1 a line
// down, 3 a page down. The position in the high word is zero, so code 4, a released thumb, has to
// be sent by hand.
void Scroll(HWND page, int sliderId, int code, bool vertical) {
    ::SendMessageW(page, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, sliderId)));
}

// Finds the entry by its item data, so the order of the list does not matter. If the mode is not
// in the list, the selection stays as it was and the notice is still sent.
void SelectPrintMode(HWND page, int mode) {
    const HWND combo = ::GetDlgItem(page, IDC_RP_PRINT_MODE);
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == mode)
            ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // CB_SETCURSEL sends no notice to the parent, so the page has to be told separately.
    Command(page, IDC_RP_PRINT_MODE, CBN_SELENDOK);
}

// Reads the control's own style bit. IsWindowVisible would also look at the parents and report
// every control of a page in the background as hidden. A control that does not exist reads as
// hidden too.
bool Visible(HWND page, int id) {
    return (::GetWindowLongW(::GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0;
}
bool Enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }

class MiniPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const HINSTANCE module = ::GetModuleHandleW(nullptr);
        // Static, because InitLanguages is given its address and it has to outlive this function.
        static Languages languages;
        InitLanguages(module, &languages);
        ProcessLocalisation().SetStandardLanguageBases();
        // Comes after InitLanguages, since it takes the address of the current language's strings.
        SetFrameworkBuild(SettingsLibraryBuild(module, &CurrentLanguageStrings(), IDS_ZG_YES, IDS_ZG_NO));
        InitSettingsFile(L"ZRV");
        const std::u16string& path = GetSettingsFilePath();
        // Copied unit by unit, which loses nothing because both character types hold UTF-16 on
        // Windows. The part before the last backslash is the folder to create; if it already
        // exists the call just fails, and the result is not looked at.
        const std::wstring file(path.begin(), path.end());
        ::CreateDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
    }
    // The setting outlasts a test, and two tests switch it on, so each test starts by switching it
    // off.
    void SetUp() override { WriteSetting(kTwinbeamKey, 0); }
    SharedBrushes brushes_;
};

TEST_F(MiniPages, WineHostsTheChildSheetWithTheRasterPageAsItsStart) {
    MiniSheet mini(Block(kSettingsCallerDriver, kZrvModel));
    ASSERT_NE(mini.Sheet(), nullptr);
    EXPECT_TRUE(::GetWindowLongW(mini.Sheet(), GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(mini.Raster().Initialised());
    EXPECT_EQ(mini.Raster().PageIndex(), kRasterIndex);
    // Only the start page has a dialog so far; the others are initialised when they are first
    // shown.
    EXPECT_FALSE(mini.Vector().Initialised());
    EXPECT_FALSE(mini.Efield().Initialised());
    mini.Show(kEfieldIndex);
    EXPECT_TRUE(mini.Efield().Initialised());
    EXPECT_EQ(mini.Efield().PageIndex(), kEfieldIndex);
}

TEST_F(MiniPages, PagesNeverShownPassTheirFieldsThroughApply) {
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    block.VectorOptimizer = 7;  // outside the page's values: a shown page would keep it too
    // Above 1.1000, the highest scale the Vector page accepts. A page that stored without having
    // been shown could not leave this value as it is.
    block.VectorXScale = 12345;
    block.FixtureType = 2;
    block.PageHeight = 1;
    block.RotorCircumference = 3192;
    MiniSheet mini(block);
    // Neither page has a window yet, so Refresh() and the store that follows must cope without
    // controls.
    mini.Vector().Refresh();
    mini.Efield().Refresh();
    mini.StoreAll();
    const PrinterSettings& after = mini.BlockRef();
    EXPECT_EQ(after.VectorOptimizer, 7u);
    EXPECT_EQ(after.VectorXScale, 12345u);
    EXPECT_EQ(after.FixtureType, 2u);
    EXPECT_EQ(after.PageHeight, 1u);
    EXPECT_EQ(mini.Efield().SelectedLanguage(), 0);
}

TEST_F(MiniPages, EachPrintModeRewritesThePensAtOnceAndTellsTheSheet) {
    MiniSheet mini(Block(kSettingsCallerDriver, kZrvModel));
    const HWND page = mini.Page(kRasterIndex);
    // The old Normal shows as Normal and is stored as Normal.
    EXPECT_EQ(mini.Raster().CurrentPrintMode(), 0);
    // The page rewrites the stored value while it opens, before the user has done anything.
    EXPECT_EQ(mini.BlockRef().PrintMode, 0u);
    // For each mode: the Mode expected in every pen afterwards, and whether the Configure button
    // is shown.
    const struct {
        int mode;
        uint32_t modes[kPrinterSettingsPens];
        bool configure;
    } steps[] = {
        {1, {kRast, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip, kSkip}, false},
        {2, {kRast, kRast, kRast, kRast, kSkip, kSkip, kSkip, kSkip}, true},
        {0, {kRast, kVect, kRast, kVect, kRast, kVect, kRast, kVect}, false},
        {5, {kRast, kRastVect, kRast, kRast, kRastVect, kRast, kRast, kRast}, true},
    };
    int changes = mini.Changes();
    for (const auto& step : steps) {
        // Without this, the Apply button enabled by one step would make the check pass for all the
        // later ones.
        mini.DisableApply();
        SelectPrintMode(page, step.mode);
        EXPECT_EQ(mini.BlockRef().PrintMode, static_cast<uint32_t>(step.mode));
        for (int pen = 0; pen < kPrinterSettingsPens; ++pen)
            EXPECT_EQ(mini.BlockRef().Pens[pen].Mode, step.modes[pen]) << step.mode << " pen " << pen;
        // Exactly one notice for each selection: a second one would put the count ahead for this
        // step and those after it.
        EXPECT_EQ(mini.Changes(), ++changes) << step.mode;
        EXPECT_TRUE(mini.ApplyEnabled());
        EXPECT_EQ(Visible(page, IDC_RP_CONFIGURE), step.configure) << step.mode;
    }
    // 3D hides the enhancement boxes.
    SelectPrintMode(page, 2);
    EXPECT_FALSE(Visible(page, IDC_RP_ENABLE));
    EXPECT_FALSE(Enabled(page, IDC_RP_CONTRAST));
}

TEST_F(MiniPages, TheTwinbeamBoxConvertsTheDensityAndItsLabels) {
    WriteSetting(kTwinbeamKey, 1);
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    block.Twinbeam = 1;
    // The digit '8', which is slider position 7 and the eighth label.
    block.ImageDensity = 56;
    MiniSheet mini(block);
    const HWND page = mini.Page(kRasterIndex);
    ASSERT_TRUE(Visible(page, IDC_RP_TWINBEAM));
    EXPECT_EQ(SliderGetPos(::GetDlgItem(page, IDC_RP_DENSITY_SLIDER)), 7);
    EXPECT_TRUE(Visible(page, IDC_RP_TWINBEAM_LABEL_FIRST + 7));
    EXPECT_FALSE(Visible(page, IDC_RP_DENSITY_LABEL_FIRST));
    // The chosen density's number is white on red.
    PumpFor(50);
    WindowPicture eighth;
    ASSERT_TRUE(TakeWindowPicture(::GetDlgItem(page, IDC_RP_TWINBEAM_LABEL_FIRST + 7), eighth));
    int red = 0;
    // Counts pure red pixels. Red has to cover more than a third of the label, which leaves room
    // for the white digit and tells a filled background from a few coloured dots.
    for (uint32_t pixel : eighth.pixels) red += pixel == 0xFF0000 ? 1 : 0;
    EXPECT_GT(red, eighth.width * eighth.height / 3);

    Click(page, IDC_RP_TWINBEAM, false);
    EXPECT_EQ(mini.BlockRef().Twinbeam, 0u);
    // Eight steps become six: the top step '8' (56) turns into the top step '6' (54), at slider
    // position 5.
    EXPECT_EQ(mini.BlockRef().ImageDensity, 54u);
    EXPECT_EQ(SliderGetPos(::GetDlgItem(page, IDC_RP_DENSITY_SLIDER)), 5);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Visible(page, IDC_RP_DENSITY_LABEL_FIRST + i), i < 6) << i;
        EXPECT_FALSE(Visible(page, IDC_RP_TWINBEAM_LABEL_FIRST + i)) << i;
    }
}

TEST_F(MiniPages, RasterValuesAreShownTypedAndStored) {
    MiniSheet mini(Block(kSettingsCallerDriver, kZrvModel));
    const HWND page = mini.Page(kRasterIndex);
    EXPECT_EQ(Text(page, IDC_RP_CONTRAST), L"100");
    EXPECT_EQ(Text(page, IDC_RP_DEFINITION), L"5.5");
    mini.DisableApply();
    Type(page, IDC_RP_CONTRAST, L"12.34");
    EXPECT_TRUE(mini.ApplyEnabled());
    Type(page, IDC_RP_DEFINITION, L"-5");  // below the range: the lower end, never 100 %
    EXPECT_EQ(Text(page, IDC_RP_DEFINITION), L"0.0");
    // Tuning runs from -30 to 30 and is shown with its sign, so 45 becomes +30.
    Type(page, IDC_RP_TUNING, L"45");
    EXPECT_EQ(Text(page, IDC_RP_TUNING), L"+30");
    Scroll(page, IDC_RP_DENSITY_VALUE_SLIDER, 3, false);  // 500 → 600
    Scroll(page, IDC_RP_DENSITY_SLIDER, 1, false);        // '4' → '5'
    Click(page, IDC_RP_DITHER, true);                     // halftone → error diffusion
    Click(page, IDC_RP_DIRECTION, true);                  // up → down
    mini.StoreAll();
    const PrinterSettings& b = mini.BlockRef();
    // 12.34 is 123.4 tenths, and the fraction is dropped.
    EXPECT_EQ(b.Contrast, 123);
    EXPECT_EQ(b.Definition, 0);
    EXPECT_EQ(b.Density, 600);
    EXPECT_EQ(b.MechTweak, 30);
    EXPECT_EQ(b.ImageDensity, 53u);
    EXPECT_EQ(b.DitherType, 0u);
    EXPECT_EQ(b.PrintDir, static_cast<uint32_t>('D'));
    Type(page, IDC_RP_TUNING, L"-45");
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().MechTweak, -30);
}

TEST_F(MiniPages, RasterValuesOutsideTheSlidersAreNotStoredWhateverTheSliderKeeps) {
    // The slider library keeps its positions within its range; the page
    // stores only what the user chose.
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    // The digit '0', one below the slider's first position, which stands for '1' (49).
    block.ImageDensity = 48;
    block.MechTweak = 50;
    MiniSheet mini(block);
    const HWND page = mini.Page(kRasterIndex);
    EXPECT_EQ(Text(page, IDC_RP_TUNING), L"+50");
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().ImageDensity, 48u);
    EXPECT_EQ(mini.BlockRef().MechTweak, 50);
    Scroll(page, IDC_RP_DENSITY_SLIDER, 1, false);
    Scroll(page, IDC_RP_TUNING_SLIDER, 0, false);
    mini.StoreAll();
    // The step starts from the page's own 48 and gives 49. Starting from the slider, which can
    // only stand at position 0 or above, would have given 50.
    EXPECT_EQ(mini.BlockRef().ImageDensity, 49u);
    // One step down from 50 is still outside the range, so the value lands on the upper end.
    EXPECT_EQ(mini.BlockRef().MechTweak, 30);
    // A thumb let go: the slider reports where, in the high word.
    const int16_t left = -12;
    ::SendMessageW(page, WM_HSCROLL, MAKEWPARAM(4, 3),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, IDC_RP_DENSITY_SLIDER)));
    ::SendMessageW(page, WM_HSCROLL, MAKEWPARAM(4, static_cast<WORD>(left)),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, IDC_RP_TUNING_SLIDER)));
    // Position 3 is density 49 + 3 = 52. The tuning position -12 travels as 0xFFF4 in the high
    // word and must be read as a signed number, or it would come out as 65524.
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().ImageDensity, 52u);
    EXPECT_EQ(mini.BlockRef().MechTweak, -12);
}

TEST_F(MiniPages, FromTheControlPanelTheRenderingControlsAreDisabled) {
    // A driver mode of 0 stands for a caller other than the driver; that alone disables the
    // controls checked below.
    MiniSheet mini(Block(0, kZrvModel));
    const HWND page = mini.Page(kRasterIndex);
    for (int id : {IDC_RP_PRINT_MODE, IDC_RP_DIRECTION, IDC_RP_CONFIGURE, IDC_RP_TWINBEAM,
                   IDC_RP_DENSITY_SLIDER, IDC_RP_HALFTONE, IDC_RP_ERROR_DIFFUSION, IDC_RP_BLACK_AND_WHITE})
        EXPECT_FALSE(Enabled(page, id)) << id;
    for (int id : {IDC_RP_ENABLE, IDC_RP_TEXTURIZE, IDC_RP_CONTRAST, IDC_RP_CONTRAST_SLIDER, IDC_RP_TUNING,
                   IDC_RP_TUNING_SLIDER, IDC_RP_DITHER})
        EXPECT_TRUE(Enabled(page, id)) << id;
    Click(page, IDC_RP_DITHER, true);  // the picture does nothing here
    // The button is disabled, but Click() reaches the handler regardless, so the handler itself
    // must refuse to change the direction.
    Click(page, IDC_RP_DIRECTION, true);
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().DitherType, 1u);
    EXPECT_EQ(mini.BlockRef().PrintDir, static_cast<uint32_t>('U'));

    mini.Show(kVectorIndex);
    const HWND vector = mini.Page(kVectorIndex);
    Click(vector, IDC_VP_OPTIMIZER, false);
    // The block holds optimizer 3, enhance and sort, and the click on the picture must not move it
    // on.
    EXPECT_TRUE(::SendDlgItemMessageW(vector, IDC_VP_ENHANCE_AND_SORT, BM_GETCHECK, 0, 0) == BST_CHECKED);
    for (int id : {IDC_VP_NONE, IDC_VP_X, IDC_VP_Y_SPIN}) EXPECT_FALSE(Enabled(vector, id)) << id;
    mini.Show(kEfieldIndex);
    const HWND efield = mini.Page(kEfieldIndex);
    for (int id : {IDC_EP_WIDTH, IDC_EP_HEIGHT, IDC_EP_DIAMETER, IDC_EP_FACTOR, IDC_EP_WIDTH_SPIN,
                   IDC_EP_MAX_SIZE, IDC_EP_DUAL_HEAD, IDC_EP_ROTARY})
        EXPECT_FALSE(Enabled(efield, id)) << id;
    EXPECT_TRUE(Enabled(efield, IDC_EP_METRIC));
    EXPECT_TRUE(Enabled(efield, IDC_EP_LANGUAGE));
}

TEST_F(MiniPages, VectorScalesAndTheOptimizerPicture) {
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    block.VectorOptimizer = 0;
    MiniSheet mini(block);
    mini.Show(kVectorIndex);
    const HWND page = mini.Page(kVectorIndex);
    EXPECT_EQ(Text(page, IDC_VP_X), L"1.0000");
    Type(page, IDC_VP_X, L"0.5");
    EXPECT_EQ(Text(page, IDC_VP_X), L"0.9000");
    Type(page, IDC_VP_Y, L"1.2");
    // One step up from the upper end: the value stays at 1.1000.
    Scroll(page, IDC_VP_Y_SPIN, 0, true);
    EXPECT_EQ(Text(page, IDC_VP_Y), L"1.1000");
    Type(page, IDC_VP_X, L"-1");  // below the range, never 1.1000
    EXPECT_EQ(Text(page, IDC_VP_X), L"0.9000");
    // The picture cycles none → enhance and sort → enhance only → sort only.
    ASSERT_TRUE(::SendDlgItemMessageW(page, IDC_VP_NONE, BM_GETCHECK, 0, 0) == BST_CHECKED);
    const int order[] = {IDC_VP_ENHANCE_AND_SORT, IDC_VP_ENHANCE_ONLY, IDC_VP_SORT_ONLY, IDC_VP_NONE};
    for (int expected : order) {
        Command(page, IDC_VP_OPTIMIZER, BN_CLICKED);
        // Checks all four buttons on each turn, so a button left checked from the turn before is
        // caught as well.
        for (int id : order)
            EXPECT_EQ(::SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED, id == expected)
                << id;
    }
    // The loop ended on none, so one more click selects enhance and sort, stored as 3.
    Command(page, IDC_VP_OPTIMIZER, BN_CLICKED);
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().VectorOptimizer, 3u);
    EXPECT_EQ(mini.BlockRef().VectorXScale, 9000u);
    EXPECT_EQ(mini.BlockRef().VectorYScale, 11000u);
}

TEST_F(MiniPages, EngravingFieldSizesUnitsAndTheDualHead) {
    // The wide model is given in the block alone. The constructor's model argument goes to the
    // Raster page and keeps its default.
    MiniSheet mini(Block(kSettingsCallerDriver, kWideModel));
    mini.Show(kEfieldIndex);
    const HWND page = mini.Page(kEfieldIndex);
    EXPECT_EQ(Text(page, IDC_EP_WIDTH), L"609.6");
    const int changes = mini.Changes();
    Click(page, IDC_EP_INCHES, true);
    ::SendDlgItemMessageW(page, IDC_EP_METRIC, BM_SETCHECK, BST_UNCHECKED, 0);
    // Sent again because at the first notice both unit buttons were still checked; now only inches
    // is.
    Command(page, IDC_EP_INCHES, BN_CLICKED);
    EXPECT_EQ(Text(page, IDC_EP_WIDTH), L"24.000");
    EXPECT_GT(mini.Changes(), changes);  // the pen table's Z column follows
    EXPECT_FALSE(mini.Efield().MetricChecked());
    Type(page, IDC_EP_WIDTH, L"10");
    EXPECT_EQ(Text(page, IDC_EP_WIDTH), L"10.000");
    Type(page, IDC_EP_HEIGHT, L"0.5");
    // The smallest height is one inch, stored as 254.
    EXPECT_EQ(Text(page, IDC_EP_HEIGHT), L"1.000");
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().PageHeight, 2540u);
    EXPECT_EQ(mini.BlockRef().PageWidth, 254u);
    ASSERT_TRUE(Visible(page, IDC_EP_DUAL_HEAD));
    EXPECT_EQ(mini.Efield().WidthLimit(), 8128u);
    Click(page, IDC_EP_DUAL_HEAD, true);
    EXPECT_EQ(mini.Efield().WidthLimit(), 4064u);
    mini.StoreAll();
    // The width was 2540, well below the new limit, yet 4064 is stored: turning on the dual head
    // sets the width to the full half of the field and does not merely cap it.
    EXPECT_EQ(mini.BlockRef().PageHeight, 4064u);
    EXPECT_EQ(mini.BlockRef().DualHeadInstalled, 1u);
}

TEST_F(MiniPages, TheRotaryFixtureShowsAndStoresItsRotor) {
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    block.RotorCircumference = 0;
    MiniSheet mini(block);
    mini.Show(kEfieldIndex);
    const HWND page = mini.Page(kEfieldIndex);
    EXPECT_EQ(Text(page, IDC_EP_DIAMETER), L"");
    Click(page, IDC_EP_ROTARY, true);
    // With no circumference known, the page starts from one inch: 254 tenths of a millimetre
    // divided by pi is 80.9, or 8.1 mm. The Height box shows that circumference, padded to five
    // characters.
    EXPECT_EQ(Text(page, IDC_EP_DIAMETER), L"8.1 mm");
    EXPECT_EQ(Text(page, IDC_EP_HEIGHT), L" 25.4");
    EXPECT_FALSE(Enabled(page, IDC_EP_HEIGHT));
    Type(page, IDC_EP_DIAMETER, L"100");
    // The height follows the diameter: 100 mm times pi is 314.16 mm, stored as 3142.
    EXPECT_EQ(Text(page, IDC_EP_HEIGHT), L"314.2");
    Type(page, IDC_EP_DIAMETER, L"500");  // beyond the largest rotor: ignored
    EXPECT_EQ(Text(page, IDC_EP_DIAMETER), L"100.0 mm");
    Type(page, IDC_EP_FACTOR, L"1.2");
    // 1.0503 is the upper end of the factor's range.
    EXPECT_EQ(Text(page, IDC_EP_FACTOR), L"1.0503");
    mini.StoreAll();
    const PrinterSettings& b = mini.BlockRef();
    EXPECT_EQ(b.FixtureType, 1u);
    EXPECT_EQ(b.RotorCircumference, 3142u);
    EXPECT_EQ(b.PageWidth, 3142u);
    EXPECT_EQ(b.RotaryFactor, 10503u);
    Click(page, IDC_EP_INCHES, true);
    ::SendDlgItemMessageW(page, IDC_EP_METRIC, BM_SETCHECK, BST_UNCHECKED, 0);
    Type(page, IDC_EP_DIAMETER, L"4");
    mini.StoreAll();
    // Four inches are 1016 tenths of a millimetre; times pi that is 3191.9, rounded to 3192.
    EXPECT_EQ(mini.BlockRef().RotorCircumference, 3192u);
}

TEST_F(MiniPages, ACustomFixtureSurvivesApply) {
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    block.FixtureType = 2;  // set by the Materials page; the pens' Z offsets hold its height
    MiniSheet mini(block);
    mini.Show(kEfieldIndex);
    EXPECT_FALSE(::SendDlgItemMessageW(mini.Page(kEfieldIndex), IDC_EP_ROTARY, BM_GETCHECK, 0, 0) ==
                 BST_CHECKED);
    // The page has only an on or off box for the rotary fixture. Storing an unchecked box must not
    // turn type 2 into 0.
    mini.StoreAll();
    EXPECT_EQ(mini.BlockRef().FixtureType, 2u);
    EXPECT_EQ(mini.BlockRef().PageWidth, 3048u);
}

TEST_F(MiniPages, TheDriversMissingCircumferenceIsNeverADiameterOrAPageSize) {
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    // Not zero, so a test for zero alone would take it for a real circumference.
    block.RotorCircumference = 0xFFFFFFFF;  // what Defaults store from the driver
    {
        MiniSheet mini(block);
        mini.Show(kEfieldIndex);
        const HWND page = mini.Page(kEfieldIndex);
        mini.StoreAll();  // the fixture left off: the mark stays as it was
        EXPECT_EQ(mini.BlockRef().RotorCircumference, 0xFFFFFFFFu);
        EXPECT_EQ(mini.BlockRef().PageWidth, 3048u);
        Click(page, IDC_EP_ROTARY, true);
        EXPECT_EQ(Text(page, IDC_EP_DIAMETER), L"8.1 mm");
        EXPECT_EQ(Text(page, IDC_EP_HEIGHT), L" 25.4");
        mini.StoreAll();
        EXPECT_EQ(mini.BlockRef().RotorCircumference, 254u);
        EXPECT_EQ(mini.BlockRef().PageWidth, 254u);
    }
    // A rotary block whose page was never shown keeps its page size.
    block.FixtureType = 1;
    // The block still holds the missing mark, as the first sheet worked on its own copy. Taking
    // the circumference as the page size here would store the mark as PageWidth.
    MiniSheet unseen(block);
    unseen.StoreAll();
    EXPECT_EQ(unseen.BlockRef().PageWidth, 3048u);
}

TEST_F(MiniPages, LeavingAPageRedrawsItsTabButton) {
    MiniSheet mini(Block(kSettingsCallerDriver, kZrvModel));
    OwnerDrawButton& tab = mini.Raster().TabButton();
    ASSERT_TRUE(tab.Create(BS_OWNERDRAW, 0, 0, 96, 18, mini.Sheet(), IDC_MINI_TAB_RASTER,
                           ::GetModuleHandleW(nullptr)));
    PumpFor(30);
    ::ValidateRect(tab.GetHandle(), nullptr);
    RECT dirty = {};
    // Makes sure the button has nothing left to paint, so an update area found afterwards can only
    // come from the change of page.
    EXPECT_FALSE(::GetUpdateRect(tab.GetHandle(), &dirty, FALSE));
    ::SendMessageW(mini.Sheet(), PSM_SETCURSEL, kVectorIndex, 0);
    // The page was changed by a plain message and not by Show(), which pumps messages: the button
    // would have painted itself and its update area would be empty again.
    EXPECT_TRUE(::GetUpdateRect(tab.GetHandle(), &dirty, FALSE));
}

TEST_F(MiniPages, PicturesOfTheRasterAndEngravingFieldPages) {
    WriteSetting(kTwinbeamKey, 1);
    PrinterSettings block = Block(kSettingsCallerDriver, kZrvModel);
    block.FixtureType = 1;
    block.RotorCircumference = 3192;
    MiniSheet mini(block);
    PumpFor(200);
    WindowPicture shot;
    // The sliders' arrows show the library's skin (its frame colour), not
    // the slider library's own plain look painted over it.
    const HWND arrow = SliderGetLoButton(::GetDlgItem(mini.Page(kRasterIndex), IDC_RP_DENSITY_SLIDER));
    ASSERT_TRUE(TakeWindowPicture(arrow, shot));
    int frame = 0;
    for (uint32_t pixel : shot.pixels) frame += pixel == 0x404040 ? 1 : 0;
    // More frame-coloured pixels than one row holds, so a single line across the button is not
    // enough to pass.
    EXPECT_GT(frame, shot.width);
    ASSERT_TRUE(TakeWindowPicture(mini.Sheet(), shot));
    EXPECT_TRUE(SavePng(shot, (ProgramFolder() + L"\\settings-mini-raster.png").c_str()));
    mini.Show(kEfieldIndex);
    PumpFor(200);
    ASSERT_TRUE(TakeWindowPicture(mini.Sheet(), shot));
    EXPECT_TRUE(SavePng(shot, (ProgramFolder() + L"\\settings-mini-efield.png").c_str()));
}

}  // namespace
}  // namespace klv::zrvgui
