/*
 * Exercises the rules behind the table of pens: which modes a row offers, what is stored when one
 * is picked, which pen a row stands for, and the texts shown in its cells. A pen carries three
 * modes, and the print mode together with the caller, driver or control panel, decides which of
 * them a choice may change. OfferedPenModes reads the pen and StoreChosenPenMode writes it, so the
 * offer has to be taken before the choice is stored. Changing the print mode itself rewrites the
 * modes of the pens in a settings block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settingsui/core/PenTable.h"

namespace klv::zrvgui {
namespace pen_table_test {

// Cuts every UTF-16 unit to one byte, which is enough for the ASCII texts compared here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Copies the first count entries, so the expectation covers the order of the list as well as its
// content and ignores unused slots.
std::vector<uint32_t> Modes(const PenModeList& list) { return {list.modes, list.modes + list.count}; }

constexpr uint32_t RV = kPenRasterVector, R = kPenRaster, V = kPenVector, S = kPenSkip;

PrinterSettingsPen Pen(uint32_t mode, uint32_t mode2, uint32_t mode3) {
    PrinterSettingsPen pen;
    std::memset(&pen, 0, sizeof pen);
    pen.Mode = mode;
    pen.Mode2 = mode2;
    pen.Mode3 = mode3;
    return pen;
}

// One table: what a row offers, and what Set then stores for a chosen mode.
TEST(PenModes, OfferedListAndStoredModes) {
    // A choice outside the offered list must not reach the pen. In clip art, row 0 offers Rast
    // alone, so choosing Skip still stores Rast. In 3D, row 0 writes the choice to Mode and Mode3,
    // but later rows write Mode alone, offering Mode3 and, for the driver, Rast and Rast/Vect. In
    // a normal job the driver writes Mode and Mode2 together, while the control panel changes Mode
    // and treats Mode2 as the limit: with Mode2 at Vect it can switch between Vect and Skip.
    // kNoPenMode means that the user picked nothing.
    const struct {
        const char* name;
        uint32_t printMode;
        bool driver;
        int row;
        uint32_t mode, mode2, mode3;
        std::vector<uint32_t> offered;
        int chosen;
        uint32_t storedMode, storedMode2, storedMode3;
    } cases[] = {
        {"clip art row 0", kPrintClipArt, true, 0, RV, RV, R, {R}, int(S), R, RV, R},
        {"clip art row 2 offers all", kPrintClipArt, true, 2, S, RV, R, {RV, R, V, S}, int(RV), S, RV, R},
        {"3D row 0, driver", kPrint3D, true, 0, RV, RV, R, {R, S}, int(S), S, RV, S},
        {"3D row 0 takes Rast", kPrint3D, true, 0, S, RV, S, {R, S}, int(R), R, RV, R},
        {"3D row 3, driver", kPrint3D, true, 3, R, V, R, {R, RV}, int(RV), RV, V, RV},
        {"3D row 3 ignores Rast", kPrint3D, true, 3, S, V, S, {R, RV}, int(R), S, V, S},
        {"rubber stamp row 1 copies Mode", kPrintRubberStamp, true, 1, V, V, R, {R, RV}, kNoPenMode, V, V, V},
        {"3D control panel, Mode3 Rast", kPrint3D, false, 2, R, V, R, {R}, int(S), S, V, R},
        {"3D control panel, Mode3 Rast/Vect", kPrint3D, false, 2, RV, V, RV, {RV}, int(RV), RV, V, RV},
        {"normal, driver", kPrintNormal, true, 5, RV, RV, R, {RV, R, V, S}, int(V), V, V, R},
        {"reduction, driver", 5, true, 5, RV, RV, R, {RV, R, V, S}, int(S), S, S, R},
        {"normal, driver, nothing chosen",
         kPrintNormal,
         true,
         5,
         R,
         R,
         R,
         {RV, R, V, S},
         kNoPenMode,
         R,
         R,
         R},
        {"control panel Mode2 Vect", kPrintNormal, false, 4, V, V, R, {V, S}, int(S), S, V, R},
        {"control panel takes Vect back", kPrintNormal, false, 4, S, V, R, {V, S}, int(V), V, V, R},
        {"control panel refuses Rast", kPrintNormal, false, 4, V, V, R, {V, S}, int(R), V, V, R},
        {"control panel refuses Rast/Vect", kPrintNormal, false, 4, V, V, R, {V, S}, int(RV), V, V, R},
        {"control panel, odd Mode2", kPrintNormal, false, 4, S, 7, R, {S}, int(RV), S, 7, R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterSettingsPen pen = Pen(c.mode, c.mode2, c.mode3);
        // The braces give print mode, driver flag, row and whether several rows are selected.
        EXPECT_EQ(Modes(OfferedPenModes({c.printMode, c.driver, c.row, false}, pen)), c.offered);
        StoreChosenPenMode(pen, c.row, c.chosen, c.printMode, c.driver);
        EXPECT_EQ(pen.Mode, c.storedMode);
        EXPECT_EQ(pen.Mode2, c.storedMode2);
        EXPECT_EQ(pen.Mode3, c.storedMode3);
    }
}

// Row 0 has its own list in 3D, which does not suit the other selected rows, so a common choice is
// withheld. A normal job offers the same four modes on every row and keeps its list.
TEST(PenModes, SeveralRowsFromRowZeroIn3DOfferNothing) {
    const PrinterSettingsPen pen = Pen(R, RV, R);
    EXPECT_EQ(OfferedPenModes({kPrint3D, true, 0, true}, pen).count, 0);
    EXPECT_EQ(OfferedPenModes({kPrintNormal, true, 0, true}, pen).count, 4);
}

TEST(PenModes, ClipArtRastersPenZeroAndSkipsTheRest3DTurnsVectorIntoBoth) {
    PrinterSettings block;
    std::memset(&block, 0, sizeof block);
    // Cycling through 0 to 3 gives neighbouring pens different modes, so the loops below meet each
    // starting mode.
    for (int p = 0; p < kPrinterSettingsPens; ++p) block.Pens[p].Mode = p % 4;
    PrinterSettings clip = block;
    ApplyPrintModeToPens(clip, kPrintClipArt);
    EXPECT_EQ(clip.Pens[0].Mode, R);
    for (int p = 1; p < kPrinterSettingsPens; ++p) EXPECT_EQ(clip.Pens[p].Mode, S) << p;
    for (const uint32_t m : {kPrint3D, kPrintRubberStamp}) {
        PrinterSettings relief = block;
        ApplyPrintModeToPens(relief, m);
        for (int p = 0; p < kPrinterSettingsPens; ++p)
            EXPECT_EQ(relief.Pens[p].Mode, p % 4 == V ? RV : p % 4) << p;
    }
    PrinterSettings normal = block;
    ApplyPrintModeToPens(normal, kPrintNormal);
    // Comparing the whole block shows that a normal job changes neither the modes nor anything
    // else.
    EXPECT_EQ(std::memcmp(&normal, &block, sizeof block), 0);
}

// The first three rows of a materials job map to pens 0, 4 and 1. Rows from 3 on map to
// themselves, so pen 4 would turn up twice if more than three rows were shown.
TEST(PenRows, AMaterialsJobShowsThreeRowsOnPensZeroFourOne) {
    EXPECT_EQ(PenRowCount(0), 8);
    EXPECT_EQ(PenRowCount(1), 3);
    const int materialPens[] = {0, 4, 1, 3, 4, 5, 6, 7};
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(RowToPen(row, 1), materialPens[row]) << row;
        EXPECT_EQ(RowToPen(row, 0), row) << row;
    }
}

// Speed and power are tenths of a percent; a whole percentage drops its decimal, and 55 becomes
// 5.5% with a blank in front to keep the width. In the flow field the upper 16 bits are the kind
// and the lower 16 the flow in tenths of a percent: 0x01F4 is 500, shown as 50%. A flow that the
// list does not hold gives -1, so no entry is selected.
TEST(PenTexts, SpeedPowerZAndFlow) {
    EXPECT_EQ(Narrow(SpeedText(1000)), "100%");
    EXPECT_EQ(Narrow(SpeedText(550)), "55%");
    EXPECT_EQ(Narrow(SpeedText(55)), " 5.5%");
    EXPECT_EQ(Narrow(SpeedText(1)), " 0.1%");
    EXPECT_EQ(Narrow(PowerText(505)), "50.5%");
    EXPECT_EQ(Narrow(ZText(1000, true)), "25.4mm");
    EXPECT_EQ(Narrow(ZText(1000, false)), "1.000\"");
    EXPECT_EQ(Narrow(ZText(0xFFFFFFFF, true)), "109092169.3mm");  // no wrap in the product
    EXPECT_EQ(Narrow(FlowText(0x000201F4)), "50%");
    EXPECT_EQ(AirKind(0x000201F4), 2);
    EXPECT_EQ(FlowListIndex(0x000201F4), 1);  // " 50%"
    EXPECT_EQ(FlowListIndex(0x000103E8), 3);  // "100%"
    EXPECT_EQ(FlowListIndex(0x00010000), -1);
    EXPECT_EQ(FlowListIndex(0x000107D0), -1);  // 200 %: no entry
}

}  // namespace pen_table_test
}  // namespace klv::zrvgui
