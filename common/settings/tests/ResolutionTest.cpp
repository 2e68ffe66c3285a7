/*
 * Checks how a requested DPI or LPI becomes a stored value, a whole step divisor, an effective
 * resolution and a pitch in the record, and how a rotor changes that. RecordFor builds a record
 * for a named model, the tests set rotary, orientation and rotor numbers on it, and only then call
 * SetScanResolution or SetLineResolution, which read those fields. The rotor acts on one axis at a
 * time: the scan axis in portrait, the line axis in landscape. Two smaller tests cover the field
 * size with a rotor and the range clamp.
 */
#include <gtest/gtest.h>

#include "common/settings/DevModeSettings.h"

namespace klv {
namespace {

// Starts from a zeroed record, so Rotary is 0 and the page is flat until a test says otherwise.
// The rotor fields take the model's own numbers and orientation 2 is landscape. The result of the
// model lookup is not checked, so the name must be one the model table knows.
EngraverDevMode RecordFor(const char16_t* model) {
    EngraverDevMode r{};
    LookupMachineModel(model, &r.Model, false);
    r.RotaryOverlap = r.Model.RotaryNominal;
    r.RotorCircumference = r.Model.FieldHeight;
    r.dm.dmOrientation = 2;
    return r;
}

struct ResolutionCase {
    const char* what;
    const char16_t* model;
    int rotary;
    int16_t orientation;
    int32_t rotorCircumference;  // -1: the model's field height
    uint32_t requested;
    uint32_t stored;
    uint32_t divisor;
    int effective;
};

// Model 12: generation 5, field height 4572 (18000 mils), overlap 9750: the rotary
// base is 9750 * 1000 / 18000 = 541.67 steps.
TEST(ScanResolution, FollowsTheRule) {
    // On a flat page the base is 1000 steps: 1000 / 300 gives divisor 3, and 1000 / 3 gives 333. A
    // request of 50 is first raised to 83, which gives divisor 12. On the rotary base both results
    // are rounded: 541.67 / 200 = 2.71 becomes 3, and 541.67 / 3 = 180.6 becomes 181.
    const ResolutionCase cases[] = {
        {"plain 300", u"BRX6.60", 0, 2, -1, 300, 300, 3, 333},
        {"plain 500", u"BRX6.60", 0, 2, -1, 500, 500, 2, 500},
        {"generation 8 keeps a large divisor", u"BRX6.60", 0, 2, -1, 100, 100, 10, 100},
        {"generation 5 caps the divisor at 5", u"Model 12", 0, 2, -1, 100, 100, 5, 200},
        {"below the range", u"BRX6.60", 0, 2, -1, 50, 83, 12, 83},
        {"below the range, capped", u"Model 12", 0, 2, -1, 50, 83, 5, 200},
        {"above the range", u"BRX6.60", 0, 2, -1, 2000, 1000, 1, 1000},
        {"rotary in portrait", u"Model 12", 1, 1, -1, 500, 500, 1, 542},
        {"rotary in portrait, coarse", u"Model 12", 1, 1, -1, 200, 200, 3, 181},
        {"rotary in landscape scans at the base", u"Model 12", 1, 2, -1, 300, 300, 3, 333},
        {"rotor circumference 0 reads as the field height", u"Model 12", 1, 1, 0, 500, 500, 1, 542},
        {"negative circumference too", u"Model 12", 1, 1, -5, 200, 200, 3, 181},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngraverDevMode r = RecordFor(c.model);
        r.Rotary = c.rotary;
        r.dm.dmOrientation = c.orientation;
        // Only -1 keeps the model's circumference from RecordFor. Other values, such as 0 and -5,
        // reach the record as they are and test how unusable circumferences are read.
        if (c.rotorCircumference != -1) r.RotorCircumference = c.rotorCircumference;
        SetScanResolution(r, c.requested);
        EXPECT_EQ(r.DPI, c.stored);
        EXPECT_EQ(r.DpiStepDivisor, c.divisor);
        EXPECT_EQ(r.dm.dmPrintQuality, c.effective);
        EXPECT_DOUBLE_EQ(r.PixelPitch, 1000.0 / c.effective);
    }
}

TEST(LineResolution, FollowsTheRule) {
    // The line rule differs from the scan rule in two ways. The flat page keeps the requested
    // value as the effective one, so 300 stays 300 with divisor 3, and the rotary result is cut,
    // not rounded: 541.67 / 2 = 270.8 becomes 270.
    const ResolutionCase cases[] = {
        {"divisor 3, effective stays 300", u"BRX6.60", 0, 2, -1, 300, 300, 3, 300},
        {"no cap below generation 7", u"Model 12", 0, 2, -1, 100, 100, 10, 100},
        {"below the range", u"Model 12", 0, 2, -1, 10, 83, 12, 83},
        {"above the range", u"Model 12", 0, 2, -1, 5000, 1000, 1, 1000},
        {"rotary in landscape truncates", u"Model 12", 1, 2, -1, 250, 250, 2, 270},
        {"rotary in portrait feeds at the base", u"Model 12", 1, 1, -1, 250, 250, 4, 250},
        {"rotor circumference 0 reads as the field height", u"Model 12", 1, 2, 0, 250, 250, 2, 270},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngraverDevMode r = RecordFor(c.model);
        r.Rotary = c.rotary;
        r.dm.dmOrientation = c.orientation;
        if (c.rotorCircumference != -1) r.RotorCircumference = c.rotorCircumference;
        SetLineResolution(r, c.requested);
        EXPECT_EQ(r.LPI, c.stored);
        EXPECT_EQ(r.LpiStepDivisor, c.divisor);
        EXPECT_EQ(r.dm.dmYResolution, c.effective);
        EXPECT_DOUBLE_EQ(r.LinePitch, 1000.0 / c.effective);
    }
}

TEST(ScanResolution, PixelPitchOf300Dpi) {
    EngraverDevMode r = RecordFor(u"BRX6.60");
    SetScanResolution(r, 300);
    EXPECT_NEAR(r.PixelPitch, 3.003, 0.0005);
}

// A rotor whose numbers the record cannot hold is not used: both rules report
// it and derive the flat page's values instead of overflowing.
TEST(Resolution, RotorTheRecordCannotHoldFallsBackToTheFlatPage) {
    struct Case {
        const char* what;
        int16_t orientation;
        int32_t overlap;
        int32_t circumference;
        uint32_t requested;
        bool scanUsable;
        bool lineUsable;
    };
    // The second row asks for 83 because 2147483647 * 1000 / 500 = 4294967294 would still just fit
    // 32 bits, while dividing by 83 gives about 25.9 billion. A bad rotor is reported only by the
    // axis that uses it, so the other call still returns true.
    const Case cases[] = {
        {"portrait: effective DPI beyond 16 bits", 1, 2147483647, 1, 500, false, true},
        {"landscape: line divisor beyond 32 bits", 2, 2147483647, 1, 83, true, false},
        {"no overlap gives no resolution", 1, 0, 4572, 500, false, true},
        {"negative overlap", 2, -9750, 4572, 500, true, false},
        {"the model's rotor", 1, 9750, 4572, 500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngraverDevMode r = RecordFor(u"Model 12");
        r.Rotary = 1;
        r.dm.dmOrientation = c.orientation;
        r.RotaryOverlap = c.overlap;
        r.RotorCircumference = c.circumference;
        // The same record with the rotor switched off, run through the same requests, gives the
        // values a refused rotor must fall back to.
        EngraverDevMode flat = r;
        flat.Rotary = 0;
        SetScanResolution(flat, c.requested);
        SetLineResolution(flat, c.requested);
        EXPECT_EQ(SetScanResolution(r, c.requested), c.scanUsable);
        EXPECT_EQ(SetLineResolution(r, c.requested), c.lineUsable);
        EXPECT_GT(r.dm.dmPrintQuality, 0);
        EXPECT_GT(r.dm.dmYResolution, 0);
        // Pitch and effective resolution must agree after a fallback too, or the record would
        // describe two different resolutions.
        EXPECT_DOUBLE_EQ(r.PixelPitch, 1000.0 / r.dm.dmPrintQuality);
        EXPECT_DOUBLE_EQ(r.LinePitch, 1000.0 / r.dm.dmYResolution);
        if (!c.scanUsable) {
            EXPECT_EQ(r.DpiStepDivisor, flat.DpiStepDivisor);
            EXPECT_EQ(r.dm.dmPrintQuality, flat.dm.dmPrintQuality);
        }
        if (!c.lineUsable) {
            EXPECT_EQ(r.LpiStepDivisor, flat.LpiStepDivisor);
            EXPECT_EQ(r.dm.dmYResolution, flat.dm.dmYResolution);
        }
    }
}

TEST(FieldExtent, RotaryReplacesTheHeightWithTheCircumference) {
    EngraverDevMode r = RecordFor(u"Model 12");
    // Extents are in tenths of a millimetre: 2500 is 250 mm around the rotor. The circumference is
    // ignored until Rotary is set, and the width does not change with it.
    r.RotorCircumference = 2500;
    EXPECT_EQ(GetFieldExtent(r).width, 8128);
    EXPECT_EQ(GetFieldExtent(r).height, 4572);
    r.Rotary = 1;
    EXPECT_EQ(GetFieldExtent(r).width, 8128);
    EXPECT_EQ(GetFieldExtent(r).height, 2500);
}

// The value is clamped in place and the return value tells whether it was inside already. Both
// ends belong to the range and the bounds may come swapped: 11 in 10..1 becomes 10 and returns 0.
TEST(ClampToRange, ClampsIntoEitherOrder) {
    struct Case {
        int32_t value, a, b, result, inside;
    };
    const Case cases[] = {
        {5, 1, 10, 5, 1}, {0, 1, 10, 1, 0},   {11, 1, 10, 10, 0}, {5, 10, 1, 5, 1},
        {0, 10, 1, 1, 0}, {11, 10, 1, 10, 0}, {1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        int32_t v = c.value;
        EXPECT_EQ(ClampToRange(v, c.a, c.b), c.inside) << c.value << " in " << c.a << ".." << c.b;
        EXPECT_EQ(v, c.result);
    }
}

}  // namespace
}  // namespace klv
