/*
 * Checks how a material's recipe is written into a printer settings block, and how intensity
 * adjustments change a pen's power and speed. The ApplyMaterial tests share one path: Block()
 * gives a settings block with marker values, Material() gives a complete recipe, a test may change
 * the fields it is about, and ApplyMaterialToSettings() updates the block in place. The recipe
 * holds power and speed in hundredths of a percent and the block holds tenths, so an expected
 * value is a tenth of the input before limits apply. The ApplyIntensity tests cover the separate
 * step that scales pens already filled.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/settings/ShoulderSettings.h"
#include "settingsui/core/MaterialApply.h"

namespace klv::zrvgui {
namespace {

PrinterSettings Block(uint32_t driverMode) {
    PrinterSettings b;
    // Fields not set below must start at zero: tests that leave them alone count on fixture 0 and
    // Twinbeam 0.
    std::memset(&b, 0, sizeof b);
    b.Size = kPrinterSettingsSize;
    b.MachineID = 38;
    b.DriverMode = driverMode;
    b.ImageDensity = 49;
    // Every pen starts with marker values that differ from what the recipe produces, so a test can
    // tell a pen that was written from one that was left alone.
    for (int i = 0; i < kPrinterSettingsPens; ++i) {
        b.Pens[i].Power = 111;
        b.Pens[i].Speed = 222;
        b.Pens[i].Rate = 333;
        b.Pens[i].Mode = 0;
    }
    return b;
}

// The 0.125-inch example material: cut at 3000/2000 shallow (0 um) and
// 9000/500 deep (6350 um).
MaterialRecord Material() {
    MaterialRecord m;
    initMaterial(m);
    m.code = 9001;
    m.PrintMode = 0;
    m.ImageDensity = 4;
    m.DitherType = 1;
    m.PrintDirec = 1;
    m.TaperIndex = 1;
    m.MaterialThickness = 3175;
    m.VectorShallowCutDepth = 0;
    m.VectorDeepCutDepth = 6350;
    m.VectorMarkPPI = 400;
    // Above the block's limit: the cutting pen's rate stops at 1000, while the marking pen takes
    // its 400 unchanged.
    m.VectorCutPPI = 1500;
    m.RasterIntensity = 10;
    m.VectorMarkIntensity = -5;
    m.VectorCutIntensity = 0;
    m.EnhancedMode = 1;
    m.FilterUtil = 2;
    m.ReductionWidth = 7;
    // A different value in each slot shows that the slots keep their order; slot 15 holds 60 * 15
    // = 900.
    for (int i = 0; i < kCalibrationSlots; ++i) m.calibration[i] = 60 * i;
    m.power.RasterTweak = -4;
    m.power.RasterPower = 8000;
    m.power.RasterSpeed = 9000;
    // Dividing by ten drops the last digit: 2505 becomes 250, not 251.
    m.power.VectorMarkPower = 2505;
    m.power.VectorMarkSpeed = 10000;
    m.power.VectorShallowCutPower = 3000;
    m.power.VectorDeepCutPower = 9000;
    m.power.VectorShallowCutSpeed = 2000;
    m.power.VectorDeepCutSpeed = 500;
    m.power.EnhancedDefinition = 3;
    m.power.EnhancedContrast = 4;
    m.power.EnhancedDensity = 5;
    return m;
}

const BuiltInTaperProfiles kTapers;

TEST(ApplyMaterial, TheRecipeReachesTheThreeProcessPensAndTheBlock) {
    PrinterSettings b = Block(kSettingsCallerDriver);
    ApplyMaterialToSettings(Material(), b, kTapers);

    EXPECT_EQ(b.PrintMode, 4u);
    // Densities are stored as character codes, so the recipe's 4 becomes '4', which is 48 + 4 =
    // 52.
    EXPECT_EQ(b.ImageDensity, 52u);
    EXPECT_EQ(b.DitherType, 1u);
    EXPECT_EQ(b.PrintDir, uint32_t{'U'});
    EXPECT_EQ(b.Enhanced, 1u);
    EXPECT_EQ(b.Definition, 3);
    EXPECT_EQ(b.Contrast, 4);
    EXPECT_EQ(b.Density, 5);
    EXPECT_EQ(b.MechTweak, -4);
    // The recipe gives micrometres and the block takes thousandths of an inch: 3175 / 25.4 = 125.
    // The same number is the Z offset of the three pens below.
    EXPECT_EQ(b.MaterialThickness, 125u);
    // Intensities go from whole percents to tenths, so 10 becomes 100 and -5 becomes -50.
    EXPECT_EQ(b.RastMarkingAdj, 100);
    EXPECT_EQ(b.VectMarkingAdj, -50);
    EXPECT_EQ(b.VectCuttingAdj, 0);
    EXPECT_EQ(b.FilterUtil, 2u);
    EXPECT_EQ(b.ReductionWidth, 7u);
    EXPECT_EQ(b.ThreeDPwrCalib[15], 900u);
    ShoulderSettings shoulder;
    // The recipe's TaperIndex is 1, so the block must hold built-in shoulder profile 1, byte for
    // byte.
    ASSERT_EQ(LoadShoulderProfile(&shoulder, 1, ShoulderNameIds::SettingsLibrary), 1);
    EXPECT_EQ(0, std::memcmp(&b.Shoulder, &shoulder, sizeof shoulder));

    // Pen 0 takes the raster values, pen 4 the vector marking values and pen 1 the cutting values.
    // At half the way from 0 to 6350 um, cutting power is 3000 + 6000 / 2 = 6000, stored as 600,
    // and speed is 2000 - 1500 / 2 = 1250, stored as 125.
    const struct {
        int pen;
        uint32_t power, speed, rate, mode;
    } pens[] = {
        {0, 800, 900, 500, 1},
        {4, 250, 1000, 400, 2},
        {1, 600, 125, 1000, 2},  // halfway between the depths; the rate at most 1000
    };
    for (const auto& p : pens) {
        SCOPED_TRACE(p.pen);
        EXPECT_EQ(b.Pens[p.pen].Power, p.power);
        EXPECT_EQ(b.Pens[p.pen].Speed, p.speed);
        EXPECT_EQ(b.Pens[p.pen].Rate, p.rate);
        EXPECT_EQ(b.Pens[p.pen].Mode, p.mode);
        EXPECT_EQ(b.Pens[p.pen].Mode2, p.mode);
        EXPECT_EQ(b.Pens[p.pen].ZDisp, 125u);
    }
    // The other pens keep the markers from Block(), so applying a material must not reset the
    // whole pen table.
    for (const int other : {2, 3, 5, 6, 7}) {
        EXPECT_EQ(b.Pens[other].Power, 111u);
        EXPECT_EQ(b.Pens[other].Rate, 333u);
    }
}

TEST(ApplyMaterial, PrintModesMapToTheBlocksModes) {
    // Indexed by mode + 1, because the loop starts at -1. Modes -1 and 5 lie outside the known
    // range and give 4, the same as mode 0.
    const uint32_t expected[] = {4, 4, 2, 3, 1, 5, 4};
    for (int mode = -1; mode <= 5; ++mode) {
        MaterialRecord m = Material();
        m.PrintMode = mode;
        PrinterSettings b = Block(kSettingsCallerControlPanel);
        ApplyMaterialToSettings(m, b, kTapers);
        EXPECT_EQ(b.PrintMode, expected[mode + 1]) << mode;
    }
}

TEST(ApplyMaterial, DensityFollowsTheDriverAndTheTwinbeamSet) {
    // With the driver as caller the recipe's density replaces the block's; with the control panel
    // the block's own 50 stays and the recipe's 4 is ignored. The twinbeam set has codes of its
    // own: the recipe's 6 becomes 56, and 55 is valid there but falls back to 53 without twinbeam.
    const struct {
        uint32_t driverMode;
        uint32_t twinbeam;
        uint32_t blockDensity;
        int32_t materialDensity;
        uint32_t density;
    } cases[] = {
        {kSettingsCallerDriver, 0, 49, 4, 52},
        {kSettingsCallerDriver, 1, 49, 6, 56},
        {kSettingsCallerDriver, 0, 49, 7, 53},        // '7' is no ordinary density
        {kSettingsCallerControlPanel, 0, 55, 4, 53},  // the block's own, out of range
        {kSettingsCallerControlPanel, 1, 55, 4, 55},
        {kSettingsCallerControlPanel, 0, 50, 4, 50},  // the control panel keeps the job's
    };
    for (const auto& c : cases) {
        PrinterSettings b = Block(c.driverMode);
        b.Twinbeam = c.twinbeam;
        b.ImageDensity = c.blockDensity;
        MaterialRecord m = Material();
        m.ImageDensity = c.materialDensity;
        ApplyMaterialToSettings(m, b, kTapers);
        EXPECT_EQ(b.ImageDensity, c.density) << c.driverMode << " " << c.twinbeam << " " << c.materialDensity;
    }
}

// Pen 1 by thickness: interpolated between the two cut depths only.
TEST(ApplyMaterial, TheCuttingPenFollowsTheDepthBetweenShallowAndDeep) {
    // Thickness picks the point between the two depths. The equal-depth row has a thickness beyond
    // both depths and still expects the shallow values, so that case must be settled before the
    // "beyond deep" one, and before a division by the zero distance. The last two rows swap which
    // end has the larger numbers, which shows that depth picks the end, not the size of a value.
    // Their Z is 500 / 25.4 = 19.7, rounded to 20.
    const struct {
        int32_t thickness, shallowDepth, deepDepth;
        int32_t shallowPower, deepPower, shallowSpeed, deepSpeed;
        uint32_t power, speed, z;
    } cases[] = {
        {3175, 0, 6350, 3000, 9000, 2000, 500, 600, 125, 125},
        {3175, 2000, 2000, 3000, 9000, 2000, 500, 300, 200, 125},  // equal depths: shallow values
        {12700, 0, 6350, 3000, 9000, 2000, 500, 900, 50, 500},     // beyond deep: deep values, full Z
        {500, 3000, 6000, 1000, 9000, 500, 3000, 100, 50, 20},     // below shallow: shallow values
        {500, 3000, 6000, 9000, 1000, 3000, 500, 900, 300, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thickness);
        MaterialRecord m = Material();
        m.MaterialThickness = c.thickness;
        m.VectorShallowCutDepth = c.shallowDepth;
        m.VectorDeepCutDepth = c.deepDepth;
        m.power.VectorShallowCutPower = c.shallowPower;
        m.power.VectorDeepCutPower = c.deepPower;
        m.power.VectorShallowCutSpeed = c.shallowSpeed;
        m.power.VectorDeepCutSpeed = c.deepSpeed;
        PrinterSettings b = Block(kSettingsCallerDriver);
        ApplyMaterialToSettings(m, b, kTapers);
        EXPECT_EQ(b.Pens[1].Power, c.power);
        EXPECT_EQ(b.Pens[1].Speed, c.speed);
        EXPECT_EQ(b.Pens[1].ZDisp, c.z);
    }
}

TEST(ApplyMaterial, TheFixtureSetsTheZOffset) {
    // Fixture 0 uses the thickness alone, and fixture 2 adds it to the custom height: 250 + 125 =
    // 375. For fixture 1 the circumference counts tenths of a millimetre: 3192 / 6.283 = 508,
    // which is 50.8 mm or 2000 thousandths of an inch.
    const struct {
        uint32_t fixture, circumference, customHeight, z;
    } cases[] = {
        {0, 3192, 250, 125},
        {1, 3192, 250, 2000},  // the radius of a 4-inch rotor, whatever the thickness
        {2, 3192, 250, 375},
        // Without a rotor's circumference (Defaults from the driver store
        // 0xFFFFFFFF) the offset is the default rotor's radius, never a
        // radius of kilometres.
        {1, 0xFFFFFFFF, 250, 159},
        {1, 0, 250, 159},
    };
    for (const auto& c : cases) {
        PrinterSettings b = Block(kSettingsCallerDriver);
        b.FixtureType = c.fixture;
        b.RotorCircumference = c.circumference;
        b.CustomHeightMils = c.customHeight;
        ApplyMaterialToSettings(Material(), b, kTapers);
        for (const int pen : {0, 1, 4}) EXPECT_EQ(b.Pens[pen].ZDisp, c.z) << c.fixture;
    }
}

TEST(ApplyMaterial, ZeroSpeedsBecomeOneAndNothingPassesFull) {
    // A power of 12000 would become 1200 and is held at 1000. Zero and negative speeds both end at
    // 1, so a pen filled from a recipe does not get speed 0.
    MaterialRecord m = Material();
    m.power.RasterSpeed = 0;
    m.power.RasterPower = 12000;
    m.power.VectorMarkSpeed = -500;
    PrinterSettings b = Block(kSettingsCallerDriver);
    ApplyMaterialToSettings(m, b, kTapers);
    EXPECT_EQ(b.Pens[0].Speed, 1u);
    EXPECT_EQ(b.Pens[0].Power, 1000u);
    EXPECT_EQ(b.Pens[4].Speed, 1u);
}

TEST(ApplyIntensity, MoreThanFullPowerBecomesSlowerMotion) {
    // Adjustments are tenths of a percent of the present power. For +500, 800 becomes 1200; power
    // stops at 1000 and the speed drops by the same ratio, 900 * 1000 / 1200 = 750. While power
    // stays within the limit the speed is unchanged, and a speed of 0 stays 0 at this level.
    const struct {
        int32_t adjustment;
        uint32_t power, speed, newPower, newSpeed;
    } cases[] = {
        {500, 800, 900, 1000, 750}, {-1000, 800, 900, 0, 900}, {100, 500, 300, 550, 300},
        {-500, 1000, 20, 500, 20},  {0, 1000, 0, 1000, 0},
    };
    for (const auto& c : cases) {
        uint32_t power = c.power;
        uint32_t speed = c.speed;
        ApplyIntensityToPen(c.adjustment, power, speed);
        EXPECT_EQ(power, c.newPower) << c.adjustment;
        EXPECT_EQ(speed, c.newSpeed) << c.adjustment;
    }
}

TEST(ApplyIntensity, TheAdjustmentsGoToTheirPensOnlyWithAMaterial) {
    for (const uint32_t code : {0u, 9001u}) {
        PrinterSettings b = Block(kSettingsCallerDriver);
        b.MaterialCode = code;
        b.RastMarkingAdj = 500;
        b.VectMarkingAdj = -1000;
        b.VectCuttingAdj = 100;
        // These lists start with speed and then power, the reverse of the order in the tests
        // above: pen 0 has speed 900 and power 800.
        b.Pens[0] = {900, 800, 500, 0, 0, 1, 1, 0, 0, 0};
        b.Pens[4] = {0, 600, 400, 0, 0, 2, 2, 0, 0, 0};
        b.Pens[1] = {125, 600, 400, 0, 0, 2, 2, 0, 0, 0};
        ApplyIntensityAdjustments(b);
        // Material code 0 means no material is chosen. The adjustments in the block are then
        // ignored, and even the zero speed of pen 4 stays as it was.
        const bool applied = code != 0;
        EXPECT_EQ(b.Pens[0].Power, applied ? 1000u : 800u);
        EXPECT_EQ(b.Pens[0].Speed, applied ? 750u : 900u);
        EXPECT_EQ(b.Pens[4].Power, applied ? 0u : 600u);
        EXPECT_EQ(b.Pens[4].Speed, applied ? 1u : 0u);  // a zero speed becomes 1
        EXPECT_EQ(b.Pens[1].Power, applied ? 660u : 600u);
    }
}

}  // namespace
}  // namespace klv::zrvgui
