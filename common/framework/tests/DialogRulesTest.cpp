/*
 * Checks the window-free rules behind the skinned dialogs: button looks, message box buttons and
 * results, slider positions and anchored placement. Every test is a table of inputs and expected
 * answers run through plain functions, so no window or message loop is needed.
 */
#include <gtest/gtest.h>

#include "common/framework/AnchorLayout.h"
#include "common/framework/ButtonState.h"
#include "common/framework/MessageBoxRules.h"
#include "common/framework/SliderPosition.h"

namespace klv {
namespace {

constexpr uint32_t kSel = kItemStateSelected, kDis = kItemStateDisabled, kHot = kItemStateHotLight;
constexpr uint32_t kAll = kItemActionDrawEntire;

// Both kinds put pressed first, but then differ: an owner-drawn button shows disabled before
// hover, a stretch button hover before disabled. The hot-light state counts as hover for both.
TEST(ButtonLook, PrecedenceOfTheTwoButtonKinds) {
    using L = ButtonLook;
    // The request's four values are the item state, the draw action, the forced-pressed flag and
    // the hover flag.
    const struct {
        const char* name;
        ButtonDrawRequest request;
        ButtonLook ownerDrawn;
        ButtonLook stretch;
    } cases[] = {
        {"selected wins over everything", {kSel | kDis | kHot, kAll, false, true}, L::Pressed, L::Pressed},
        {"forced pressed", {0, 0, true, false}, L::Pressed, L::Pressed},
        {"disabled and hovered", {kDis, kAll, false, true}, L::Disabled, L::Hover},
        {"disabled and hot-lit", {kDis | kHot, kAll, false, false}, L::Disabled, L::Hover},
        {"disabled only", {kDis, 0, false, false}, L::Disabled, L::Disabled},
        {"hover flag without a full draw", {0, 0, false, true}, L::Hover, L::Hover},
        {"full draw", {0, kAll, false, false}, L::Normal, L::Normal},
        {"bit 0x10 of the action", {0, kItemActionExtraDraw, false, false}, L::Normal, L::None},
        {"a focus change alone", {0, 0x4, false, false}, L::None, L::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseOwnerDrawButtonLook(c.request), c.ownerDrawn) << c.name;
        EXPECT_EQ(ChooseStretchButtonLook(c.request), c.stretch) << c.name;
    }
}

// The close results are tried with 1, 2 and 0, because 0 separates boxes that return the value
// itself from those that turn anything but 1 into Cancel or No.
TEST(MessageBoxRules, ButtonsAndResults) {
    const MessageBoxCaptionIds ids{2046, 2047, 2048, 2049};
    // 0x24 carries an icon flag and must act like 0x04, so the button set is read through the
    // mask. 0x03 shows one button without a caption, yet its close results match those of
    // OK/Cancel: 0 gives 2.
    const struct {
        uint32_t type;
        MessageBoxButtons buttons;
        int32_t closeWith1;
        int32_t closeWith2;
        int32_t closeWith0;
    } cases[] = {
        {0x00 /* MB_OK */, {2046, 0, false}, 1, 2, 0},
        {0x01 /* MB_OKCANCEL */, {2046, 2047, true}, 1, 2, 2},
        {0x04 /* MB_YESNO */, {2048, 2049, true}, 6, 7, 7},
        {0x24 /* MB_YESNO | MB_ICONQUESTION */, {2048, 2049, true}, 6, 7, 7},
        {0x03 /* MB_YESNOCANCEL: not drawn */, {0, 0, false}, 1, 2, 2},
        {0x02 /* MB_ABORTRETRYIGNORE */, {0, 0, false}, 1, 2, 0},
    };
    for (const auto& c : cases) {
        const MessageBoxButtons b = ChooseMessageBoxButtons(c.type, ids);
        EXPECT_EQ(b.firstCaption, c.buttons.firstCaption) << c.type;
        EXPECT_EQ(b.secondCaption, c.buttons.secondCaption) << c.type;
        EXPECT_EQ(b.secondButton, c.buttons.secondButton) << c.type;
        EXPECT_EQ(MessageBoxCloseResult(c.type, 1), c.closeWith1) << c.type;
        EXPECT_EQ(MessageBoxCloseResult(c.type, 2), c.closeWith2) << c.type;
        EXPECT_EQ(MessageBoxCloseResult(c.type, 0), c.closeWith0) << c.type;
    }
    EXPECT_EQ(MessageTextAreaHeight(13), 40);  // one line
    EXPECT_EQ(MessageTextAreaHeight(130), 140);
    // (385 - 75) / 4 is 77.5, cut to 77; below, (70 - 75) / 4 is -1.25, cut to -1.
    EXPECT_EQ(SingleButtonShift(385, 75), 77);
    EXPECT_EQ(SingleButtonShift(70, 75), -1);  // truncated toward zero
}

// The track values are low, high, current position, length and offset. For the offset range the
// span is 100, so 3 of 10 pixels give 30 and the result is -50 + 30 = -20. Where nothing can be
// measured the current position comes back, which is why it differs from the scaled result in the
// "no track" case.
TEST(SliderPositionAt, ValueAtCursorTable) {
    const struct {
        const char* name;
        SliderTrack track;
        int32_t expected;
    } cases[] = {
        {"start of the track", {0, 1000, 7, 200, 0}, 0},
        {"middle", {0, 1000, 7, 200, 100}, 500},
        {"end", {0, 1000, 7, 200, 200}, 1000},
        {"half rounds away from zero", {0, 3, 0, 2, 1}, 2},
        {"negative half rounds away from zero", {0, 3, 0, 2, -1}, -2},
        {"before the low button: below the low end", {10, 20, 15, 100, -50}, 5},
        {"offset range", {-50, 50, 0, 10, 3}, -20},
        {"no track: current position", {0, 100, 42, 0, 30}, 42},
        {"empty range: current position", {5, 5, 5, 100, 30}, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(SliderPositionAt(c.track), c.expected) << c.name;
}

// Each case measures a child's distance from the reference edge, then places it against a new
// reference. The right-anchored child ends at 290, 10 short of 300, so in [0, 400) it starts at
// 400 - 10 - 20 = 370. Centring ignores the distance: (101 - 20) / 2 gives 40.
TEST(AnchorLayout, DistancesAndPlacement) {
    // Reference [100, 300), child of size 20.
    const struct {
        const char* name;
        int32_t mode;
        bool vertical;
        int32_t childStart;
        int32_t distance;
        int32_t newRefStart;
        int32_t newRefEnd;
        int32_t newStart;
    } cases[] = {
        {"left", kAnchorLeft, false, 110, 10, 0, 400, 10},
        {"right", kAnchorRight, false, 270, 10, 0, 400, 370},
        {"top", kAnchorTop, true, 130, 30, 50, 90, 80},
        {"bottom", kAnchorBottom, true, 270, 10, 50, 90, 60},
        {"centre horizontally", kAnchorCentre, false, 0, 0, 0, 101, 40},
        {"centre vertically", kAnchorCentre, true, 0, 0, 10, 30, 10},
        {"left mode read vertically is unknown", kAnchorLeft, true, 130, 0, 50, 90, 0},
        {"unknown mode", 7, false, 130, 0, 50, 90, 0},
    };
    // The expected distance, not the measured one, goes into the placement, so an error in one
    // function does not hide or cause one in the other.
    for (const auto& c : cases) {
        EXPECT_EQ(AnchorDistance(c.mode, c.vertical, 100, 300, c.childStart, c.childStart + 20), c.distance)
            << c.name;
        EXPECT_EQ(AnchorStart(c.mode, c.vertical, c.distance, c.newRefStart, c.newRefEnd, 20), c.newStart)
            << c.name;
    }
}

}  // namespace
}  // namespace klv
