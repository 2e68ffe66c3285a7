/*
 * Checks the plain lookup rules around material records: watts against power sets, the order of a
 * sorted name list, and the two numberings of print modes. Input and expected results stand in
 * small tables, so no database is needed. The print mode numbers shared with the driver are
 * compared at compile time, so a mismatch stops the build.
 */
#include <gtest/gtest.h>

#include "common/materials/MaterialRecords.h"
#include "common/materials/PowerClasses.h"
#include "common/materials/PrintModes.h"
#include "common/settings/EngraverDevMode.h"

namespace klv {
namespace {

TEST(PowerClasses, WattsToPowerSetAndBack) {
    struct Case {
        int32_t watts;
        int32_t set;
    };
    // Many pairs sit on both sides of a step: 25 W is set 1, 26 W already set 2. Above 150 W the
    // answer is set 10, not the last set.
    const Case cases[] = {
        {0, 0},  {16, 0}, {17, 0},   {18, 1},   {25, 1},   {26, 2},    {30, 2},
        {31, 3}, {60, 8}, {149, 26}, {150, 26}, {151, 10}, {1000, 10}, {-5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(powerSetOfPower(c.watts), c.set) << c.watts << " W";

    EXPECT_EQ(powerClassOfSet(0), 10);
    EXPECT_EQ(powerClassOfSet(2), 30);
    EXPECT_EQ(powerClassOfSet(26), 150);
    EXPECT_EQ(powerClassOfSet(27), 10);
    EXPECT_EQ(powerClassOfSet(uint32_t(-1)), 10);
    // The way back holds for sets, not for watts: 26 W gives set 2, whose class is 30 W.
    for (int32_t set = 0; set < powerSetCount(); ++set) EXPECT_EQ(powerSetOfPower(powerClassOfSet(set)), set);
}

TEST(MaterialRecords, SortedInsertKeepsByteOrderShorterFirstAndEqualNamesInArrival) {
    NameList list;
    insertSorted(list, {1, "Wood"});
    insertSorted(list, {2, "Acrylic"});
    insertSorted(list, {3, "Wood"});
    insertSorted(list, {4, "Woo"});
    insertSorted(list, {5, "\xC3\x84pfel"});  // above every ASCII letter in byte order
    insertSorted(list, {6, "Zinc"});
    // Acrylic, Woo, the two Woods as they arrived, Zinc, and last the name starting with byte
    // 0xC3.
    const int32_t expected[] = {2, 4, 1, 3, 6, 5};
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, expected[i]) << i;
}

// The settings block numbers its print modes as the driver's settings record does.
static_assert(int32_t(kBlockNormal) == int32_t(PrintModeNormal) &&
              int32_t(kBlockClipArt) == int32_t(PrintModeClipart) &&
              int32_t(kBlock3D) == int32_t(PrintMode3D) &&
              int32_t(kBlockRubberStamp) == int32_t(PrintModeRubberStamp) &&
              int32_t(kBlockFromMaterial) == int32_t(PrintModeMaterialDatabase) &&
              int32_t(kBlockReduction) == int32_t(PrintModeReduction));

TEST(PrintModes, MaterialAndBlockModesMapBothWays) {
    struct Case {
        int32_t material;
        int32_t block;
    };
    const Case cases[] = {{0, 4}, {1, 2}, {2, 3}, {3, 1}, {4, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(BlockPrintModeOfMaterial(c.material), c.block) << c.material;
        EXPECT_EQ(MaterialPrintModeOfBlock(c.block), c.material) << c.block;
    }
    // Numbers without a partner do not fail; each direction has its own fallback.
    EXPECT_EQ(BlockPrintModeOfMaterial(9), kBlockFromMaterial);
    EXPECT_EQ(BlockPrintModeOfMaterial(-1), kBlockFromMaterial);
    EXPECT_EQ(MaterialPrintModeOfBlock(kBlockNormal), kMaterialNormal);
    EXPECT_EQ(MaterialPrintModeOfBlock(7), kMaterialNormal);
}

}  // namespace
}  // namespace klv
