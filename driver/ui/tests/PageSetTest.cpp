/*
 * Checks which property pages each UI class gets and in what order. A page set holds row numbers
 * of kPageTable, and the table gives each row its dialog template and tab name, so reordering the
 * table means changing the row lists too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "driver/ui/PageSet.h"

namespace klv {
namespace {

std::vector<int> Rows(const PageSet& set) { return std::vector<int>(set.rows, set.rows + set.count); }

// The rows are listed in tab order, not sorted: class 7 opens with row 3, then 1 and 2. Classes
// without pages, and values such as -1, give an empty set.
TEST(PageSet, EachClassPlansItsPagesInTabOrder) {
    const struct {
        int32_t uiClass;
        std::vector<int> rows;
    } cases[] = {
        {0, {}},         {1, {}},   {2, {}},        {3, {0, 1, 2}}, {4, {0, 1, 2}},
        {5, {0, 1, 2}},  {6, {}},   {7, {3, 1, 2}}, {8, {6, 2}},    {9, {5, 1, 2}},
        {10, {4, 1, 2}}, {11, {7}}, {12, {8}},      {13, {}},       {-1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Rows(PlannedPagesForUiClass(c.uiClass)), c.rows) << c.uiClass;
}

TEST(PageSet, TheTableNamesTemplatesAndTabs) {
    const uint16_t templates[kPageTableRows] = {1145, 1144, 1147, 1152, 4041, 1146, 1153, 4088, 4096};
    const uint16_t tabs[kPageTableRows] = {20100, 20101, 20173, 20100, 20100, 20100, 20100, 20100, 20100};
    for (int i = 0; i < kPageTableRows; ++i) {
        EXPECT_EQ(kPageTable[i].templateId, templates[i]) << i;
        EXPECT_EQ(kPageTable[i].tabNameId, tabs[i]) << i;
    }
    EXPECT_EQ(kPageTable[0].kind, kPageTable[4].kind) << "rows 0 and 4 share the page procedure";
}

// Every page of every class is built: each class is offered all its pages.
TEST(PageSet, EveryPlannedPageIsOffered) {
    // Goes past 12, the highest class with pages above, so that empty sets are compared as well.
    constexpr int32_t kLastUiClass = 15;
    for (int32_t uiClass = 0; uiClass <= kLastUiClass; ++uiClass)
        EXPECT_EQ(Rows(PagesForUiClass(uiClass)), Rows(PlannedPagesForUiClass(uiClass))) << uiClass;
}

}  // namespace
}  // namespace klv
