/*
 * Checks the lookups that turn codes from the engraver into families, field sizes, lens codes and
 * door states, and the pulse arithmetic for firing. Most tests walk a table of input and expected
 * output, so a new model or lens is covered by adding a row. The family ties the lookups together:
 * it selects both how a status byte is read as a lens type and how that type becomes a lens code.
 */
#include <gtest/gtest.h>

#include "Control/session/ModelTables.h"

namespace klv {
namespace {

TEST(ModelTablesTest, FamilyFromProductIdIgnoresCase) {
    struct Case {
        const char16_t* id;
        int32_t family;
    };
    // The whole four-character id has to match: one character less or more gives -1, as an unknown
    // or null id does.
    const Case cases[] = {{u"00c5", 3}, {u"00C5", 3}, {u"00a5", 1},   {u"00E5", 2},  {u"00b5", 4},
                          {u"00d5", 2}, {u"00c", -1}, {u"00c55", -1}, {u"0A12", -1}, {nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(FamilyFromProductId(c.id), c.family);
}

TEST(ModelTablesTest, ModelCodesSetFieldFamilyAndActivation) {
    struct Case {
        int32_t code, width, height, family, activated;
    };
    // The activation effect has three values, 1, 0 and -1, so it must not be tested as a bool: -1
    // would count as true.
    const Case cases[] = {{12, 384000, 192000, 1, 1},  {25, 512000, 288000, 1, 1},
                          {40, 768000, 384000, 3, 1},  {50, 256000, 192000, 2, -1},
                          {60, 384000, 192000, -1, 0}, {65, 256000, 192000, 2, 0}};
    for (const Case& c : cases) {
        // Both are made anew for each row, so a value left by the row before cannot satisfy a
        // check.
        ModelConstants m;
        ModelEffects e;
        ASSERT_TRUE(LookUpModel(c.code, m, e)) << c.code;
        EXPECT_EQ(m.fieldWidth, c.width);
        EXPECT_EQ(m.fieldHeight, c.height);
        // The park position is the far X end of the field at Y 0, so it has to change with the
        // width.
        EXPECT_EQ(m.parkX, c.width);
        EXPECT_EQ(m.parkY, 0);
        EXPECT_EQ(m.motionA, 192000);
        EXPECT_EQ(m.motionB, 318080);
        EXPECT_EQ(m.motionC, 159040);
        EXPECT_EQ(e.family, c.family);
        EXPECT_EQ(e.activated, c.activated);
    }
    ModelConstants kept;
    // 7 is a marker: a refused lookup must leave the caller's constants as they were.
    kept.fieldWidth = 7;
    ModelEffects effects;
    EXPECT_FALSE(LookUpModel(99, kept, effects));
    EXPECT_EQ(kept.fieldWidth, 7);
    // ModelFamily still answers for a code that LookUpModel refuses: 99 gives family 1.
    EXPECT_EQ(ModelFamily(99), 1);
    EXPECT_EQ(ModelFamily(64), 5);
    EXPECT_EQ(ModelFamily(95), 6);
    EXPECT_EQ(ModelFamily(13), 0);
}

TEST(ModelTablesTest, LensCodesByFamily) {
    // Rows: family 3, family 5, others; columns lens types 0..7.
    const uint8_t expected[3][8] = {
        {0, 0, 2, 0, 0, 1, 3, 0}, {0, 1, 2, 3, 0, 4, 5, 0}, {0, 1, 2, 0, 3, 4, 5, 0}};
    // Same order as the rows above; family 1 stands for the others. Families 5 and 1 differ only
    // in types 3 and 4, which trade places.
    const int32_t families[3] = {3, 5, 1};
    for (int f = 0; f < 3; ++f) {
        for (int t = 0; t < 8; ++t) EXPECT_EQ(LensCodeFor(families[f], t), expected[f][t]) << f << t;
    }
}

TEST(ModelTablesTest, LensTypeFromStatusHighByte) {
    struct Case {
        int32_t family;
        uint8_t high;
        int32_t type;
    };
    // High byte 0x30 is type 4 in family 1 but type 3 in family 5; LensCodeFor then gives code 3
    // for both. Family 3 reads the byte differently: 0x40, 0x80 and 0xC0 are types 5, 2 and 4.
    const Case cases[] = {{3, 0x00, 0}, {3, 0x40, 5}, {3, 0x80, 2}, {3, 0xC0, 4}, {1, 0x10, 1},
                          {1, 0x30, 4}, {1, 0x40, 5}, {1, 0x50, 6}, {5, 0x30, 3}, {5, 0x40, 5},
                          {5, 0x50, 6}, {1, 0x60, 0}, {1, 0x90, 0}, {5, 0xF0, 0}};
    for (const Case& c : cases) EXPECT_EQ(LensTypeFromStatus(c.family, c.high), c.type) << int(c.high);
}

TEST(ModelTablesTest, DoorDecodingAndTheTwoDoorRules) {
    struct Case {
        uint8_t doors;
        uint16_t word;
        bool allClosed, onlyTop;
    };
    // The override needs both bit 0x01 of the door byte and bit 0x1000 of the word. 0x65 with the
    // word bit set therefore leaves just the top door, 0x04, as open.
    const Case cases[] = {{0x00, 0, true, false},      {0x04, 0, false, true},  // top open
                          {0x14, 0, false, true},  // rear is not considered for "only top"
                          {0x0C, 0, false, false},     {0x20, 0, false, false},  // right open
                          {0x61, 0x1000, true, false},  // override: right and left ignored
                          {0x61, 0, false, false},      // override bit without the word bit counts not
                          {0x65, 0x1000, false, true}};
    for (const Case& c : cases) {
        DoorState d;
        d.Decode(c.doors, c.word);
        EXPECT_EQ(d.AllClosed(), c.allClosed) << int(c.doors);
        EXPECT_EQ(d.OnlyTopOpen(), c.onlyTop) << int(c.doors);
    }
    DoorState fresh;
    EXPECT_FALSE(fresh.AllClosed());  // open until the first report
}

TEST(ModelTablesTest, DensityFocusLookups) {
    DensityFocusTable t;
    // 23 reports a table that is not present; once it is, Check gives 0 for 4 but 24 for 6.
    EXPECT_EQ(t.Check(2), 23);
    t.present = true;
    EXPECT_EQ(t.AValue(2, 1), 985);  // trunc(657 x 1.5)
    EXPECT_EQ(t.AValue(5, 2), 456);
    EXPECT_EQ(t.AValue(6, 1), 657);
    // Arguments without an entry give 0 and no error, the same value a disabled table gives at the
    // end of the test.
    EXPECT_EQ(t.AValue(1, 1), 0);
    EXPECT_EQ(t.AValue(2, 9), 0);
    EXPECT_EQ(t.BValue(6, 1), 6);
    EXPECT_EQ(t.BValue(3, 1), 0);
    EXPECT_EQ(t.Check(4), 0);
    EXPECT_EQ(t.Check(6), 24);
    t.disabled = true;
    EXPECT_EQ(t.AValue(2, 1), 0);
}

TEST(ModelTablesTest, FireTimingArithmetic) {
    struct Case {
        double d, f, p;
        bool ok;
        uint32_t n, dwell, on;
    };
    // The count is d x f: 100 x 5 = 500. The dwell is 1000000 / f ns, here 200000, and p is the
    // share of it in thousandths that the beam is on: 500 gives 100000.
    const Case cases[] = {{100, 5, 500, true, 500, 200000, 100000},
                          {10, 0.3, 1000, true, 3, 3333333, 3333333},
                          {1, 0.5, 500, false, 0, 0, 0},  // half a pulse: refused, no division by zero
                          {0, 5, 500, false, 0, 0, 0},
                          {100, 5, 0, true, 500, 200000, 0}};
    for (const Case& c : cases) {
        FireTiming t;
        ASSERT_EQ(ComputeFireTiming(c.d, c.f, c.p, t), c.ok) << c.d << " " << c.f;
        if (!c.ok) continue;
        EXPECT_EQ(t.count, c.n);
        EXPECT_EQ(t.dwellNs, c.dwell);
        EXPECT_EQ(t.onTimeNs, c.on);
    }
}

}  // namespace
}  // namespace klv
