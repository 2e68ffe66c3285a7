/*
 * Pins the record that SetDefaultDevMode builds when no earlier settings exist, with a fake host
 * supplying the printer and driver names. One group of tests checks fixed values field by field,
 * another how the defaults vary with the model, and the rest what happens with unknown names, long
 * names and null arguments. The driver name given to the host selects the model, so it has to be
 * set before the defaults are built.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/settings/DevModeSettings.h"
#include "common/settings/tests/FakeDevModeHost.h"

namespace klv {
namespace {

using test::FakeDevModeHost;
using test::SomePrinter;

// Builds the defaults of one model. The check on the result is an EXPECT because the fatal ASSERT
// form of GoogleTest cannot be used in a function that returns a value.
EngraverDevMode DefaultsFor(const char16_t* driverName) {
    FakeDevModeHost host;
    host.driverName = driverName;
    EngraverDevMode r;
    // The pattern makes a field that SetDefaultDevMode fails to write show up as 0xCC bytes
    // instead of passing by luck as zero.
    std::memset(&r, 0xCC, sizeof r);
    EXPECT_EQ(SetDefaultDevMode(host, SomePrinter(), &r), 1);
    return r;
}

TEST(DevModeDefaults, PublicPartAndFixedValues) {
    const EngraverDevMode r = DefaultsFor(u"BRX6.60");
    EXPECT_EQ(IsValidDevMode(&r), 1);
    EXPECT_EQ(FieldView(r.dm.dmDeviceName), u"Engraver on USB1");
    EXPECT_EQ(FieldView(r.dm.dmFormName), u"KLV CUSTOM PAPER");
    EXPECT_EQ(r.dm.dmFields, 0x00006C1Fu);
    EXPECT_EQ(r.dm.dmOrientation, 2);
    EXPECT_EQ(r.dm.dmPaperSize, 256);
    EXPECT_EQ(r.dm.dmPaperLength, 8128) << "the page width is the field width";
    EXPECT_EQ(r.dm.dmPaperWidth, 4572) << "the page height is the field height";
    EXPECT_EQ(r.dm.dmPrintQuality, 500);
    EXPECT_EQ(r.dm.dmYResolution, 500);
    EXPECT_EQ(r.dm.dmDitherType, 5u);
    EXPECT_EQ(r.PrivateSignature, 0x5045444Du);
    EXPECT_EQ(r.PrivateBlockSize, 4096u);
    EXPECT_EQ(r.Magic, 0x4778);

    EXPECT_EQ(r.RotorCircumference, 4572);
    EXPECT_EQ(r.RotaryOverlap, 19880);
    EXPECT_EQ(r.RotaryFactor, 10000);
    EXPECT_EQ(r.DPI, 500u);
    EXPECT_EQ(r.LPI, 500u);
    // Divisor and resolution have to agree: a divisor of 2 stands for 1000 / 2 = 500, the DPI and
    // LPI checked above.
    EXPECT_EQ(r.DpiStepDivisor, 2u);
    EXPECT_EQ(r.LpiStepDivisor, 2u);
    EXPECT_EQ(r.SingleBeamLpi, 500);
    EXPECT_EQ(r.TwoBeamLpi, 500);
    EXPECT_DOUBLE_EQ(r.PixelPitch, 2.0);
    EXPECT_DOUBLE_EQ(r.LinePitch, 2.0);
    EXPECT_EQ(r.SettingsFile[0], 0);
    EXPECT_EQ(r.MaterialCode, 0xFFFFFFFFu);
    EXPECT_EQ(r.MaterialThickness, 10);
    EXPECT_EQ(r.Compress, 1);
    EXPECT_EQ(r.RasterMargins, 1);
    EXPECT_EQ(r.DitherType, 1);
    EXPECT_EQ(r.MechTweak, 4);
    EXPECT_EQ(r.UiValueA, 1000);
    EXPECT_EQ(r.UiValueB, 1000);
    EXPECT_EQ(r.UiSpeedLimit, 10000);
    // Samples both ends of each half of the 16 entries: 0 and 7, then 8 and 15. The second half
    // starts low again, at 13 after 200.
    EXPECT_EQ(r.Deflections[0], 17);
    EXPECT_EQ(r.Deflections[7], 200);
    EXPECT_EQ(r.Deflections[8], 13);
    EXPECT_EQ(r.Deflections[15], 156);
    EXPECT_EQ(r.Lens, 20);
    EXPECT_EQ(r.Density, 1000);
    EXPECT_EQ(r.PrintDir, 'D');
    EXPECT_EQ(r.RasterDir, 'B');
    EXPECT_EQ(r.RasterOptimizer, 2);
    EXPECT_DOUBLE_EQ(r.LinearDeviationSteps, 1.0);
    EXPECT_DOUBLE_EQ(r.OptMaxRunLength, 912000.0);
    EXPECT_DOUBLE_EQ(r.OptLongSegment, 15920.0);
    EXPECT_DOUBLE_EQ(r.JoinToleranceSlow, 80.0);
    EXPECT_DOUBLE_EQ(r.JoinToleranceFast, 256.0);
    EXPECT_EQ(r.IgnoreLineThickness, 0);
    EXPECT_EQ(r.HelpShown, 0);
    EXPECT_EQ(r.Reserved3794[2], 0);
}

TEST(DevModeDefaults, PensAndShoulder) {
    const EngraverDevMode r = DefaultsFor(u"Model 12");
    const char16_t* names[] = {u"Black", u"Red",     u"Green", u"Yellow",
                               u"Blue",  u"Magenta", u"Cyan",  u"Orange"};
    const uint32_t colors[] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                               0xFF0000, 0xFF00FF, 0xFFFF00, 0x0066FF};
    // Checked as a list of its own, since it does not follow from ColorValue by swapping bytes:
    // red goes from 0x0000FF to 0xFF0000, but magenta is 0xFF00FF there and 0xCC00E6 here.
    const uint32_t pixels[] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xCC00E6, 0x00FFFF, 0xFF8600};
    for (int i = 0; i < kPenCount; ++i) {
        const PenSettings& pen = r.Pens[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(FieldView(pen.Name), std::u16string_view(names[i]));
        EXPECT_EQ(pen.ColorValue, colors[i]);
        EXPECT_EQ(pen.PixelColor, pixels[i]);
        EXPECT_EQ(pen.Speed, 6480u);
        // Only the first pen, black, starts at full power 1000; the other seven start at 500.
        EXPECT_EQ(pen.Power, i == 0 ? 1000 : 500);
        EXPECT_EQ(pen.Rate, 500);
        EXPECT_EQ(pen.ZDisp, 4000);
        EXPECT_EQ(pen.Mode, 0);
        EXPECT_EQ(pen.ModeNormal, 0);
        // Index 1 is the red pen, the one whose special mode differs from the rest.
        EXPECT_EQ(pen.ModeSpecial, i == 1 ? 0 : 1);
        EXPECT_EQ(pen.AirAssist, 0);
        EXPECT_EQ(pen.Laser, 0);
    }
    EXPECT_EQ(FieldView(r.Shoulder.ShoulderName), u"NORMAL");
    EXPECT_EQ(r.HelpShown, 0);
    EXPECT_EQ(r.OriginX, 0);
    EXPECT_EQ(r.OriginY, 0);
    EXPECT_EQ(r.CurrentPage, 0);
    EXPECT_EQ(r.LinearDeviationSteps, 1.0);
    // These match the first built-in shoulder: 13 profile values give a width of 12, and 20079 is
    // its name id in the driver's set, not the settings library's.
    EXPECT_EQ(r.Shoulder.ShoulderMils, 12);
    EXPECT_EQ(r.Shoulder.ShoulderResourceID, 20079);
}

// What the model's generation and page set decide.
TEST(DevModeDefaults, DependOnGenerationAndUiClass) {
    struct Case {
        const char16_t* model;
        int zAxisControl, printMode, vectorOptimizer, enhSpeed, override_, metric;
        int penModes[8];
    };
    // The rows sit on both sides of the change between generations 5 and 6, where the vector
    // optimizer goes from 0 to 3 and the enhanced speeds from 25 to 40. Model 57 adds its own
    // print mode and pen modes, and an unknown name falls back to row 0, the one case with
    // Override off.
    const Case cases[] = {
        {u"Model 01", 0, 0, 0, 25, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},          // generation 2
        {u"Model 12", 0, 0, 0, 25, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},          // generation 5
        {u"Model 48", 0, 0, 3, 40, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},          // generation 6
        {u"Model 56", 0, 0, 3, 40, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},          // generation 7
        {u"Model 57", 0, 4, 3, 40, 1, 0, {1, 0, 1, 1, 0, 1, 1, 1}},          // materials class
        {u"BRX6.60", 0, 0, 3, 40, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},           // generation 8
        {u"GXA3.60", 0, 0, 3, 40, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}},           // metric model
        {u"no such engraver", 0, 0, 0, 25, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},  // row 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.model));
        const EngraverDevMode r = DefaultsFor(c.model);
        // The Z switch is never on by default, whatever the generation.
        EXPECT_EQ(r.ZAxisControl, c.zAxisControl);
        EXPECT_EQ(r.PrintMode, c.printMode);
        EXPECT_EQ(r.VectorOptimizer, c.vectorOptimizer);
        EXPECT_EQ(r.EnhStartSpeed, c.enhSpeed);
        EXPECT_EQ(r.EnhMinSpeed, c.enhSpeed);
        EXPECT_EQ(r.EnhSpeedAtHigh, c.enhSpeed);
        EXPECT_EQ(r.Override, c.override_);
        EXPECT_EQ(r.MetricPage, c.metric);
        for (int i = 0; i < kPenCount; ++i) EXPECT_EQ(r.Pens[i].Mode, c.penModes[i]) << "pen " << i + 1;
    }
}

TEST(DevModeDefaults, UnknownPrinterGetsTheInvalidMachine) {
    FakeDevModeHost host;
    // Without names the call still returns 1 and yields a record that IsValidDevMode accepts,
    // marked by placeholder names.
    host.namesAvailable = false;
    EngraverDevMode r;
    ASSERT_EQ(SetDefaultDevMode(host, SomePrinter(), &r), 1);
    EXPECT_EQ(FieldView(r.Model.Name), u"INVALID MACHINE");
    EXPECT_EQ(FieldView(r.dm.dmDeviceName), u"UNKNOWN CONTROLPANELNAME");
    EXPECT_EQ(IsValidDevMode(&r), 1);
}

TEST(DevModeDefaults, LongPrinterNameIsCutTo31Characters) {
    FakeDevModeHost host;
    host.printerName = u"An engraver printer with a very long name indeed";
    EngraverDevMode r;
    SetDefaultDevMode(host, SomePrinter(), &r);
    // The expected text is 31 characters long, which leaves the last of the field's 32 places for
    // the terminator.
    EXPECT_EQ(FieldView(r.dm.dmDeviceName), u"An engraver printer with a very");
}

TEST(DevModeDefaults, MissingPrinterOrRecordChangesNothing) {
    FakeDevModeHost host;
    EngraverDevMode r;
    // A known pattern and a copy of it let the byte compare below catch even a partial write
    // before the null printer is noticed.
    std::memset(&r, 0x11, sizeof r);
    const EngraverDevMode before = r;
    EXPECT_EQ(SetDefaultDevMode(host, nullptr, &r), 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    EXPECT_EQ(SetDefaultDevMode(host, SomePrinter(), nullptr), 0);
}

}  // namespace
}  // namespace klv
