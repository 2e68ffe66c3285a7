#pragma once
// The image-density lists: the (scan, line) resolution pairs a page offers,
// densest first, chosen by the model and the two-beam mode; the density
// scale's labels and icons; the resolution combo's entries.
#include <cstdint>
#include <string_view>

#include "common/settings/EngraverDevMode.h"
#include "driver/ui/ShortText.h"

namespace klv {

struct DensityRow {
    const char16_t* label;
    uint32_t dpi;
    uint32_t lpi;
};

struct DensityList {
    const DensityRow* rows;
    int count;
};

// Material database (class 11), two-beam in two-beam mode, generation 7 and
// later, or the standard list.
DensityList ImageDensityList(const EngraverDevMode& record);

int MaxImageDensityIndex(const EngraverDevMode& record);
// The first row whose line resolution is the record's; 0 when none is.
int GetImageDensityIndex(const EngraverDevMode& record);
// Clamps the index to the list and applies its resolutions.
void SetImageDensityIndex(EngraverDevMode& record, int index);

// Capabilities' resolution pairs: the row count, and with `out` the {DPI, LPI}
// pairs in row order (room for 2 x 8 values). A null record answers 0.
int EnumResolutions(const EngraverDevMode* record, int32_t* out);

// The row a resolution combo entry stands for: the row of the current list
// whose LPI is the number the entry starts with; an entry without a number
// ("DRAFT") is the last row. -1 when the number is on no row.
int ResolutionChoiceRow(const EngraverDevMode& record, std::u16string_view entry);

// The combo entry the record's LPI selects (1000, 500, 333, 250, 200, then
// 83 for "DRAFT"), or -1.
int ResolutionComboSelection(uint32_t lpi);
constexpr int kResolutionComboEntries = 6;
// The numeric part of entry i (0..4), e.g. "  500 ".
const char16_t* ResolutionComboNumber(int entry);

// The scale beside the density bar: one label per row, " -" and the row's
// label, row 0 at the top.
ShortText DensityScaleLabel(const EngraverDevMode& record, int row);

// Icon resource ids beside "Quality" (1841) and "Throughput" (1842) for the
// current row.
struct DensityIcons {
    uint16_t quality;
    uint16_t throughput;
};
DensityIcons DensityScaleIcons(const EngraverDevMode& record);

// The bar's scroll codes applied to its position: line/page down and bottom
// add one, line/page up and top take one, thumb codes take the thumb. False
// for the codes the bar ignores (end scroll and above). The result is clamped
// by SetImageDensityIndex.
bool ScrolledDensityIndex(int code, int position, int thumb, int& index);

}  // namespace klv
