// The demonstration dialog: one of every control of the framework in the
// house look, shown on the display and captured to framework-demo.png (with
// the skinned message box in framework-message-box.png) for a person to see.
#include <gtest/gtest.h>

#include "common/framework/skin/SkinIds.h"
#include "common/framework/tests/win/TestIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/ComboBox.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dib.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/MessageBox.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/SharedBrushes.h"
#include "common/framework/win/SkinnedSlider.h"
#include "common/framework/win/StretchButton.h"
#include "common/framework/win/TextLabel.h"
#include "slider/win/SliderApi.h"

namespace klv {
namespace {

// The three push buttons share this set, so the differences between them on screen come from the
// item state and the flag passed in OnDrawItem, not from other pictures.
constexpr ButtonBitmaps kPushButton = {IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, 0,
                                       IDB_BUTTON_DISABLED};

// The template creates the controls; the members only attach to them in OnInitDialog and paint
// them from OnDrawItem. The window keeps the address of this object, so the object has to outlive
// the window.
class DemoDialog : public Dlg {
public:
    INT_PTR OnInitDialog(WPARAM, LPARAM) override {
        const HWND d = GetHandle();
        header_.Attach(d, IDC_HEADER);
        header_.SetNormalParts(IDB_HEADER_LEFT, IDB_HEADER_RIGHT, IDB_HEADER_MIDDLE, 0);
        header_.SetCaption(IDS_TEST_TITLE, nullptr);
        header_.SizeToBitmap();

        label_.SetWindow(::GetDlgItem(d, IDC_DEMO_LABEL));
        label_.SetText(L"Power (%)");
        label_.SetBackgroundMode(TRANSPARENT);
        label_.SetColours(RGB(255, 255, 255), kDarkDialogColour);
        spinLabel_.SetWindow(::GetDlgItem(d, IDC_DEMO_SPIN_LABEL));
        spinLabel_.SetText(L"Print mode");
        spinLabel_.SetBackgroundMode(TRANSPARENT);
        spinLabel_.SetColours(RGB(255, 255, 255), kDarkDialogColour);
        readout_.SetWindow(::GetDlgItem(d, IDC_DEMO_READOUT));
        readout_.SetText(L"  42.5");
        readout_.SetFont(L"Arial", 16);
        readout_.SetColours(RGB(0, 255, 0), RGB(0, 0, 0));

        // The body is attached first, so that ApplySkin has a real control to work on.
        spinner_.Body().Attach(d, IDC_DEMO_SPINNER);
        spinner_.ApplySkin();
        // The range is set before the position, so that 425 falls inside it. Of 1000 steps that is
        // 42.5 percent, the figure the readout shows.
        SliderSetRange(::GetDlgItem(d, IDC_DEMO_SLIDER), 0, 1000);
        SliderSetPos(::GetDlgItem(d, IDC_DEMO_SLIDER), 425);

        combo_.AttachDlgItem(d, IDC_DEMO_COMBO);
        // The entry is selected by looking up its text rather than by assuming index 2, because a
        // list box that sorts its entries need not keep the order in which they were added.
        for (const wchar_t* mode : {L"Raster", L"Vector", L"Combined"}) combo_.AddString(mode);
        ::SendMessageW(combo_.GetHandle(), CB_SETCURSEL, static_cast<WPARAM>(combo_.FindExact(L"Combined")),
                       0);

        // The tuples hold pointers to the members, so the loop sets up the buttons themselves and
        // not copies. SetBitmaps comes before SizeToBitmap, which needs a bitmap to take the size
        // from.
        for (auto [button, id, caption] :
             {std::tuple{&ok_, IDOK, 2046u}, std::tuple{&pressed_, IDC_DEMO_PRESSED, 2103u},
              std::tuple{&disabled_, IDC_DEMO_DISABLED, 2104u}}) {
            button->Attach(d, id);
            button->SetBitmaps(kPushButton);
            button->SetCaption(caption, nullptr);
            button->SizeToBitmap();
        }
        ok_.SetToolTip(L"Closes the dialog");
        // The frame is attached last, when the header it is given has been sized to its bitmap.
        frame_.Attach(d, header_.GetHandle());
        // A result of 1 lets the system give the keyboard focus to the first control.
        return 1;
    }
    // The system fills the dialog background with the returned brush and does not delete it. Both
    // tests create a SharedBrushes before their dialog, so the brush exists when the first paint
    // asks for it.
    INT_PTR OnCtlColorDlg(HDC, HWND) override { return reinterpret_cast<INT_PTR>(GetDarkBrush()); }
    // The system sends one message per owner-drawn control that needs painting, and the id picks
    // the member that paints it. A new owner-drawn control needs a case here, or it falls through
    // to the frame.
    INT_PTR OnDrawItem(UINT id, DRAWITEMSTRUCT* item) override {
        switch (id) {
        case IDC_HEADER: header_.DrawItem(item, false); return 1;
        case IDC_DEMO_LABEL: label_.Draw(item); return 1;
        case IDC_DEMO_SPIN_LABEL: spinLabel_.Draw(item); return 1;
        case IDC_DEMO_READOUT: readout_.Draw(item); return 1;
        case IDC_DEMO_SPINNER: spinner_.DrawItem(item); return 1;
        case IDOK: ok_.DrawItem(item, false); return 1;
        // The flag is true for this button alone, which shows the pressed look without a mouse
        // button being held down.
        case IDC_DEMO_PRESSED: pressed_.DrawItem(item, true); return 1;
        case IDC_DEMO_DISABLED: disabled_.DrawItem(item, false); return 1;
        // Ids not listed above go to the frame, and its answer is passed on so that an id it does
        // not know can count as unhandled.
        default: return frame_.DrawItem(id, item);
        }
    }

private:
    StretchButton header_;
    TextLabel label_, spinLabel_, readout_;
    SkinnedSlider spinner_;
    ComboBox combo_;
    OwnerDrawButton ok_, pressed_, disabled_;
    DialogFrame frame_;
};

// Captures the window from the screen through SaveWindowBitmap and writes
// the picture as PNG; counts the pixels of two house colours.
struct Picture {
    int dark = 0;
    int red = 0;
    // Stays false if the saved bitmap cannot be loaded, so a failed capture shows up in the tests
    // as a missing picture.
    bool written = false;
};

// The picture takes a detour through a file: SaveWindowBitmap writes the BMP, LoadDIB reads it
// back, and the pixels counted and written as PNG are those of the loaded copy.
Picture Capture(HWND window, const wchar_t* bmp, const wchar_t* png) {
    Picture picture;
    RECT rect;
    ::GetWindowRect(window, &rect);
    // The rectangle is in screen coordinates, so the source must be the screen's device context.
    // Whatever covers the window is captured with it, which is why the caller brings the dialog to
    // the top first.
    const HDC screen = ::GetDC(nullptr);
    SaveWindowBitmap(screen, rect, bmp);
    ::ReleaseDC(nullptr, screen);
    Dib dib;
    if (!LoadDIB(dib, bmp)) return picture;
    // Rows of a 24-bit DIB are padded to four bytes. For a width of 104: 2496 bits plus 31 is
    // 2527, divided by 8 is 315, and clearing the low two bits gives 312.
    const int stride = ((dib.width * 24 + 31) / 8) & ~3;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            const uint8_t* p = dib.bits + y * stride + 3 * x;
            // Each comparison counts as 0 or 1, so the sum is the number of matching pixels.
            picture.dark += p[0] == 0x70 && p[1] == 0x70 && p[2] == 0x72;  // B, G, R of 0x707072
            picture.red += p[0] == 0x00 && p[1] == 0x00 && p[2] == 0xCF;
        }
    // The PNG gets the width of the window, not that of the DIB, which is rounded up to a multiple
    // of four. A window 101 wide has a DIB of 104, and the three extra columns are left out; the
    // stride must still be that of the DIB.
    picture.written = test::WritePng(png, rect.right - rect.left, dib.height, dib.bits, stride);
    // Comes last because the counting and WritePng read from dib.bits.
    dib.Free();
    return picture;
}

TEST(DemoDialog, ShowsEveryControlInTheHouseLook) {
    test::UseTestBuild();
    // Has to exist before the dialog does, since painting asks for the dark brush.
    SharedBrushes brushes;
    DemoDialog demo;
    // A modeless dialog returns at once, which leaves the test free to capture and destroy it. The
    // last argument hands the object to DialogProcedure, which binds it at WM_INITDIALOG.
    const HWND dialog = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TEST_DEMO),
                                             nullptr, &DialogProcedure, reinterpret_cast<LPARAM>(&demo));
    ASSERT_NE(dialog, nullptr);
    ::SetCursorPos(0, 0);
    ::ShowWindow(dialog, SW_SHOW);
    ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::UpdateWindow(dialog);
    // The condition is never true, so the wait runs to its limit and the controls get time to
    // paint before the capture.
    test::PumpUntil([] { return false; }, 500);
    const Picture picture = Capture(dialog, L"framework-demo.bmp", L"framework-demo.png");
    EXPECT_TRUE(picture.written);
    EXPECT_GT(picture.dark, 1000);  // the dark dialog background
    EXPECT_GT(picture.red, 100);    // the red frame lines and header line
    ::DestroyWindow(dialog);
}

TEST(DemoDialog, MessageBoxPicture) {
    test::UseTestBuild();
    SharedBrushes brushes;
    Picture picture;
    // ShowMessageBox does not return until the box is answered, so the capture is armed
    // beforehand. The skinned box is recognised by its empty window text.
    test::WhenShown capture(
        ::GetCurrentThreadId(), [](HWND w) { return test::IsDialogWindow(w) && test::WindowText(w).empty(); },
        [&](HWND box) {
            ::Sleep(300);
            // The picture is taken before the answer is posted, because the answer closes the box.
            // IDOK is the first button, which MB_YESNO reports as IDYES.
            picture = Capture(box, L"framework-message-box.bmp", L"framework-message-box.png");
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(
        ShowMessageBox(nullptr, L"Delete the selected job from the queue? The job file is removed as well.",
                       L"Job Queue", MB_YESNO | MB_ICONQUESTION),
        IDYES);
    EXPECT_TRUE(picture.written);
    EXPECT_GT(picture.dark, 1000);
}

}  // namespace
}  // namespace klv
