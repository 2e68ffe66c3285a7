/*
 * Checks the rules that tie page size, orientation, rotary fixture and dual head together in one
 * settings record. Changing one of them rewrites others: turning the page exchanges length and
 * width, the rotor's circumference takes the place of the field's height, and a head change
 * replaces the model's field and resets the page to it. In landscape dmPaperLength runs along the
 * field's width, in portrait dmPaperWidth does. Several tests carry one record through successive
 * steps, so the order of their calls matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/ui/EngravingField.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

// These are the values Windows defines for dmOrientation, so they cannot be renumbered.
constexpr int16_t kPortraitPage = 1, kLandscapePage = 2;

// Copies the characters into a string of its own, so the result does not depend on the temporary
// ShortText passed in.
std::u16string FieldText(const ShortText& t) { return std::u16string(t.View()); }

// A class-5 model with a dual-head alternate: field 8128 x 4572 (0.1 mm),
// 4064 wide with two heads.
EngraverDevMode Flatbed(int16_t orientation) {
    EngraverDevMode r = test::RecordFor(u"Model 12");
    r.dm.dmOrientation = orientation;
    // Set here rather than left to the defaults, because the fixture, two-beam mode and the second
    // head each change the results the tests compare.
    r.Rotary = 0;
    r.SuperMode = 0;
    r.DualHeadInstalled = 0;
    return r;
}

TEST(EngravingField, PortraitSlowsFastPensAndTurnsThePage) {
    EngraverDevMode r = Flatbed(kLandscapePage);
    r.dm.dmPaperLength = 6000;
    r.dm.dmPaperWidth = 3000;
    // One pen above the portrait limit of 2500, one exactly at it and one below: only the first
    // may change.
    r.Pens[0].Speed = 4000;
    r.Pens[1].Speed = 2500;
    r.Pens[2].Speed = 1200;
    ASSERT_TRUE(ChooseOrientation(r, true));
    EXPECT_EQ(r.dm.dmOrientation, kPortraitPage);
    EXPECT_EQ(r.dm.dmPaperLength, 3000);
    // 6000 is more than the field's height of 4572 but is kept, since in portrait this dimension
    // runs along the field's 8128.
    EXPECT_EQ(r.dm.dmPaperWidth, 6000);
    EXPECT_EQ(r.Pens[0].Speed, 2500u);
    EXPECT_EQ(r.Pens[1].Speed, 2500u);
    EXPECT_EQ(r.Pens[2].Speed, 1200u);

    EXPECT_FALSE(ChooseOrientation(r, true)) << "portrait acts only on a landscape page";
    EXPECT_EQ(r.dm.dmPaperLength, 3000);
    ASSERT_TRUE(ChooseOrientation(r, false));
    EXPECT_EQ(r.dm.dmOrientation, kLandscapePage);
    EXPECT_EQ(r.dm.dmPaperLength, 6000);
    EXPECT_EQ(r.Pens[0].Speed, 2500u) << "landscape gives no speed back";
    EXPECT_FALSE(ChooseOrientation(r, false));
}

TEST(EngravingField, RotaryOffOnAPortraitPageTurnsItLandscape) {
    EngraverDevMode r = Flatbed(kPortraitPage);
    r.Rotary = 1;
    r.RotorCircumference = 3142;
    // In portrait the dimension around the rotor is dmPaperLength, so it starts equal to the
    // circumference.
    r.dm.dmPaperLength = 3142;
    r.dm.dmPaperWidth = 5000;
    // Switching off turns the page first, 3142 x 5000 becoming 5000 x 3142. The circumference goes
    // back to the field's height, and the width is fitted to that, growing from 3142 to 4572.
    ToggleRotary(r);
    EXPECT_EQ(r.Rotary, 0);
    EXPECT_EQ(r.dm.dmOrientation, kLandscapePage);
    EXPECT_EQ(r.RotorCircumference, r.Model.FieldHeight);
    EXPECT_EQ(r.dm.dmPaperLength, 5000) << "exchanged";
    EXPECT_EQ(r.dm.dmPaperWidth, 4572) << "fitted to the field's height";

    // On again: the value around the rotor follows the circumference.
    r.RotorCircumference = 3142;
    // Switching on uses the circumference it finds and does not bring back an earlier one. Without
    // the assignment above it would still be the 4572 left by switching off.
    ToggleRotary(r);
    EXPECT_EQ(r.Rotary, 1);
    EXPECT_EQ(r.RotorCircumference, 3142);
    EXPECT_EQ(r.dm.dmPaperWidth, 3142);
    EXPECT_EQ(r.dm.dmPaperLength, 5000);
}

TEST(EngravingField, DiameterBecomesTheCircumferenceAndReadsBack) {
    EngraverDevMode r = Flatbed(kLandscapePage);
    r.Rotary = 1;
    // 100 mm times pi is 314.16 mm, stored as 3142. Dividing by pi again gives 100.01 mm, which
    // one decimal shows as 100.0.
    ASSERT_TRUE(ApplyDiameter(r, u"100", true));
    EXPECT_EQ(r.RotorCircumference, 3142);
    EXPECT_EQ(FieldText(FormatDiameter(r.RotorCircumference, true)), u"100.0");
    EXPECT_EQ(r.dm.dmPaperWidth, 3142) << "the page fitted to the rotor";

    // 1 inch is 25.4 mm, and times pi 79.80 mm, stored as 798.
    ASSERT_TRUE(ApplyDiameter(r, u"1.000", false));
    EXPECT_EQ(r.RotorCircumference, 798);
    EXPECT_EQ(FieldText(FormatDiameter(r.RotorCircumference, false)), u"1.000");
    EXPECT_EQ(r.dm.dmPaperWidth, 798);

    // Outside 2.59 mm .. 228.6 mm, or no number: ignored while typing.
    const struct {
        const char16_t* text;
        bool metric;
        bool taken;
    } cases[] = {
        {u"2.59", true, true},   {u"228.6", true, true}, {u"2.58", true, false},  {u"228.7", true, false},
        {u"0", true, false},     {u"-50", true, false},  {u"", true, false},      {u"abc", true, false},
        {u"0.102", false, true}, {u"9", false, true},    {u"9.01", false, false}, {u"0.1", false, false},
    };
    // The inch rows test the same two lengths: 0.102 inch is 2.5908 mm and passes, 0.1 inch is
    // 2.54 mm and fails, and 9 inches are exactly 228.6 mm.
    for (const auto& c : cases) {
        EngraverDevMode before = r;
        const std::u16string text = c.text;
        EXPECT_EQ(ApplyDiameter(r, text, c.metric), c.taken) << std::string(text.begin(), text.end());
        if (!c.taken) {
            EXPECT_EQ(r.RotorCircumference, before.RotorCircumference);
            EXPECT_EQ(r.dm.dmPaperWidth, before.dm.dmPaperWidth);
        }
        // Each row starts from the same record, so a diameter taken in one row cannot affect the
        // next.
        r = before;
    }
}

TEST(EngravingField, MaximumPageSizeFollowsOrientationAndRotary) {
    const struct {
        int16_t orientation;
        int32_t rotary;
        int16_t length, width;
    } cases[] = {
        {kLandscapePage, 0, 8128, 4572},
        {kPortraitPage, 0, 4572, 8128},
        {kLandscapePage, 1, 8128, 3142},
        {kPortraitPage, 1, 3142, 8128},
    };
    for (const auto& c : cases) {
        EngraverDevMode r = Flatbed(c.orientation);
        r.Rotary = c.rotary;
        r.RotorCircumference = 3142;
        // 1000 is not an expected result in these rows, so both dimensions have to be written for
        // a row to pass.
        r.dm.dmPaperLength = r.dm.dmPaperWidth = 1000;
        SetMaximumPageSize(r);
        EXPECT_EQ(r.dm.dmPaperLength, c.length) << c.orientation << " " << c.rotary;
        EXPECT_EQ(r.dm.dmPaperWidth, c.width) << c.orientation << " " << c.rotary;
    }
}

TEST(EngravingField, DualHeadLooksTheRowUpAgain) {
    EngraverDevMode r = Flatbed(kLandscapePage);
    ASSERT_EQ(r.Model.FieldWidth, 8128);
    // The new flag selects another table row for the same driver name, and the page then becomes
    // the whole of that row's field.
    ASSERT_TRUE(ToggleDualHead(r, u"Model 12"));
    EXPECT_EQ(r.DualHeadInstalled, 1);
    EXPECT_EQ(r.Model.FieldWidth, 4064) << "the dual-head row's field";
    EXPECT_EQ(r.dm.dmPaperLength, 4064);
    EXPECT_EQ(r.dm.dmPaperWidth, 4572);
    ASSERT_TRUE(ToggleDualHead(r, u"Model 12"));
    EXPECT_EQ(r.DualHeadInstalled, 0);
    EXPECT_EQ(r.Model.FieldWidth, 8128);
    EXPECT_EQ(r.dm.dmPaperLength, 8128);

    // A driver name the table does not know leaves the model alone (the
    // table's invalid row would otherwise replace it).
    const EngraverDevMode before = r;
    EXPECT_FALSE(ToggleDualHead(r, u"UNKNOWN DRIVERNAME"));
    EXPECT_FALSE(ToggleDualHead(r, nullptr));
    // A refused call must not leave the flag switched, or the record would report two heads beside
    // a single-head field.
    EXPECT_EQ(r.DualHeadInstalled, 0);
    EXPECT_EQ(std::u16string(r.Model.Name), std::u16string(before.Model.Name));
    EXPECT_EQ(r.Model.FieldWidth, 8128);
    EXPECT_EQ(r.dm.dmPaperLength, before.dm.dmPaperLength);
}

TEST(EngravingField, LayoutByModelAndSettings) {
    // MachineID 255 (the oldest models): no start options, no note.
    EngraverDevMode old = test::RecordFor(u"Model 03");
    ASSERT_EQ(old.Model.MachineID, 255);
    // Switched on, so that the missing note is due to the machine and not to this setting.
    old.AutoStart = 1;
    EXPECT_FALSE(FieldLayoutFor(old).startOptionsShown);
    EXPECT_FALSE(FieldLayoutFor(old).oneFileNoteShown);
    EXPECT_FALSE(FieldLayoutFor(old).dualHeadShown);

    EngraverDevMode r = Flatbed(kLandscapePage);
    r.AutoStart = 0;
    EXPECT_TRUE(FieldLayoutFor(r).startOptionsShown);
    EXPECT_FALSE(FieldLayoutFor(r).oneFileNoteShown);
    r.AutoStart = 1;
    EXPECT_TRUE(FieldLayoutFor(r).oneFileNoteShown);
    EXPECT_TRUE(FieldLayoutFor(r).dualHeadShown);
    EXPECT_TRUE(FieldLayoutFor(r).portraitShown) << "generation 5";

    // Portrait is offered up to generation 6 on models that are not pulsed
    // lasers, and chosen only with the fixture outside two-beam mode.
    const struct {
        int32_t generation, pulsed, rotary, superMode;
        bool shown, enabled;
    } portrait[] = {
        {6, 0, 1, 0, true, true},  {7, 0, 1, 0, false, true}, {5, 1, 1, 0, false, true},
        {5, 0, 0, 0, true, false}, {5, 0, 1, 1, true, false},
    };
    // Shown follows the model and enabled follows the settings, independently: generation 7 with
    // the fixture is hidden yet enabled. The last row leaves SuperMode at 1 for the next loop,
    // which sets only orientation and Rotary.
    for (const auto& p : portrait) {
        r.Model.Generation = p.generation;
        r.Model.PulsedLaser = p.pulsed;
        r.Rotary = p.rotary;
        r.SuperMode = p.superMode;
        EXPECT_EQ(FieldLayoutFor(r).portraitShown, p.shown) << p.generation << p.pulsed;
        EXPECT_EQ(FieldLayoutFor(r).portraitEnabled, p.enabled) << p.rotary << p.superMode;
    }

    // With the fixture only the value along the rotor is typed.
    const struct {
        int16_t orientation;
        int32_t rotary;
        bool width, height;
    } edits[] = {{kLandscapePage, 0, true, true},
                 {kPortraitPage, 0, true, true},
                 {kLandscapePage, 1, true, false},
                 {kPortraitPage, 1, false, true}};
    // The circumference sits in dmPaperWidth in landscape and in dmPaperLength in portrait. The
    // free value therefore changes sides when the page turns, and with it the edit that accepts
    // typing.
    for (const auto& e : edits) {
        r.dm.dmOrientation = e.orientation;
        r.Rotary = e.rotary;
        EXPECT_EQ(FieldLayoutFor(r).widthEditable, e.width) << e.orientation << e.rotary;
        EXPECT_EQ(FieldLayoutFor(r).heightEditable, e.height) << e.orientation << e.rotary;
        EXPECT_EQ(FieldLayoutFor(r).rotaryControls, e.rotary != 0);
    }
    // The longest value of this field, 8128, is 812.8 in millimetres, five characters, and 32.000
    // in inches, six.
    EXPECT_EQ(FieldEditLimit(true), 5);
    EXPECT_EQ(FieldEditLimit(false), 6);
}

TEST(EngravingField, LanguageChangesOnlyWhenAnotherIsChosen) {
    EngraverDevMode r = Flatbed(kLandscapePage);
    r.LanguageOffset = 0;
    // The result tells whether the offset changed, so each call depends on the language left by
    // the one before.
    EXPECT_FALSE(ApplyLanguageName(r, u"ENGLISH"));
    EXPECT_TRUE(ApplyLanguageName(r, u"DEUTSCH"));
    EXPECT_EQ(r.LanguageOffset, 4000);
    EXPECT_FALSE(ApplyLanguageName(r, u"DEUTSCH")) << "the same language again";
    EXPECT_TRUE(ApplyLanguageName(r, u"POLSKI"));
    EXPECT_EQ(r.LanguageOffset, 7000);
    EXPECT_TRUE(ApplyLanguageName(r, u"Klingon")) << "a name that matches none is English";
    EXPECT_EQ(r.LanguageOffset, 0);
}

}  // namespace
}  // namespace klv
