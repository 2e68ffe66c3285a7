/*
 * Checks how the list of raster densities is chosen from an engraver record and how the controls
 * built on it behave. The model and SuperMode pick the rows, and a density index is a position in
 * that list, so the same index can mean another LPI in two-beam mode. Setting an index writes LPI
 * and DPI into the record, and reading it back goes by the LPI held there. Combo entries, labels
 * and icons are tested against both the eight-row and the six-row list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/ui/ImageDensity.h"
#include "driver/ui/tests/DriverUiRecord.h"

namespace klv {
namespace {

using test::RecordFor;

std::vector<uint32_t> Lpis(const DensityList& list) {
    std::vector<uint32_t> lpis;
    for (int i = 0; i < list.count; ++i) lpis.push_back(list.rows[i].lpi);
    return lpis;
}

TEST(ImageDensity, TheListFollowsTheModelAndTwoBeamMode) {
    EngraverDevMode twoBeam = RecordFor(u"Model 48");
    twoBeam.SuperMode = 1;
    EngraverDevMode twoBeamSingle = RecordFor(u"Model 48");
    twoBeamSingle.SuperMode = 0;
    EngraverDevMode notTwoBeam = RecordFor(u"Model 12");
    notTwoBeam.SuperMode = 1;  // two-beam mode means nothing on a one-beam model
    const struct {
        const char* what;
        EngraverDevMode record;
        std::vector<uint32_t> lpis;
        // The dpi of row 0 does not follow from its lpi: a one-beam list starts at 1000 lpi with
        // 500 dpi, while generation 7 has the same lpis but starts at 1000 dpi.
        uint32_t densestDpi;
    } cases[] = {
        {"class 11", RecordFor(u"Model 57"), {500}, 500},
        {"two-beam mode", twoBeam, {1000, 666, 500, 400, 333, 250, 200, 83}, 1000},
        {"two-beam model, one beam", twoBeamSingle, {1000, 500, 333, 250, 200, 83}, 500},
        {"one-beam model", notTwoBeam, {1000, 500, 333, 250, 200, 83}, 500},
        {"generation 7", RecordFor(u"Model 56"), {1000, 500, 333, 250, 200, 83}, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DensityList list = ImageDensityList(c.record);
        EXPECT_EQ(Lpis(list), c.lpis);
        EXPECT_EQ(list.rows[0].dpi, c.densestDpi);
        EXPECT_EQ(MaxImageDensityIndex(c.record), list.count - 1);
        // Room for eight dpi and lpi pairs, the longest list expected above; a longer list would
        // need a larger array here.
        int32_t pairs[16] = {};
        EXPECT_EQ(EnumResolutions(&c.record, pairs), list.count);
        // Without a buffer the call still returns the row count, so a caller can size the buffer
        // first.
        EXPECT_EQ(EnumResolutions(&c.record, nullptr), list.count);
        for (int i = 0; i < list.count; ++i) {
            EXPECT_EQ(pairs[2 * i], int32_t(list.rows[i].dpi));
            EXPECT_EQ(pairs[2 * i + 1], int32_t(list.rows[i].lpi));
        }
    }
    EXPECT_EQ(EnumResolutions(nullptr, nullptr), 0);
}

TEST(ImageDensity, IndexGetAndSet) {
    EngraverDevMode r = RecordFor(u"Model 12");
    SetImageDensityIndex(r, 2);
    EXPECT_EQ(r.LPI, 333u);
    EXPECT_EQ(r.DPI, 500u);
    EXPECT_EQ(GetImageDensityIndex(r), 2);
    SetImageDensityIndex(r, 99);
    EXPECT_EQ(r.LPI, 83u) << "clamped to the last row";
    SetImageDensityIndex(r, -4);
    EXPECT_EQ(r.LPI, 1000u);
    EXPECT_EQ(GetImageDensityIndex(r), 0);
    r.LPI = 777;
    EXPECT_EQ(GetImageDensityIndex(r), 0) << "an LPI on no row reads as row 0";
}

TEST(ImageDensity, ResolutionComboEntries) {
    EngraverDevMode twoBeam = RecordFor(u"Model 48");
    twoBeam.SuperMode = 1;
    EXPECT_EQ(ResolutionChoiceRow(twoBeam, u"  333 DPI"), 4) << "row \"4\" of the two-beam list";
    EXPECT_EQ(ResolutionChoiceRow(twoBeam, u"DRAFT"), 7) << "the last row";
    EXPECT_EQ(ResolutionChoiceRow(twoBeam, u" 1000 DPI"), 0);
    const EngraverDevMode standard = RecordFor(u"Model 12");
    EXPECT_EQ(ResolutionChoiceRow(standard, u"  333 DPI"), 2);
    EXPECT_EQ(ResolutionChoiceRow(standard, u"DRAFT"), 5);
    // 666 lpi is not in the six-row list, so the entry matches nothing.
    EXPECT_EQ(ResolutionChoiceRow(standard, u"  666 DPI"), -1);
    // The selection takes an LPI without a record, and its positions follow the six-row list.
    const uint32_t lpis[] = {1000, 500, 333, 250, 200, 83, 666, 0};
    const int selections[] = {0, 1, 2, 3, 4, 5, -1, -1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ResolutionComboSelection(lpis[i]), selections[i]) << lpis[i];
}

TEST(ImageDensity, ScaleLabelsAndIcons) {
    EngraverDevMode twoBeam = RecordFor(u"Model 48");
    twoBeam.SuperMode = 1;
    // A label is the row index minus the row count: row 0 of eight reads -8, row 7 reads -1, and
    // row 0 of six reads -6.
    const std::u16string eight[] = {u" -8", u" -7", u" -6", u" -5", u" -4", u" -3", u" -2", u" -1"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(std::u16string(DensityScaleLabel(twoBeam, i).View()), eight[i]);
    EXPECT_TRUE(DensityScaleLabel(twoBeam, 8).View().empty());
    // The icons follow the density stored in the record, so the index is set before each query.
    SetImageDensityIndex(twoBeam, 0);
    EXPECT_EQ(DensityScaleIcons(twoBeam).quality, 4062);
    EXPECT_EQ(DensityScaleIcons(twoBeam).throughput, 4072);
    SetImageDensityIndex(twoBeam, 7);
    EXPECT_EQ(DensityScaleIcons(twoBeam).quality, 4080);
    EXPECT_EQ(DensityScaleIcons(twoBeam).throughput, 4086);

    EngraverDevMode standard = RecordFor(u"Model 12");
    EXPECT_EQ(std::u16string(DensityScaleLabel(standard, 0).View()), u" -6");
    SetImageDensityIndex(standard, 1);
    EXPECT_EQ(DensityScaleIcons(standard).quality, 4055);
    EXPECT_EQ(DensityScaleIcons(standard).throughput, 4066);
}

TEST(ImageDensity, ScrollCodes) {
    int index = 0;
    // From position 3, codes 0, 2 and 6 step down to 2 and codes 1, 3 and 7 step up to 4; codes 4
    // and 5 take the thumb position 5.
    const struct {
        int code;
        bool used;
        int index;
    } cases[] = {{0, true, 2}, {1, true, 4}, {2, true, 2}, {3, true, 4},  {4, true, 5},
                 {5, true, 5}, {6, true, 2}, {7, true, 4}, {8, false, 0}, {9, false, 0}};
    for (const auto& c : cases) {
        index = 0;
        EXPECT_EQ(ScrolledDensityIndex(c.code, 3, 5, index), c.used) << c.code;
        if (c.used) {
            EXPECT_EQ(index, c.index) << c.code;
        }
    }
}

}  // namespace
}  // namespace klv
