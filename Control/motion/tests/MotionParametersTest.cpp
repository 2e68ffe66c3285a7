/*
 * Checks the per-model motion defaults, the registry overrides laid over them and the choice of
 * ramp power indices. A model code picks both a group of defaults and a registry key, so a test
 * has to use the same code for setting, loading and saving. Override tests put one value into a
 * fake registry, load it, then save the loaded parameters and plain defaults to two more fakes and
 * compare those. That way a field can be checked by its registry name, and a refused value shows
 * up as no difference at all.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/tests/FakeMotionRegistry.h"

namespace klv {
namespace {

// Filled by position in the tables below, so the member order must match the column order there;
// swapping two neighbours of the same type would still compile.
struct GroupCase {
    int32_t code;
    int32_t stepsPerMil;
    double zStepScale, maxVelVect, maxVelRast;
    int32_t tableSet;
    uint8_t cpvx, cpvz;
    int32_t minRampVect, maxRampVect, minRampVectTE, manualXYRamp, penUpSpeedVect;
};

TEST(MotionParameterDefaults, GroupsByModelCode) {
    // TE ramp times and ManualXYRamp stay at program-start values (80, 300)
    // where the group leaves them alone.
    const GroupCase cases[] = {
        {12, 8, 96, 20, 100, 1, 4, 3, 40, 70, 80, 300, 800},
        {25, 8, 96, 20, 100, 1, 4, 3, 40, 70, 80, 300, 800},
        {38, 8, 128, 20, 70, 3, 6, 5, 65, 90, 65, 500, 800},
        {40, 8, 128, 20, 70, 3, 6, 5, 65, 110, 70, 500, 800},
        {50, 4, 153.6, 10, 50, 2, 7, 7, 40, 80, 80, 300, 600},
        {65, 4, 153.6, 10, 50, 2, 7, 7, 40, 80, 80, 300, 600},
        {64, 8, 96, 10, 50, 4, 7, 7, 40, 80, 80, 300, 600},
        {0, 8, 96, 20, 100, 3, 6, 7, 80, 110, 80, 300, 400},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh object for each code matters: a group leaves some fields alone, so a reused one
        // would carry values over from the previous row.
        MotionParameters p;
        set_default_motion_parameters(p, c.code);
        EXPECT_EQ(p.StepsPerMil, c.stepsPerMil);
        // 153.6 has no exact binary form, hence the comparison with a small tolerance for the
        // real-valued fields.
        EXPECT_DOUBLE_EQ(p.ZStepScale, c.zStepScale);
        EXPECT_DOUBLE_EQ(p.MaxVelVect, c.maxVelVect);
        EXPECT_DOUBLE_EQ(p.MaxVelRast, c.maxVelRast);
        EXPECT_EQ(p.VelocityTableSet, c.tableSet);
        EXPECT_EQ(p.CPVX, c.cpvx);
        EXPECT_EQ(p.CPVZ, c.cpvz);
        EXPECT_EQ(p.MinTimeToRampVect, c.minRampVect);
        EXPECT_EQ(p.MaxTimeToRampVect, c.maxRampVect);
        EXPECT_EQ(p.MinTimeToRampVectTE, c.minRampVectTE);
        EXPECT_EQ(p.ManualXYRamp, c.manualXYRamp);
        EXPECT_EQ(p.PenUpSpeedVect, c.penUpSpeedVect);
    }
}

// Defaults for 38 and then 12 on one object: 12 does not touch the TE fields, so
// MinTimeToRampVectTE stays at 65 instead of returning to the program-start 80. RasterPowerVariant
// is different, as the 1 set beforehand must end up as 0.
TEST(MotionParameterDefaults, LaterGroupKeepsWhatItDoesNotSet) {
    MotionParameters p;
    p.RasterPowerVariant = 1;
    set_default_motion_parameters(p, 38);
    set_default_motion_parameters(p, 12);
    EXPECT_EQ(p.MinTimeToRampVectTE, 65);
    EXPECT_EQ(p.MaxTimeToRampVectTE, 110);
    EXPECT_DOUBLE_EQ(p.RampFactorVectTE, 1.25);
    EXPECT_DOUBLE_EQ(p.ExponentVectTE, 1.5);
    EXPECT_EQ(p.RasterPowerVariant, 0);
}

TEST(MotionParameterKeys, NamesPerCodeGroup) {
    EXPECT_EQ(motion_parameters_key(23), motion_parameters_key(25));
    EXPECT_EQ(motion_parameters_key(0), u"Software\\KLV\\NRQ\\Unknown");
    EXPECT_EQ(motion_parameters_key(65), u"Software\\KLV\\NRQ\\Unknown");
    // Code 25 is left out because it shares its key with 23, and 0 and 65 because both get the
    // Unknown key. Comparing every pair, each code with itself included, proves that no two of
    // these models share stored settings.
    const int32_t named[] = {12, 21, 23, 38, 40, 50, 51, 60, 62, 64};
    for (int32_t a : named)
        for (int32_t b : named)
            EXPECT_EQ(a == b, motion_parameters_key(a) == motion_parameters_key(b)) << a << " " << b;
}

// The value is the raw 32-bit registry word, so 0xFFFFFFFF also stands for -1 in a signed field.
struct OverrideCase {
    const char16_t* name;
    uint32_t value;
    bool accepted;
};

TEST(MotionParameterOverrides, RangeCheckedOnLoad) {
    // Zero dwell limits and ramp times would divide by zero; power indices
    // above 7 do not fit a move packet; speeds are 1..1000 per mille.
    const OverrideCase cases[] = {
        {u"DmaxVX", 10000000, true},   {u"DmaxVX", 0, false},
        {u"DmaxZ", 0xFFFFFFFF, false}, {u"TimeToRampZ", 250, true},
        {u"TimeToRampZ", 0, false},    {u"MaxTimeToRampVect", 5000, false},
        {u"ManualXYRamp", 0, false},   {u"CPVX", 5, true},
        {u"CPVX", 266, false},         {u"CPVX", 0x105, true},
        {u"ZSpeed", 1000, true},       {u"ZSpeed", 0, false},
        {u"ZSpeed", 1001, false},      {u"ZSpeed", 0xFFFFFFFF, false},
        {u"ManualSpeed", 2000, false}, {u"PenUpSpeedVect", 0, false},
        {u"MaxRastMargin", 900, true},
    };
    for (const OverrideCase& c : cases) {
        // Narrows the name unit by unit for the trace text, which works because the names are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        FakeMotionRegistry reg;
        reg.SetDword(motion_parameters_key(38), c.name, c.value);
        MotionParameters loaded;
        load_motion_parameters(loaded, reg, 38);
        MotionParameters defaults;
        set_default_motion_parameters(defaults, 38);
        FakeMotionRegistry savedLoaded, savedDefaults;
        save_motion_parameters(loaded, savedLoaded, 38);
        save_motion_parameters(defaults, savedDefaults, 38);
        // The saved value is raw bytes, so it is copied into an integer rather than read through a
        // cast pointer.
        const auto& value = savedLoaded.keys[motion_parameters_key(38)][c.name];
        uint32_t stored = 0;
        std::memcpy(&stored, value.bytes.data(), 4);
        // Names starting with CP are held in one byte, and the range check sees only that byte:
        // 0x105 is accepted and saved as 5, while 266 (0x10A) leaves 10, which is above 7, and is
        // refused. For a refused value the whole saved set must equal the defaults, so a
        // neighbouring field changed by mistake fails too.
        if (c.accepted)
            EXPECT_EQ(stored, c.value & (std::u16string(c.name).rfind(u"CP", 0) == 0 ? 0xFF : 0xFFFFFFFF));
        else
            EXPECT_EQ(savedLoaded.keys, savedDefaults.keys);
    }
}

TEST(MotionParameterOverrides, SaveThenLoadRoundTrips) {
    FakeMotionRegistry reg;
    MotionParameters p;
    set_default_motion_parameters(p, 50);
    p.DmaxRP = 1234567;
    p.KSH = 0.5;
    p.RPRYA = 3;
    p.ExponentZ = 1.25;
    p.KZ2 = 0.75;
    p.PrintToFile = true;
    p.CurveSpeedMax = 99;
    p.CurveDegree1 = 1.5;
    save_motion_parameters(p, reg, 50);

    MotionParameters loaded;
    load_motion_parameters(loaded, reg, 50);
    EXPECT_EQ(loaded.DmaxRP, 1234567);
    EXPECT_DOUBLE_EQ(loaded.KSH, 0.5);
    EXPECT_EQ(loaded.RPRYA, 3);
    EXPECT_DOUBLE_EQ(loaded.ExponentZ, 1.25);
    EXPECT_DOUBLE_EQ(loaded.KZ2, 0.75);
    EXPECT_TRUE(loaded.PrintToFile);
    // Written for the record but never read back.
    EXPECT_EQ(loaded.CurveSpeedMax, 160);
    EXPECT_DOUBLE_EQ(loaded.CurveDegree1, 10.0);
    // A value of the wrong type or size is ignored.
    reg.SetDword(motion_parameters_key(50), u"KSH", 1);
    // Loads into the object that already holds 0.5 from the first load. Getting 0.9999 back shows
    // that a load starts from the defaults and does not keep what the object held before.
    load_motion_parameters(loaded, reg, 50);
    EXPECT_DOUBLE_EQ(loaded.KSH, 0.9999);
}

TEST(MotionParameterOverrides, RealsThatAreNoNumberKeepTheirDefaults) {
    // Not a number or infinite would reach the ramp builders' conversions to
    // integers, which are undefined for such values.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const char16_t* name : {u"RampFactorRast", u"RampFactorVect", u"ExponentZ", u"KZ1", u"KSH"}) {
        for (double value : bad) {
            SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
            FakeMotionRegistry reg;
            reg.SetReal(motion_parameters_key(38), name, value);
            MotionParameters loaded, defaults;
            load_motion_parameters(loaded, reg, 38);
            set_default_motion_parameters(defaults, 38);
            FakeMotionRegistry savedLoaded, savedDefaults;
            save_motion_parameters(loaded, savedLoaded, 38);
            save_motion_parameters(defaults, savedDefaults, 38);
            // Comparing saved sets avoids comparing the reals themselves, where a NaN would be
            // unequal even to itself.
            EXPECT_EQ(savedLoaded.keys, savedDefaults.keys);
        }
    }
}

// Slots 0 and 5 take the RPVX/RPVY pair, and slot 5 does so even with variant 1. Slot 1 takes
// RPRX/RPRY for variant 0 and RPRXA/RPRYA for variant 1. Six different values make any mix-up
// visible.
TEST(RampPowerIndices, SlotChoosesTheIndices) {
    MotionParameters p;
    p.RPVX = 1;
    p.RPVY = 2;
    p.RPRX = 3;
    p.RPRY = 4;
    p.RPRXA = 5;
    p.RPRYA = 6;
    const uint32_t dwells[3] = {};
    struct Case {
        int32_t slot;
        int32_t variant;
        bool ok;
        uint8_t x, y;
    };
    const Case cases[] = {
        {0, 0, true, 1, 2}, {1, 0, true, 3, 4}, {1, 1, true, 5, 6}, {5, 1, true, 1, 2}, {9, 0, false, 0, 0}};
    for (const Case& c : cases) {
        p.RasterPowerVariant = c.variant;
        // Cleared for each case, so the zeros expected for the refused slot 9 cannot be left over
        // from an earlier fill.
        uint8_t x[3] = {}, y[3] = {};
        EXPECT_EQ(fill_ramp_power_indices(p, c.slot, 3, dwells, x, y), c.ok);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(x[i], c.x);
            EXPECT_EQ(y[i], c.y);
        }
    }
    // 9 is none of the six indices, so finding it afterwards shows that a count of zero or missing
    // dwells is refused before x is written.
    uint8_t x[1] = {9}, y[1] = {9};
    EXPECT_FALSE(fill_ramp_power_indices(p, 0, 0, dwells, x, y));
    EXPECT_FALSE(fill_ramp_power_indices(p, 0, 1, nullptr, x, y));
    EXPECT_EQ(x[0], 9);
}

}  // namespace
}  // namespace klv
