/*
 * Drives real slider windows with mouse messages and compares what their parent hears. ParentProc
 * logs scroll messages in gHeard and the ids of drawn parts in gDrawnParts, and passes drawing on
 * to gSkinned for the slider with id 77; SetUp empties both logs before each test. Mouse messages
 * are sent rather than posted, so the tests read the log right after a click. The last two tests
 * cover SkinnedSlider, which maps the cursor to a value and paints the parts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/framework/skin/SkinIds.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/MemoryCanvas.h"
#include "common/framework/win/SkinnedSlider.h"
#include "slider/win/SliderApi.h"

namespace klv {
namespace {

// What the slider's parent hears.
struct Heard {
    UINT message;
    // Low word of wParam, with the usual scroll bar codes: 0 and 1 for the low and high arrow, 2
    // and 3 for a page toward the low and high end, 5 while the thumb is dragged and 4 when it is
    // let go.
    WORD code;
    // High word of wParam, so it can carry no more than 65535.
    WORD position;
    HWND from;
};
std::vector<Heard> gHeard;
std::vector<UINT> gDrawnParts;
SkinnedSlider* gSkinned = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        gHeard.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        gDrawnParts.push_back(item->CtlID);
        // wParam holds the id of the whole slider and CtlID the part within it. The part is logged
        // before this test, so the log also covers sliders that nobody paints here.
        if (gSkinned == nullptr || wParam != 77) return FALSE;
        gSkinned->DrawItem(item);
        return TRUE;
    }
    default: return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseTestBuild();
        gHeard.clear();
        gDrawnParts.clear();
        // In later tests the class exists already and registering it fails, which is ignored: the
        // first registration stays in force.
        WNDCLASSW c = {};
        c.lpfnWndProc = &ParentProc;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = L"KlvSliderParent";
        ::RegisterClassW(&c);
        parent_ = ::CreateWindowExW(0, L"KlvSliderParent", L"sliders", WS_POPUP | WS_VISIBLE, 50, 50, 400,
                                    300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        // A test's SkinnedSlider is a local object and already gone here, so the pointer is
        // cleared before destroying the parent can send further messages.
        gSkinned = nullptr;
        ::DestroyWindow(parent_);
    }
    // The sliders are children of parent_ and are destroyed along with it in TearDown. No style
    // sets the direction; it follows from the width and height.
    HWND Make(int x, int y, int w, int h, int id) {
        return ::CreateWindowExW(0, KLV_SLIDER_CLASS, nullptr, WS_CHILD | WS_VISIBLE, x, y, w, h, parent_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
    }
    // Sends press and release straight to the part, in its own client coordinates, so the real
    // cursor plays no role.
    static void Click(HWND part, int x = 2, int y = 2) {
        ::SendMessageW(part, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(part, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    HWND parent_ = nullptr;
};

TEST_F(SliderTest, SpinnerArrowsSendLineCodesWithThePositionAndTheSlider) {
    // Taller than wide, hence vertical, which is why the parent hears WM_VSCROLL below.
    const HWND spinner = Make(10, 10, 13, 23, 77);
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(SliderIsHorizontal(spinner));
    ASSERT_TRUE(SliderSpinner(spinner));
    SliderSetRange(spinner, 0, 10);
    SliderSetPos(spinner, 5);
    Click(SliderGetLoButton(spinner));
    Click(SliderGetHiButton(spinner));
    Click(SliderGetHiButton(spinner));
    SliderSetPos(spinner, 10);
    Click(SliderGetHiButton(spinner));  // at the end: heard all the same
    ASSERT_EQ(gHeard.size(), 4u);
    // From 5 the low arrow leads to 4 and two clicks on the high arrow to 5 and 6. The last click
    // starts at 10, the end of the range, and stays there.
    const WORD codes[] = {0, 1, 1, 1};
    const WORD positions[] = {4, 5, 6, 10};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gHeard[i].message, static_cast<UINT>(WM_VSCROLL)) << i;
        EXPECT_EQ(gHeard[i].code, codes[i]) << i;
        EXPECT_EQ(gHeard[i].position, positions[i]) << i;
        EXPECT_EQ(gHeard[i].from, spinner) << i;
    }
    EXPECT_FALSE(::IsWindowVisible(SliderGetThumbButton(spinner)));
}

TEST_F(SliderTest, TrackPressesPageAndTheThumbDrags) {
    const HWND slider = Make(10, 50, 220, 20, 78);
    ASSERT_TRUE(SliderIsHorizontal(slider));
    SliderSetRange(slider, 0, 100);
    // At 50 of 100 the thumb sits midway, so x = 200 hits the bare track beyond it and pages up by
    // 10 to 60. The later press at x = 25 lies on the track before the thumb and pages back to 50.
    SliderSetPos(slider, 50);
    ::SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 10));
    ::SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(gHeard[0].code, 3);
    EXPECT_EQ(gHeard[0].position, 60);
    ::SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 10));
    ::SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(25, 10));
    EXPECT_EQ(gHeard.back().code, 2);
    EXPECT_EQ(gHeard.back().position, 50);

    // Drag the thumb from its centre to the far end of the track.
    gHeard.clear();
    const HWND thumb = SliderGetThumbButton(slider);
    RECT t;
    ::GetClientRect(thumb, &t);
    ::SendMessageW(thumb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.right / 2, 5));
    ::SendMessageW(thumb, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(t.right / 2 + 300, 5));
    ::SendMessageW(thumb, WM_LBUTTONUP, 0, MAKELPARAM(t.right / 2 + 300, 5));
    // The 300 pixels of the move exceed the whole slider's 220, so the position has to stop at
    // 100. The move is heard as code 5 and the release as code 4.
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].code, 5);
    EXPECT_EQ(gHeard[0].position, 100);
    EXPECT_EQ(gHeard[1].code, 4);
    EXPECT_EQ(SliderGetPos(slider), 100);
}

TEST_F(SliderTest, VerticalSlidersCountFromTheTop) {
    const HWND slider = Make(300, 10, 20, 200, 79);
    EXPECT_FALSE(SliderIsHorizontal(slider));
    SliderSetRange(slider, 0, 1000);
    SliderSetPos(slider, 0);
    RECT thumbAtLow, thumbAtHigh;
    ::GetWindowRect(SliderGetThumbButton(slider), &thumbAtLow);
    SliderSetPos(slider, 1000);
    ::GetWindowRect(SliderGetThumbButton(slider), &thumbAtHigh);
    EXPECT_LT(thumbAtLow.top, thumbAtHigh.top);
    Click(SliderGetLoButton(slider));  // the top arrow steps toward the low end
    EXPECT_EQ(gHeard.back().message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(gHeard.back().code, 0);
    EXPECT_EQ(SliderGetPos(slider), 999);
    // A position out of range is not refused: 5000 is cut to the high end and the call still
    // reports success.
    EXPECT_EQ(SliderSetPos(slider, 5000), TRUE);
    EXPECT_EQ(SliderGetPos(slider), 1000);  // kept in range
}

TEST_F(SliderTest, CallsOnAnotherWindowAnswerNothing) {
    // The parent is a window of another class and null is no window at all; the calls have to
    // answer zero, null or false for them.
    EXPECT_EQ(SliderGetPos(parent_), 0);
    EXPECT_EQ(SliderGetLoButton(parent_), nullptr);
    EXPECT_FALSE(SliderSetRange(parent_, 0, 5));
    EXPECT_FALSE(SliderSpinner(nullptr));
}

TEST_F(SliderTest, ValueAtCursorTable) {
    SkinnedSlider skinned;
    skinned.Body().Bind(Make(20, 100, 220, 20, 80));
    const HWND slider = skinned.Window();
    SliderSetRange(slider, 0, 1000);
    // A position that none of the cases below expects, so a result taken from the position instead
    // of the cursor would show.
    SliderSetPos(slider, 123);
    RECT low, high;
    ::GetWindowRect(SliderGetLoButton(slider), &low);
    ::GetWindowRect(SliderGetHiButton(slider), &high);
    // The track is just the gap between the two buttons, here 180 pixels for 1000 steps. So 45
    // pixels give 45 * 1000 / 180 = 250, and 18 pixels before its start give -100: the result is
    // not cut to the range.
    const int track = high.left - low.right;
    ASSERT_EQ(track, 180);
    const struct {
        const char* name;
        int x;
        int value;
    } cases[] = {
        {"low button's edge", low.right, 0},
        {"a quarter", low.right + 45, 250},
        {"middle", low.right + 90, 500},
        {"high button's edge", high.left, 1000},
        {"over the low button: below the low end", low.right - 18, -100},
    };
    for (const auto& c : cases) {
        ::SetCursorPos(c.x, low.top + 5);
        EXPECT_EQ(skinned.ValueAtCursor(), c.value) << c.name;
    }
    // With both ends at 7 there is no span to scale the cursor by, and the old position 123 no
    // longer fits.
    SliderSetRange(slider, 7, 7);
    EXPECT_EQ(skinned.ValueAtCursor(), 7);  // empty range: the position
}

TEST_F(SliderTest, SkinMakesASpinnerOfTheHouseBitmapsAndPaintsItsParts) {
    SkinnedSlider skinned;
    gSkinned = &skinned;
    // Id 77 is the one ParentProc has painted. The size of 20 x 40 differs from the expected 13 x
    // 23, so the checks show that ApplySkin resized the window.
    skinned.Body().Bind(Make(10, 10, 20, 40, 77));
    skinned.ApplySkin();
    RECT body, low, high;
    ::GetWindowRect(skinned.Window(), &body);
    ::GetWindowRect(skinned.LowButtonWindow(), &low);
    ::GetWindowRect(skinned.HighButtonWindow(), &high);
    EXPECT_EQ(body.right - body.left, 13);
    EXPECT_EQ(body.bottom - body.top, 23);
    EXPECT_EQ(low.bottom - low.top, 11);
    EXPECT_EQ(low.top, body.top);
    EXPECT_EQ(high.bottom, body.bottom);
    ::UpdateWindow(parent_);
    // The result is not checked, because a timeout shows up in the searches below. Parts can be
    // drawn more than once, so three entries alone do not prove that all of 0, 1 and 2 were drawn.
    test::PumpUntil([] { return gDrawnParts.size() >= 3; }, 1000);
    EXPECT_NE(std::find(gDrawnParts.begin(), gDrawnParts.end(), 0u), gDrawnParts.end());
    EXPECT_NE(std::find(gDrawnParts.begin(), gDrawnParts.end(), 1u), gDrawnParts.end());
    EXPECT_NE(std::find(gDrawnParts.begin(), gDrawnParts.end(), 2u), gDrawnParts.end());

    // Item id 4 draws nothing.
    const HDC screen = ::GetDC(nullptr);
    MemoryCanvas canvas(screen, 13, 23);
    ::ReleaseDC(nullptr, screen);
    RECT all = {0, 0, 13, 23};
    ::FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT item = {};
    item.CtlID = 4;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = canvas.Dc();
    item.rcItem = all;
    skinned.DrawItem(&item);
    // The canvas was filled with white, so its middle pixel tells whether anything was painted: it
    // stays white for id 4 and has to change for id 0.
    EXPECT_EQ(::GetPixel(canvas.Dc(), 6, 11), RGB(255, 255, 255));
    item.CtlID = 0;
    skinned.DrawItem(&item);
    EXPECT_NE(::GetPixel(canvas.Dc(), 6, 11), RGB(255, 255, 255));
}

}  // namespace
}  // namespace klv
