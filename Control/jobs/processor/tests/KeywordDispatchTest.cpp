/*
 * Drives PJP with hand-built record texts and checks what each leaves in the job settings, the pen
 * state, the pen and power tables or the job name. Records go through Apply, which pairs
 * FindKeyword with ApplyKeyword; a few checks call ApplyKeyword, ChangePen or the pen setters
 * directly. Binary records are the keyword text, a zero byte, then raw data. State builds up
 * inside one PJP, so the order of records within a test matters, and an earlier value often shows
 * that a later record was refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobKeywords.h"

namespace {

using klv::PJP;

// Applies a record text the way the header walk does: the keyword found in
// the text, then its handler over the text from the keyword on. The bytes sit
// in a buffer of exactly their length, so a read past them is caught.
bool Apply(PJP& pjp, const std::string& record) {
    std::vector<char> bytes(record.begin(), record.end());
    const int index = pjp.FindKeyword(bytes.data(), bytes.size());
    // False has two sources: no keyword in the text, or ApplyKeyword declining the one found.
    if (index < 0) return false;
    // FindKeyword returns a table index, not a position, so the text is searched again. For "xx
    // PRINTMODE(5)" the offset is 3 and the handler gets the remaining 12 bytes.
    const size_t at = record.find(klv::JobKeywords[index]);
    return pjp.ApplyKeyword(index, bytes.data() + at, bytes.size() - at);
}

TEST(KeywordDispatch, RecordsSetTheirFields) {
    struct Case {
        std::vector<std::string> records;
        std::function<int64_t(const PJP&)> field;
        int64_t expected;
    };
    // Widens each member to int64_t, so fields of different types, including the character held by
    // printDir, fit one table and one comparison.
    const auto s = [](auto member) {
        return [member](const PJP& p) { return static_cast<int64_t>(p.Settings().*member); };
    };
    using S = klv::JobSettings;
    // Only the state after a row's last record is checked; earlier records put a value there for
    // it to keep or replace. MAXSPEED(0) leaves 900 standing, while PRINTDIR() clears the 'D'.
    // DUALHEAD(01) gives 0, so its argument is not read as a plain number. SPIX stops at the
    // largest 32-bit value instead of wrapping. In the VECTOPT rows, 127 digits put the brackets
    // 128 apart, one too many, and 125 blanks plus a digit put them exactly 127 apart.
    const Case cases[] = {
        {{"MAXSPEED(900)", "MAXSPEED(0)"}, s(&S::maxSpeed), 900},
        {{"MAXZMILS(0)"}, s(&S::maxZMils), 8000},
        {{"IMAGEDENSITY(53)"}, s(&S::imageDensity), 53},
        {{"FIELDWIDTH(0)"}, s(&S::fieldWidth), 0},
        {{"FIELDHEIGHT( -12mm)"}, s(&S::fieldHeight), -12},
        {{"FIXTURETYPE(x)"}, s(&S::fixtureType), 0},
        {{"DUALHEAD(10)"}, s(&S::dualHead), 1},
        {{"DUALHEAD(1)", "DUALHEAD(01)"}, s(&S::dualHead), 0},
        {{"MARGINENABLE(0)"}, s(&S::marginEnable), 0},
        {{"ENHANCECONTRAST(12)", "ENHANCECONTRAST(x)"}, s(&S::enhanceContrast), 12},
        {{"EXHAUSTFACTOR(3)"}, s(&S::exhaustFactor), 3},
        {{"INTENSITYADJ(BLK=1,BLU=2,RED=3)"}, s(&S::intensityRed), 3},
        {{"INTENSITYADJ(BLK=1,BLU=2)"}, s(&S::intensityBlack), 0},
        {{"PRINTDIR(U)"}, s(&S::printDir), 'U'},
        {{"PRINTDIR(D)", "PRINTDIR()"}, s(&S::printDir), 0},
        {{"PRINTDIR(D"}, s(&S::printDir), 0},
        {{"ROTORCIRCUMMMT(2540)"}, s(&S::rotorCircumferenceGiven), 1},
        {{"STEPDPI(2)"}, s(&S::stepDpi), 2},
        {{"VECTSCALEY(9990)"}, s(&S::vectScaleY), 9990},
        {{"MECHTWEAK(-4)"}, s(&S::mechTweak), -4},
        {{"SPIX(99999999999)"}, s(&S::spiX), 2147483647},
        // Brackets more than 127 apart give no argument.
        {{"VECTOPT(" + std::string(127, '7') + ")"}, s(&S::vectOpt), 0},
        {{"VECTOPT(" + std::string(125, ' ') + "7)"}, s(&S::vectOpt), 7},
        {{"printmode(3)"}, s(&S::printMode), 0},
        {{"xx PRINTMODE(5)"}, s(&S::printMode), 5},
    };
    for (const Case& c : cases) {
        // A fresh job per row keeps one row's settings out of the next.
        PJP pjp("", nullptr, 0);
        for (const std::string& r : c.records) Apply(pjp, r);
        EXPECT_EQ(c.field(pjp), c.expected) << c.records.back();
    }
}

TEST(KeywordDispatch, PenColorChangesOnlyToAPenThatExists) {
    PJP pjp("", nullptr, 0);
    // True means the keyword was handled, not that anything changed: pens run from 0 to 7, so 8
    // leaves both fields at -1.
    EXPECT_TRUE(Apply(pjp, "PENCOLOR(8)"));
    EXPECT_EQ(pjp.Pen().currentPen, -1);
    EXPECT_EQ(pjp.Pen().firstPen, -1);
    // A word must not pass for pen 0, which a plain number conversion would make of it.
    EXPECT_TRUE(Apply(pjp, "PENCOLOR(RED)"));
    EXPECT_EQ(pjp.Pen().currentPen, -1);
    EXPECT_TRUE(Apply(pjp, "PENCOLOR(3)"));
    EXPECT_EQ(pjp.Pen().currentPen, 3);
    EXPECT_EQ(pjp.Pen().firstPen, 3);
    EXPECT_TRUE(Apply(pjp, "PENCOLOR(5)"));
    EXPECT_EQ(pjp.Pen().currentPen, 5);
    // firstPen keeps the first pen accepted, while currentPen follows each later change.
    EXPECT_EQ(pjp.Pen().firstPen, 3);

    EXPECT_TRUE(Apply(pjp, "SCAN(0,0,E,1,1)"));
    // The bracketed PENCOLOR(1) must not be applied as a record of its own; that would have
    // returned true.
    EXPECT_FALSE(Apply(pjp, "COMMENT(PENCOLOR(1))"));
    EXPECT_FALSE(Apply(pjp, "JOBDATA(1)"));
    // These calls skip FindKeyword: the index alone decides, and both are refused although the
    // text is a well-formed record of 11 bytes.
    EXPECT_FALSE(pjp.ApplyKeyword(48, "PENCOLOR(1)", 11));
    EXPECT_FALSE(pjp.ApplyKeyword(-1, "PENCOLOR(1)", 11));
}

TEST(KeywordDispatch, ChangePenLoadsThePenWords) {
    PJP pjp("", nullptr, 0);
    std::string record = "PENS(8)";
    record.push_back('\0');
    // The other pens stay zero, so loading the wrong entry would show up in the checks below.
    klv::PenSettings pens[8] = {};
    pens[6].Speed = 455;
    pens[6].Power = 720;
    pens[6].Rate = 1000;
    pens[6].ZDisp = -20;
    pens[6].Mode = klv::PenSkip;
    pens[6].AirAssist = 0x10002;
    pens[6].Laser = 9;
    // The structs are copied as raw bytes, so the layout of PenSettings is also the record's
    // format.
    record.append(reinterpret_cast<const char*>(pens), sizeof pens);
    Apply(pjp, record);
    EXPECT_EQ(pjp.PenCount(), 8u);
    pjp.ChangePen(6);
    const klv::PenState& pen = pjp.Pen();
    // Speed and power are stored in tenths of a percent, so 455 becomes 45.5; the other values are
    // carried over unscaled.
    EXPECT_DOUBLE_EQ(pen.currentMaxSpeedPrcntg, 45.5);
    EXPECT_DOUBLE_EQ(pen.powerPrcntg, 72.0);
    EXPECT_EQ(pen.ppi, 1000);
    EXPECT_EQ(pen.zPosition, -20);
    EXPECT_EQ(pen.penMode, klv::PenSkip);
    EXPECT_EQ(pen.airAssist, 0x10002);
    EXPECT_EQ(pen.penCommandByte, 9);
}

TEST(KeywordDispatch, PenValuesSetWhileTheJobIsCurrentGoToTheTableAndTheValuesInForce) {
    PJP pjp("", nullptr, 0);
    pjp.SetPenPower(2, 640);
    pjp.SetPenSpeed(2, 305);
    pjp.SetPenRate(2, 400);
    pjp.SetPenPower(8, 1);  // no such pen: nothing changes
    EXPECT_EQ(pjp.GetPen(2).Power, 640);
    EXPECT_EQ(pjp.GetPen(2).Speed, 305u);
    EXPECT_EQ(pjp.GetPen(2).Rate, 400);
    // Had the call for pen 8 gone through, this would read 0.1 instead of pen 2's 64.0.
    EXPECT_DOUBLE_EQ(pjp.Pen().powerPrcntg, 64.0);
    EXPECT_DOUBLE_EQ(pjp.Pen().currentMaxSpeedPrcntg, 30.5);
    EXPECT_EQ(pjp.Pen().ppi, 400);
}

std::string WithPayload(const std::string& text, size_t payloadLength) {
    std::string record = text;
    record.push_back('\0');
    // The bytes cycle through 1 to 200 and are never zero, so an entry filled from the payload
    // always differs from an untouched one.
    for (size_t i = 0; i < payloadLength; ++i) record.push_back(static_cast<char>(1 + i % 200));
    return record;
}

TEST(KeywordDispatch, PayloadsAreTakenOnlyWhenTheRecordHoldsThemWhole) {
    struct Case {
        std::string text;
        size_t payloadLength;
        std::function<bool(const PJP&)> taken;
    };
    // Each length is the exact size the keyword needs, such as 256 entries of 4 bytes for
    // POWERTABLE, and each check reads the last entry, which is filled only if the copy reached
    // the end.
    const Case cases[] = {
        {"PENS(8)", 864, [](const PJP& p) { return p.PenCount() == 8 && p.GetPen(7).Laser != 0; }},
        {"POWERTABLE()", 1024, [](const PJP& p) { return p.PowerTable()[255] != 0; }},
        {"POWERTHREEDEE()", 64, [](const PJP& p) { return p.PowerThreeDee()[15] != 0; }},
        {"SHOULDER()", 1096, [](const PJP& p) { return p.Shoulder().ShoulderProfile[255] != 0; }},
    };
    for (const Case& c : cases) {
        for (const bool whole : {true, false}) {
            PJP pjp("", nullptr, 0);
            // The short form lacks a single byte, and the whole payload must then be refused
            // rather than copied in part.
            const std::string record = WithPayload(c.text, c.payloadLength - (whole ? 0 : 1));
            Apply(pjp, record);
            EXPECT_EQ(c.taken(pjp), whole) << c.text << (whole ? " whole" : " short");
        }
    }
}

TEST(KeywordDispatch, WideJobNameNeedsItsTerminatorInsideTheRecord) {
    const std::u16string name = u"Tag \u00e9";
    std::string record = "JOBNAMEW()";
    record.push_back('\0');
    // The added 1 takes in the terminator: five characters and the zero make 12 bytes.
    record.append(reinterpret_cast<const char*>(name.c_str()), (name.size() + 1) * 2);

    PJP pjp("", nullptr, 0);
    Apply(pjp, "JOBNAME(Old)");
    EXPECT_EQ(pjp.JobName(), u"Old");
    // Without its last two bytes the name has no terminator; the next record keeps half of one,
    // which is not enough either. "Old" has to survive both.
    Apply(pjp, record.substr(0, record.size() - 2));
    EXPECT_EQ(pjp.JobName(), u"Old");
    Apply(pjp, record.substr(0, record.size() - 1));
    EXPECT_EQ(pjp.JobName(), u"Old");
    Apply(pjp, record);
    EXPECT_EQ(pjp.JobName(), name);
}

// Both job-name keywords keep at most 259 characters of a longer name.
TEST(KeywordDispatch, JobNamesAreCutTo259Characters) {
    const std::u16string wide(300, u'\u00e9');
    std::string record = "JOBNAMEW()";
    record.push_back('\0');
    record.append(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
    PJP pjp("", nullptr, 0);
    Apply(pjp, record);
    EXPECT_EQ(pjp.JobName().size(), 259u);
    EXPECT_TRUE(pjp.JobName() == wide.substr(0, 259));

    // The narrow form is bounded by the argument text before the cap.
    Apply(pjp, "JOBNAME(" + std::string(120, 'n') + ")");
    // With 120 characters the brackets are 121 apart, inside the 127 limit, so the name arrives
    // whole and replaces the longer one completely.
    EXPECT_EQ(pjp.JobName(), std::u16string(120, u'n'));
}

}  // namespace
