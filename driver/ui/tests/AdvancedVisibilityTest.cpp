/*
 * Checks which groups of the Advanced page are shown and enabled for a given settings record. For
 * each row the tests build a model's default record, overwrite the fields under test and compare
 * the flags that AdvancedVisibilityFor returns, so rows do not affect each other. The model
 * supplies laser type, beams and generation; the record supplies print mode, Enhanced and
 * SuperMode.
 */
#include <gtest/gtest.h>

#include "common/base/Utf16.h"
#include "driver/ui/AdvancedVisibility.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

// Over print mode x pulsed laser x Enhanced: the enhancement group.
TEST(AdvancedVisibility, EnhancementByPrintModeAndLaser) {
    const struct {
        const char16_t* model;  // Model 12 CO2, Model 46 pulsed
        int32_t printMode;
        int32_t enhanced;
        bool check, shown, enabled;
    } cases[] = {
        {u"Model 12", PrintModeNormal, 1, true, true, true},
        {u"Model 12", PrintModeClipart, 1, true, true, true},
        {u"Model 12", PrintModeMaterialDatabase, 1, true, true, true},
        {u"Model 12", PrintModeNormal, 0, true, true, false},
        {u"Model 12", PrintMode3D, 1, false, true, false},
        {u"Model 12", PrintModeRubberStamp, 1, false, true, false},
        {u"Model 12", PrintModeReduction, 1, false, true, false},
        {u"Model 46", PrintModeNormal, 1, false, false, false},
        {u"Model 46", PrintModeClipart, 0, false, false, false},
    };
    // The flags nest in these rows: enabled comes only with the check box, and the check box only
    // with a shown group. On the CO2 model the 3D, stamp and reduction modes keep the group
    // visible but take the check box away and disable the group, even with Enhanced at 1.
    for (const auto& c : cases) {
        EngraverDevMode r = test::RecordFor(c.model);
        r.PrintMode = c.printMode;
        r.Enhanced = c.enhanced;
        const AdvancedVisibility v = AdvancedVisibilityFor(r);
        EXPECT_EQ(v.enableCheck, c.check) << ToUtf8(c.model) << " mode " << c.printMode;
        EXPECT_EQ(v.enhancementShown, c.shown) << ToUtf8(c.model) << " mode " << c.printMode;
        EXPECT_EQ(v.enhancementEnabled, c.enabled) << ToUtf8(c.model) << " mode " << c.printMode;
    }
}

// Two-beam x SuperMode: "Use 1 Laser"; generation: the vector optimiser;
// row 65: no dither group.
TEST(AdvancedVisibility, OneLaserOptimizerAndDitherGroups) {
    const struct {
        const char16_t* model;
        int32_t superMode;
        bool oneLaser, optimizer, dither;
    } cases[] = {
        {u"Model 48", 0, true, true, true},    // two-beam, generation 6
        {u"Model 48", 1, false, true, true},   // two-beam mode on
        {u"Model 12", 0, false, true, true},   // single beam, generation 5
        {u"Model 08", 0, false, false, true},  // generation 4
        {u"Model 03", 0, false, false, true},  // generation 2
        {u"Model 47", 0, false, true, false},  // row 65, the field view model
        {u"Model 56", 0, false, true, true},   // generation 7
    };
    // The optimiser begins at generation 5: the models of generation 2 and 4 lack it. The
    // one-laser choice needs both a two-beam model and SuperMode 0, so Model 48 loses it as soon
    // as SuperMode is 1.
    for (const auto& c : cases) {
        EngraverDevMode r = test::RecordFor(c.model);
        r.SuperMode = c.superMode;
        const AdvancedVisibility v = AdvancedVisibilityFor(r);
        EXPECT_EQ(v.oneLaserShown, c.oneLaser) << ToUtf8(c.model);
        EXPECT_EQ(v.vectorOptimizerShown, c.optimizer) << ToUtf8(c.model);
        EXPECT_EQ(v.ditherShown, c.dither) << ToUtf8(c.model);
    }
}

}  // namespace
}  // namespace klv
