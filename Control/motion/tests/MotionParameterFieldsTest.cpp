// The Motion Parameters dialog's fields without a window: each control's
// parse, limits and shown text, the order OK reads them in, apply, and the
// keys Print writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Control/motion/MotionDialogIds.h"
#include "Control/motion/MotionParameterFields.h"

namespace klv {
namespace {

// Widens one char at a time, which is right for the plain ASCII texts used here but would not
// decode UTF-8.
std::u16string u16(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Each row types one text into one control of a fresh working copy (with
// the program-start parameters) and reads back what the field shows.
TEST(MotionParameterFields, ParseLimitAndShowEachControl) {
    // The taken flag is the parser's result. A value outside its limits is still taken and shown
    // as the limit, while a refused one leaves the field at its earlier value, so those rows show
    // the program-start setting.
    struct Case {
        const char* name;
        int id;
        const char* typed;
        bool taken;
        const char* shown;
    };
    // Several limits come from the partner field's starting value. A minimum ramp time of 600 ends
    // at 110 ms because that is the starting maximum, and a maximum margin of 2 ends at 10 mils
    // because that is the starting minimum. Changing a default in MotionParameters therefore
    // changes what these rows must expect.
    const Case cases[] = {
        {"dwell below the shortest", IDC_VECT_MAX_DWELL, "10", true, "400 uSec"},
        {"dwell above the longest", IDC_RAST_MAX_DWELL, "50000", true, "40000 uSec"},
        {"dwell read back from its own text", IDC_Z_MAX_DWELL, "1234 uSec", true, "1234 uSec"},
        {"negative dwell refused", IDC_RAST_PEN_UP_DWELL, "-5", false, "2000 uSec"},
        {"text that is no number", IDC_VECT_MAX_DWELL, "abc", false, "20000 uSec"},
        {"percent in tenths", IDC_MANUAL_SPEED, "12.34", true, "12.3%"},
        {"percent rounded half away from zero", IDC_Z_SPEED, "0.25", true, "0.3%"},
        {"full speed", IDC_VECT_PEN_UP_SPEED, "100", true, "100%"},
        {"above full speed capped", IDC_RAST_PEN_UP_SPEED, "250", true, "100%"},
        {"negative speed refused", IDC_MANUAL_SPEED, "-5", false, "15.0%"},
        {"zero speed refused", IDC_Z_SPEED, "0", false, "30.0%"},
        {"speed that rounds to zero refused", IDC_Z_SPEED, "0.04", false, "30.0%"},
        {"speed that is no number refused", IDC_Z_SPEED, "nan", false, "30.0%"},
        {"pen-up delay in ms", IDC_VECT_PEN_UP_DELAY, "20", true, "20 ms"},
        {"pen-up delay bounded", IDC_RAST_PEN_UP_DELAY, "5000000", true, "4000 ms"},
        {"negative pen-up delay refused", IDC_RAST_PEN_UP_DELAY, "-1", false, "50 ms"},
        {"manual ramp below its range", IDC_MANUAL_XY_RAMP, "5", true, "100 ms"},
        {"Z ramp above its range", IDC_Z_RAMP_TIME, "9999", true, "1500 ms"},
        {"minimum ramp time at most the maximum", IDC_VECT_MIN_RAMP_TIME, "600", true, "110 ms"},
        {"minimum ramp time at least 20", IDC_RAST_MIN_RAMP_TIME, "3", true, "20 ms"},
        {"maximum ramp time at least the minimum", IDC_TWO_BEAM_MAX_RAMP_TIME, "10", true, "80 ms"},
        {"maximum ramp time at most 500", IDC_RAST_MAX_RAMP_TIME, "900", true, "500 ms"},
        {"ramp factor", IDC_VECT_RAMP_FACTOR, "2", true, "2.000"},
        {"ramp factor at most 100", IDC_RAST_RAMP_FACTOR, "1e9", true, "100.000"},
        {"ramp factor at least 1", IDC_TWO_BEAM_RAMP_FACTOR, "0.5", true, "1.000"},
        {"infinite ramp factor refused", IDC_VECT_RAMP_FACTOR, "inf", false, "1.000"},
        {"exponent at least 1.25", IDC_VECT_EXPONENT, "1.1", true, "1.25"},
        {"two-beam exponent at least 1", IDC_TWO_BEAM_EXPONENT, "1.1", true, "1.10"},
        {"exponent at most 5", IDC_Z_EXPONENT, "7", true, "5.00"},
        {"one mil", IDC_MIN_RAST_MARGIN, "1", true, "1 mil"},
        {"no mils", IDC_MIN_RAST_MARGIN, "0", true, "0 mils"},
        {"negative minimum margin at least 0", IDC_MIN_RAST_MARGIN, "-5", true, "0 mils"},
        {"minimum margin at most the maximum", IDC_MIN_RAST_MARGIN, "2000", true, "1500 mils"},
        {"maximum margin at most 3000", IDC_MAX_RAST_MARGIN, "5000", true, "3000 mils"},
        {"maximum margin at least the minimum", IDC_MAX_RAST_MARGIN, "2", true, "10 mils"},
        {"two-beam dwell is read-only", IDC_TWO_BEAM_MAX_DWELL, "1000", false, "20000 uSec"},
        {"short factor above 0", IDC_SHORT_FACTOR, "0", false, "0.999900"},
        {"short factor at most 1", IDC_SHORT_FACTOR, "3", true, "1.000000"},
        {"short length", IDC_SHORT_LENGTH, "75", true, "75 mil"},
        {"pulse width factor at least 1", IDC_PULSE_WIDTH_FACTOR, "0", true, "1.000"},
        {"not an edit", IDC_VECT_CONST_POWER_X, "3", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each row keeps a typed value from moving the limits of a later row.
        MotionWorkingCopy copy = load_working_copy(MotionParameters{});
        EXPECT_EQ(parse_motion_field(copy, c.id, u16(c.typed)), c.taken);
        // Checked after a refusal too, since a rejected text must not disturb the stored value. An
        // id that belongs to no edit field gives an empty text.
        EXPECT_EQ(format_motion_field(copy, c.id), u16(c.shown));
    }
}

TEST(MotionParameterFields, PercentIsStoredPerMille) {
    // The starting 7 matches no expected result, so a parser that reports success without storing
    // anything is noticed.
    int32_t perMille = 7;
    ASSERT_TRUE(parse_percent(u"12.34", perMille));
    EXPECT_EQ(perMille, 123);
    // 0.05 per cent is 0.5 per mille and rounds away from zero to 1. This is the smallest step
    // that can be stored, and anything that rounds to 0 is refused.
    ASSERT_TRUE(parse_percent(u"0.05", perMille));
    EXPECT_EQ(perMille, 1);
    EXPECT_FALSE(parse_percent(u"-5", perMille));
    EXPECT_FALSE(parse_percent(u"0%", perMille));
    // Both refusals above must have left the last good value in place.
    EXPECT_EQ(perMille, 1);
    // Full speed is shown without a decimal, other values with one: 5 per mille reads 0.5%.
    EXPECT_EQ(format_percent(1000), u"100%");
    EXPECT_EQ(format_percent(5), u"0.5%");
}

// Minimum 600 with maximum 70 gives 70; a maximum of 10 then stays at 70.
TEST(MotionParameterFields, RampTimePairsHoldEachOther) {
    MotionParameters params;
    params.MinTimeToRampVect = 40;
    params.MaxTimeToRampVect = 70;
    MotionWorkingCopy copy = load_working_copy(params);
    ASSERT_TRUE(parse_motion_field(copy, IDC_VECT_MIN_RAMP_TIME, u"600"));
    EXPECT_EQ(copy.values.MinTimeToRampVect, 70);
    // By now the minimum is 70 and no longer 40, which is why 10 is raised to 70. In the opposite
    // order the maximum would stop at 40, and the typed 600 would then be cut to 40 as well.
    ASSERT_TRUE(parse_motion_field(copy, IDC_VECT_MAX_RAMP_TIME, u"10"));
    EXPECT_EQ(copy.values.MaxTimeToRampVect, 70);
}

TEST(MotionParameterFields, TwoBeamDwellFollowsTheVectorDwell) {
    MotionWorkingCopy copy = load_working_copy(MotionParameters{});
    EXPECT_EQ(copy.TwoBeamMaxDwell, 20000);
    EXPECT_TRUE(is_read_only_motion_edit(IDC_TWO_BEAM_MAX_DWELL));
    // The follower is the control whose text has to be shown again after the given one changes.
    // The two-beam dwell cannot be typed, so this link is how it gets a new value.
    EXPECT_EQ(motion_edit_follower(IDC_VECT_MAX_DWELL), IDC_TWO_BEAM_MAX_DWELL);
    ASSERT_TRUE(parse_motion_field(copy, IDC_VECT_MAX_DWELL, u"1500"));
    EXPECT_EQ(format_motion_field(copy, IDC_TWO_BEAM_MAX_DWELL), u"1500 uSec");
}

TEST(MotionParameterFields, PowerCombosTakeIndexesZeroToSeven) {
    MotionWorkingCopy copy = load_working_copy(MotionParameters{});
    EXPECT_TRUE(select_motion_power(copy, IDC_RAST_AIR_RAMP_POWER_Y, 3));
    EXPECT_EQ(copy.values.RPRYA, 3);
    // Indexes just outside both ends of 0 to 7 are refused, and the check below confirms that the
    // earlier choice of 3 survives them.
    EXPECT_FALSE(select_motion_power(copy, IDC_RAST_AIR_RAMP_POWER_Y, 8));
    EXPECT_FALSE(select_motion_power(copy, IDC_RAST_AIR_RAMP_POWER_Y, -1));
    EXPECT_EQ(motion_power_index(copy, IDC_RAST_AIR_RAMP_POWER_Y), 3);
    // An edit field's id is refused even with a valid index, because it names no power choice.
    EXPECT_FALSE(select_motion_power(copy, IDC_MANUAL_SPEED, 1));
    EXPECT_EQ(power_choice_text(0), u"TBL0");
    EXPECT_EQ(power_choice_text(7), u"TBL7");
}

// OK reads every control again except the manual XY ramp and the ramp
// factors, each once, every ramp-time minimum before its maximum.
TEST(MotionParameterFields, OkParseOrder) {
    const std::span<const int> order = motion_ok_parse_order();
    // The expected set is built from the dialog's own id lists, so a control added to them must
    // also join the OK order or be excluded here.
    std::set<int> expected;
    for (int id : motion_edit_ids()) expected.insert(id);
    for (int id : motion_combo_ids()) expected.insert(id);
    for (int id : {IDC_MANUAL_XY_RAMP, IDC_VECT_RAMP_FACTOR, IDC_TWO_BEAM_RAMP_FACTOR, IDC_RAST_RAMP_FACTOR,
                   IDC_R_RAMP_FACTOR})
        expected.erase(id);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()), expected);
    // The set comparison hides repeats. An id listed twice would give an equal set but a longer
    // order, so the sizes are compared as well.
    EXPECT_EQ(order.size(), expected.size());
    auto at = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_EQ(at(IDC_VECT_MAX_DWELL), 0);
    // Position matters because each value of a pair is limited by what the other holds at that
    // moment; reading the maximum first could give a different result for the same texts.
    EXPECT_LT(at(IDC_VECT_MIN_RAMP_TIME), at(IDC_VECT_MAX_RAMP_TIME));
    EXPECT_LT(at(IDC_RAST_MIN_RAMP_TIME), at(IDC_RAST_MAX_RAMP_TIME));
    EXPECT_LT(at(IDC_MIN_RAST_MARGIN), at(IDC_MAX_RAST_MARGIN));
}

TEST(MotionParameterFields, ApplyStoresDwellsInNanosecondsAndKeepsTheModelsValues) {
    MotionParameters params;
    params.DmaxRP = 2000999;  // ns: the working copy holds whole microseconds
    MotionWorkingCopy copy = load_working_copy(params);
    // 2000999 ns is cut to 2000 microseconds, not rounded to 2001. Applying the copy then stores
    // 2000000 ns, so the odd 999 ns are lost even though nobody typed into that field.
    EXPECT_EQ(copy.values.DmaxRP, 2000);
    ASSERT_TRUE(parse_motion_field(copy, IDC_VECT_MAX_DWELL, u"10"));
    ASSERT_TRUE(parse_motion_field(copy, IDC_MANUAL_SPEED, u"50"));
    ASSERT_TRUE(select_motion_power(copy, IDC_Z_POWER, 2));
    // These three are changed in the copy on purpose. The checks after the apply expect 8, 20.0
    // and 2000000, which shows that apply copies chosen fields and not the whole structure.
    copy.values.StepsPerMil = 4;  // not the dialog's to change
    copy.values.MaxVelVect = 99;
    copy.values.DmaxMX = 1;
    apply_working_copy(copy, true, true, params);
    // The typed 10 was first raised to the shortest dwell of 400 microseconds and is stored here
    // as 400000 ns.
    EXPECT_EQ(params.DmaxVX, 400000);
    EXPECT_EQ(params.DmaxRP, 2000000);
    EXPECT_EQ(params.DmaxZ, 20000000);
    EXPECT_EQ(params.ManualSpeed, 500);
    EXPECT_EQ(params.CPVZ, 2);
    EXPECT_EQ(params.StepsPerMil, 8);
    EXPECT_EQ(params.MaxVelVect, 20.0);
    EXPECT_EQ(params.DmaxMX, 2000000);
    EXPECT_TRUE(params.PrintToFile);
    EXPECT_TRUE(params.VectorCsvEnable);
    // A second apply with both flags off must clear them again, so the flags are assigned and not
    // merely switched on.
    apply_working_copy(copy, false, false, params);
    EXPECT_FALSE(params.PrintToFile);
    EXPECT_FALSE(params.VectorCsvEnable);
}

// The keys and values Print writes for the program-start parameters, in
// order, trailing blanks included.
TEST(MotionParameterFields, PrintEntries) {
    MotionParameters params;
    params.SHPIY = 9;  // outside 0..7: not printed
    const std::vector<MotionPrintEntry> entries = motion_print_entries(load_working_copy(params));
    // The comparison is exact, blanks inside and after the keys included. SHPIX is followed
    // directly by CPVX because the out-of-range SHPIY gets no entry at all, not even an empty one.
    // The Z speed appears under two keys, and both belong to the output.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Short Length ", "250"},
        {"K Short ", "0.999900"},
        {"SHPIX", "TBL6"},
        {"CPVX ", "TBL6"},
        {"CPVY ", "TBL6"},
        {"RPVX ", "TBL6"},
        {"RPVY ", "TBL6"},
        {"CPRX ", "TBL6"},
        {"CPRXA ", "TBL6"},
        {"CPRY ", "TBL7"},
        {"CPRYA ", "TBL7"},
        {"RPRX ", "TBL6"},
        {"RPRXA ", "TBL6"},
        {"RPRY ", "TBL7"},
        {"RPRYA ", "TBL7"},
        {"CPMX ", "TBL2"},
        {"CPMY ", "TBL2"},
        {"CPVZ ", "TBL7"},
        {"Vect Pen Up Speed ", "40.0%"},
        {"Vect Pen Up Delay ", "50 ms"},
        {"Min Vect Time To Ramp ", "80 ms"},
        {"Min Vect Time To Ramp TE", "80 ms"},
        {"Max Vect Time To Ramp ", "110 ms"},
        {"Max Vect Time To Ramp TE", "150 ms"},
        {"Min Rast Time To Ramp ", "40 ms"},
        {"Max Rast Time To Ramp ", "80 ms"},
        {"Min R Time To Ramp ", "40 ms"},
        {"Max R Time To Ramp ", "80 ms"},
        {"Ramp Factor Rast ", "1.300000"},
        {"Ramp Factor Vect ", "1.000000"},
        {"Ramp Factor R ", "1.000000"},
        {"Exponent Vect ", "2.000000"},
        {"Exponent Rast ", "2.000000"},
        {"Exponent Z ", "2.000000"},
        {"Exponent R ", "2.000000"},
        {"Pulse Width Factor ", "1.000000"},
        {"Rast Pen Up Speed ", "20.0%"},
        {"Rast Pen Up Delay ", "50 ms"},
        {"Z Speed ", "30.0%"},
        {"ManualXYRamp", "300"},
        {"TimeToRampZ", "500"},
        {"Max Dwell VX  ", "20000"},
        {"Max Dwell VX  TW and TE", "20000"},
        {"Max Dwell RX  ", "20000"},
        {"Pen Up Dwell RX  ", "2000"},
        {"Max Dwell Z  ", "20000"},
        {"Max Dwell R  ", "20000"},
        {"ManualSpeed ", "15.0%"},
        {"ZSpeed ", "30.0%"},
        {"MaxRastMargin ", "1500"},
        {"KZ0 ", "0.995000"},
        {"KZ1 ", "0.999000"},
        {"KZ2 ", "0.999000"},
    };
    // Stops the test on a different count, since the loop below indexes entries by the expected
    // size and could otherwise read past its end.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i].first) << i;
        EXPECT_EQ(entries[i].value, expected[i].second) << i;
    }
}

TEST(MotionParameterFields, IniSectionIsSetAsTheProfileFunctionsSetIt) {
    const std::vector<MotionPrintEntry> entries = {{"CPVX ", "TBL3"}, {"KZ0 ", "0.5"}};
    // Both texts are the whole content of an ini file, so the cases also show what happens to
    // lines outside the section.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    };
    // In the second case the first match, cpvx, is replaced where it stands, and the later
    // CPVX=TBL2 line stays. KZ0 has no line yet and goes after the section's last key, ahead of
    // the blank line. The section header keeps its own spelling, and bare line feeds come out as
    // CR LF throughout the text.
    const Case cases[] = {
        {"new file", "", "[MOTION PARAMETERS]\r\nCPVX =TBL3\r\nKZ0 =0.5\r\n"},
        {"other sections kept, key replaced without regard to case",
         "[Other]\nA=1\n\n[motion parameters]\ncpvx =TBL1\nCPVX=TBL2\n\n[Last]\nB=2\n",
         "[Other]\r\nA=1\r\n\r\n[motion parameters]\r\nCPVX =TBL3\r\nCPVX=TBL2\r\nKZ0 =0.5\r\n\r\n[Last]\r\n"
         "B=2\r\n"},
        {"section added after the others", "[Other]\r\nA=1\r\n",
         "[Other]\r\nA=1\r\n[MOTION PARAMETERS]\r\nCPVX =TBL3\r\nKZ0 =0.5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text goes in and comes back as a value, so the merge is tested without touching a file.
        EXPECT_EQ(set_ini_section(c.before, kMotionPrintSection, entries), c.after);
    }
}

}  // namespace
}  // namespace klv
