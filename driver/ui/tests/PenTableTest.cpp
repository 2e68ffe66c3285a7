/*
 * Checks the pen table of the driver's laser pages: print modes, the buttons that cycle a pen's
 * mode and gas, typed edits, scroll bars, row texts and the two-beam switch. Each pen has a
 * current Mode and two remembered ones, ModeNormal and ModeSpecial; applying a print mode loads
 * Mode, and cycling updates both Mode and the remembered value in use. Values are kept in scaled
 * units, with speed relative to the model's maximum, power in tenths of a percent and Z in
 * thousandths. The page variant decides which of them an edit or a row text uses.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/base/Utf16.h"
#include "driver/ui/PenTable.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

using test::RecordFor;

// A record whose pens remember distinct modes for normal and for 3D printing.
EngraverDevMode WithRememberedModes(const char16_t* model) {
    EngraverDevMode r = RecordFor(model);
    for (int pen = 0; pen < kPenCount; ++pen) {
        // Runs 0, 1, 2, 3, 0 and so on, so neighbouring pens differ and a mode loaded into the
        // wrong pen shows up.
        r.Pens[pen].ModeNormal = pen % 4;
        r.Pens[pen].ModeSpecial = pen == 0 ? PenSkip : (pen % 2 ? PenRaster : PenRasterVector);
        r.Pens[pen].Mode = r.Pens[pen].ModeNormal;
    }
    return r;
}

TEST(PenTable, PrintModesSetEveryPensMode) {
    EngraverDevMode r = WithRememberedModes(u"Model 12");
    ASSERT_TRUE(ApplyPrintMode(r, PrintModeClipart));
    EXPECT_EQ(PenRowCount(r, LaserPageVariant::Standard), 1) << "clip art shows one row";
    EXPECT_EQ(PenRowCount(r, LaserPageVariant::SpeedOnly), 8);
    for (const PenSettings& p : r.Pens) EXPECT_EQ(p.Mode, PenRaster);
    // In clip art mode the first row keeps its gas control but loses the mode button, because the
    // print mode has already fixed the pen's mode.
    EXPECT_TRUE(PenControlsFor(r, 0).gasShown);
    EXPECT_FALSE(PenControlsFor(r, 0).modeButtonShown);
    EXPECT_FALSE(PenControlsFor(r, 3).gasShown);
    EXPECT_FALSE(PenControlsFor(r, 3).modeLabelEnabled);

    ASSERT_TRUE(ApplyPrintMode(r, PrintMode3D));
    for (int pen = 0; pen < kPenCount; ++pen) EXPECT_EQ(r.Pens[pen].Mode, r.Pens[pen].ModeSpecial) << pen;
    EXPECT_EQ(PenRowCount(r, LaserPageVariant::Standard), 8);
    // In 3D pen 1 toggles RAST/SKIP, the others RAST and RAST/VECT.
    CyclePenMode(r, 0);
    EXPECT_EQ(r.Pens[0].Mode, PenRaster);
    CyclePenMode(r, 0);
    EXPECT_EQ(r.Pens[0].Mode, PenSkip);
    CyclePenMode(r, 2);
    EXPECT_EQ(r.Pens[2].Mode, PenRaster);
    CyclePenMode(r, 2);
    EXPECT_EQ(r.Pens[2].Mode, PenRasterVector);
    EXPECT_EQ(r.Pens[2].ModeSpecial, PenRasterVector);

    // Back to normal: the modes chosen in normal mode return.
    ASSERT_TRUE(ApplyPrintMode(r, PrintModeNormal));
    // The original pattern is still there, so neither clip art, which set every Mode to raster,
    // nor the clicks made in 3D mode touched ModeNormal.
    for (int pen = 0; pen < kPenCount; ++pen) EXPECT_EQ(r.Pens[pen].Mode, pen % 4) << pen;
    ASSERT_TRUE(ApplyPrintMode(r, PrintModeReduction));
    for (int pen = 0; pen < kPenCount; ++pen) EXPECT_EQ(r.Pens[pen].Mode, pen % 4) << pen;
    ASSERT_TRUE(ApplyPrintMode(r, PrintModeRubberStamp));
    // Two clicks in 3D mode brought pen 0's special mode back to PenSkip, and the rubber stamp
    // mode gives that rather than the normal mode 0.
    EXPECT_EQ(r.Pens[0].Mode, PenSkip);

    EngraverDevMode before = r;
    // The material database mode cannot be entered through this call, and 6 is no mode; both are
    // refused with PrintMode left as it was.
    EXPECT_FALSE(ApplyPrintMode(r, PrintModeMaterialDatabase));
    EXPECT_FALSE(ApplyPrintMode(r, 6));
    EXPECT_EQ(r.PrintMode, before.PrintMode);
}

TEST(PenTable, PenButtonsCycleByPrintMode) {
    EngraverDevMode r = WithRememberedModes(u"Model 12");
    ApplyPrintMode(r, PrintModeNormal);
    // Pen 0 starts at mode 0, which is PenRasterVector, so four clicks go once round and end where
    // they began. Each click is also stored in ModeNormal, which lets the choice survive a change
    // of print mode.
    const int32_t cycle[] = {PenRaster, PenVector, PenSkip, PenRasterVector};
    for (int32_t expected : cycle) {
        CyclePenMode(r, 0);
        EXPECT_EQ(r.Pens[0].Mode, expected);
        EXPECT_EQ(r.Pens[0].ModeNormal, expected);
    }
    r.Pens[1].Mode = 9;  // a damaged value starts over
    CyclePenMode(r, 1);
    EXPECT_EQ(r.Pens[1].Mode, PenRasterVector);
    // Set directly because ApplyPrintMode refuses this mode.
    r.PrintMode = PrintModeMaterialDatabase;
    CyclePenMode(r, 0);
    EXPECT_EQ(r.Pens[0].Mode, PenRasterVector) << "no change in mode 4";
    CyclePenMode(r, 8);  // no such pen: nothing happens

    const int32_t gas[] = {AirLow, AirHigh, AirGas, AirManual};
    // Starting from the last gas setting makes the first click test the wrap to AirLow.
    r.Pens[4].AirAssist = AirManual;
    for (int32_t expected : gas) {
        CycleAirAssist(r, 4);
        EXPECT_EQ(r.Pens[4].AirAssist, expected);
    }
}

TEST(PenTable, PrintModeChoicesByLaser) {
    const PrintModeChoices pulsed = PrintModeChoicesFor(RecordFor(u"Model 42"));
    ASSERT_EQ(pulsed.count, 3);
    EXPECT_EQ(pulsed.choices[2].value, PrintModeReduction);
    const PrintModeChoices co2 = PrintModeChoicesFor(RecordFor(u"Model 12"));
    ASSERT_EQ(co2.count, 5);
    // Value 4 is left out of the choices, so position and value part ways at the end: position 4
    // holds print mode 5. A list selection must be translated through the value, not used as the
    // mode.
    const int32_t values[] = {0, 1, 2, 3, 5};
    const uint16_t texts[] = {20153, 20154, 20155, 20156, 20097};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(co2.choices[i].value, values[i]);
        EXPECT_EQ(co2.choices[i].textId, texts[i]);
    }
    for (int32_t mode : {0, 1, 4, 6}) EXPECT_FALSE(IsConfigurablePrintMode(mode));
    for (int32_t mode : {2, 3, 5}) EXPECT_TRUE(IsConfigurablePrintMode(mode));
}

// The fault: with several pens selected the editors are empty, and Set wrote
// the minimum speed, power 0, PPI 10 and Z 0 into every selected pen.
TEST(PenTable, SetChangesOnlyTheValuesTyped) {
    EngraverDevMode r = RecordFor(u"Model 12");
    for (int pen = 0; pen < kPenCount; ++pen) {
        // Different values for each pen and field, so that a write to a wrong pen or field cannot
        // go unnoticed.
        r.Pens[pen].Speed = 1000 + pen;
        r.Pens[pen].Power = 300 + pen;
        r.Pens[pen].Rate = 400 + pen;
        r.Pens[pen].ZDisp = 100 + pen;
    }
    const EngraverDevMode before = r;
    // Bit n selects the pen at index n, so bits 1 and 2 are the pens shown as 2 and 3.
    const uint32_t pens2and3 = 0b110;
    EXPECT_EQ(ApplyPenEdits(r, pens2and3, PenEditTexts{u"", u"75.5", u"", u""}, LaserPageVariant::Standard),
              PenEditOutcome::Applied);
    for (int pen = 0; pen < kPenCount; ++pen) {
        SCOPED_TRACE(pen);
        const bool selected = pen == 1 || pen == 2;
        EXPECT_EQ(r.Pens[pen].Power, selected ? 755 : before.Pens[pen].Power);
        EXPECT_EQ(r.Pens[pen].Speed, before.Pens[pen].Speed);
        EXPECT_EQ(r.Pens[pen].Rate, before.Pens[pen].Rate);
        EXPECT_EQ(r.Pens[pen].ZDisp, before.Pens[pen].ZDisp);
    }
    // Nothing typed at all: nothing changes.
    EngraverDevMode untouched = before;
    // A text of spaces counts as nothing typed. Comparing the whole record also catches a change
    // outside the pens.
    ApplyPenEdits(untouched, 0xFF, PenEditTexts{u"", u"  ", u"", u""}, LaserPageVariant::TwoBeam);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);

    // All four typed on one pen.
    ApplyPenEdits(r, 0b1, PenEditTexts{u"50", u"20", u"250", u"0.5"}, LaserPageVariant::Standard);
    // 50 % of this model's maximum speed of 6480 is 3240. Power 20 % is stored as 200 tenths, the
    // PPI as typed, and Z 0.5 as 500 thousandths.
    EXPECT_EQ(r.Pens[0].Speed, 3240u);
    EXPECT_EQ(r.Pens[0].Power, 200);
    EXPECT_EQ(r.Pens[0].Rate, 250);
    EXPECT_EQ(r.Pens[0].ZDisp, 500);

    // The speed-only page writes the speed alone.
    ApplyPenEdits(r, 0b1, PenEditTexts{u"10", u"99", u"999", u"1"}, LaserPageVariant::SpeedOnly);
    EXPECT_EQ(r.Pens[0].Speed, 648u);
    EXPECT_EQ(r.Pens[0].Power, 200);
    EXPECT_EQ(r.Pens[0].Rate, 250);
    EXPECT_EQ(r.Pens[0].ZDisp, 500);

    // The two-beam page answers a power out of range with 50 %.
    ApplyPenEdits(r, 0b1, PenEditTexts{u"", u"150", u"", u""}, LaserPageVariant::TwoBeam);
    EXPECT_EQ(r.Pens[0].Power, 500);
}

TEST(PenTable, PortraitPagesCapTheSpeed) {
    EngraverDevMode r = RecordFor(u"Model 48");  // MaxSpeed 10000
    // Orientation 1 is portrait, where speed stops at a quarter of the maximum: 26 % would be
    // 2600, is stored as 2500 and is reported. Exactly 25 % passes as an ordinary edit, and in
    // landscape 2600 is kept.
    r.dm.dmOrientation = 1;
    EXPECT_EQ(ApplyPenEdits(r, 0b1, PenEditTexts{u"26", u"", u"", u""}, LaserPageVariant::Standard),
              PenEditOutcome::PortraitSpeedCapped);
    EXPECT_EQ(r.Pens[0].Speed, 2500u);
    EXPECT_EQ(ApplyPenEdits(r, 0b1, PenEditTexts{u"25", u"", u"", u""}, LaserPageVariant::SpeedOnly),
              PenEditOutcome::Applied);
    EXPECT_EQ(r.Pens[0].Speed, 2500u);
    r.dm.dmOrientation = 2;
    EXPECT_EQ(ApplyPenEdits(r, 0b1, PenEditTexts{u"26", u"", u"", u""}, LaserPageVariant::Standard),
              PenEditOutcome::Applied);
    EXPECT_EQ(r.Pens[0].Speed, 2600u);
}

TEST(PenTable, BarsScrollWithFineAndCoarseSteps) {
    const EngraverDevMode r = RecordFor(u"Model 48");  // speed 28..10000, fine step 10, coarse 100
    const struct {
        PenBar bar;
        int code;
        int32_t value;
        // The value after limiting and, for speed, after a trip through the displayed percentage.
        // A page step from 3040 lands near 4040, is shown as 40 % and so ends at 4000.
        int32_t result;
    } cases[] = {
        {PenBar::Speed, 1, 500, 510},    // fine below a tenth of the maximum
        {PenBar::Speed, 1, 1000, 1100},  // coarse from a tenth up
        {PenBar::Speed, 0, 1000, 990},   // stepping down from exactly a tenth stays fine
        {PenBar::Speed, 0, 1100, 1000}, {PenBar::Speed, 2, 3000, 2000},   // page steps: a tenth of the range
        {PenBar::Speed, 3, 3040, 4000}, {PenBar::Speed, 6, 3000, 10000},  // SB_LEFT: the maximum
        {PenBar::Speed, 7, 3000, 30},  // SB_RIGHT: the minimum 28, shown "0.3" and read back
        {PenBar::Speed, 0, 30, 30},    // clamped to 28, read back
        {PenBar::Speed, 4, 0, 4300},   // thumb 4321, read back from its percentage "43"
        {PenBar::Power, 1, 995, 1000},  {PenBar::Power, 0, 5, 0},        {PenBar::Ppi, 0, 15, 10},
        {PenBar::Ppi, 6, 15, 1000},     {PenBar::Z, 1, 7995, 8000},      {PenBar::Z, 7, 500, 0},
        {PenBar::Power, 8, 400, 400},  // end scroll leaves the value
    };
    // The last argument is the thumb position; it shows up in the result of code 4 alone.
    for (const auto& c : cases) {
        EXPECT_EQ(ScrollPenValue(r, c.bar, c.code, c.value, 4321), c.result)
            << int(c.bar) << " code " << c.code << " from " << c.value;
    }
}

// Rows are compared byte for byte: the list's tab stops line them up.
TEST(PenTable, RowTexts) {
    EngraverDevMode r = RecordFor(u"Model 48");  // power in tenths, max speed 10000
    CopyToField(r.Pens[1].Name, u"Red");
    r.Pens[1].Power = 755;
    r.Pens[1].Speed = 990;
    EXPECT_EQ(std::u16string(PenRowText(r, 1, LaserPageVariant::Standard).View()), u"2\tRed\t 75.5\t 9.9");
    EXPECT_EQ(std::u16string(PenRowText(r, 1, LaserPageVariant::TwoBeam).View()), u"2\tRed\t 75.5\t 9.9");
    // The power column is empty but its tab stays, otherwise the speed would move into the power
    // column.
    EXPECT_EQ(std::u16string(PenRowText(r, 1, LaserPageVariant::SpeedOnly).View()), u"2\tRed\t\t 9.9");
    // Without tenths the 755 is cut to 75, not rounded to 76, and the power appears only while
    // Override is set.
    r.Model.PowerTenths = 0;
    r.Override = 1;
    EXPECT_EQ(std::u16string(PenRowText(r, 1, LaserPageVariant::Standard).View()), u"2\tRed\t   75\t 9.9");
    r.Override = 0;
    EXPECT_EQ(std::u16string(PenRowText(r, 1, LaserPageVariant::Standard).View()), u"2\tRed\t\t 9.9");
    EXPECT_EQ(std::u16string(PpiRowText(500).View()), u"  500");
    EXPECT_EQ(std::u16string(ZRowText(1250, false).View()), u"  1.25");
    // With the flag set, 1250 thousandths of an inch become 31.75 mm, cut to whole millimetres.
    EXPECT_EQ(std::u16string(ZRowText(1250, true).View()), u"    31");
}

TEST(PenTable, DualBeamKeepsEachModesLineResolution) {
    EngraverDevMode r = RecordFor(u"Model 48");
    r.SuperMode = 0;
    r.dm.dmOrientation = 2;
    r.SingleBeamLpi = 500;
    r.TwoBeamLpi = 1000;
    r.LPI = 333;
    // Switching saves the current LPI under the mode being left and loads the one kept for the
    // mode being entered: 333 goes to SingleBeamLpi and 1000 comes from TwoBeamLpi. DPI is set
    // along with it, 1000 for two beams and 500 on the way back.
    EXPECT_EQ(SetDualBeam(r, true), DualBeamOutcome::Applied);
    EXPECT_EQ(r.SuperMode, 1);
    EXPECT_EQ(r.SingleBeamLpi, 333) << "the one-beam resolution is kept";
    EXPECT_EQ(r.LPI, 1000u);
    EXPECT_EQ(r.DPI, 1000u);
    r.LPI = 666;
    EXPECT_EQ(SetDualBeam(r, false), DualBeamOutcome::Applied);
    EXPECT_EQ(r.TwoBeamLpi, 666);
    EXPECT_EQ(r.LPI, 333u);
    EXPECT_EQ(r.DPI, 500u);

    r.dm.dmOrientation = 1;
    // A refusal comes before anything is swapped, so SuperMode and LPI keep their values.
    EXPECT_EQ(SetDualBeam(r, true), DualBeamOutcome::RefusedInPortrait);
    EXPECT_EQ(r.SuperMode, 0);
    EXPECT_EQ(r.LPI, 333u);
}

TEST(PenTable, LensChoices) {
    EXPECT_EQ(LensSelection(15), 0);
    EXPECT_EQ(LensSelection(20), 1);
    // A lens value between the two known ones selects nothing instead of the nearest.
    EXPECT_EQ(LensSelection(17), -1);
    EXPECT_EQ(LensForSelection(0), 15);
    EXPECT_EQ(LensForSelection(1), 20);
}

}  // namespace
}  // namespace klv
