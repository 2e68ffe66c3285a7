/*
 * Turns the machine model and the two-beam mode into one of four constant resolution lists, and
 * converts between a row of that list and what the page shows or stores. A row index has meaning
 * only against the list ImageDensityList picks at that moment, so it must be worked out again
 * after the model or SuperMode changes. The record keeps no row: SetImageDensityIndex writes DPI
 * and LPI, and GetImageDensityIndex finds the row again from LPI alone. For a scroll,
 * ScrolledDensityIndex yields an unclamped index that SetImageDensityIndex then brings into range.
 */
#include "driver/ui/ImageDensity.h"

#include "common/settings/DevModeSettings.h"
#include "common/settings/MachineModel.h"
#include "driver/ui/PenLimits.h"

namespace klv {
namespace {

constexpr int32_t kDensityGeneration = 7;  // from this protocol generation the densest row scans at 1000 DPI

constexpr DensityRow kMaterialDatabaseRows[] = {{u"RES", 500, 500}};
constexpr DensityRow kTwoBeamRows[] = {{u"8", 1000, 1000}, {u"7", 500, 666}, {u"6", 500, 500},
                                       {u"5", 500, 400},   {u"4", 500, 333}, {u"3", 500, 250},
                                       {u"2", 500, 200},   {u"1", 500, 83}};
constexpr DensityRow kGeneration7Rows[] = {{u"6", 1000, 1000}, {u"5", 500, 500}, {u"4", 500, 333},
                                           {u"3", 500, 250},   {u"2", 500, 200}, {u"1", 500, 83}};
constexpr DensityRow kStandardRows[] = {{u"6", 500, 1000}, {u"5", 500, 500}, {u"4", 500, 333},
                                        {u"3", 500, 250},  {u"2", 500, 200}, {u"1", 500, 83}};

// The count is deduced from the array, so adding a row to a table cannot leave it stale. The
// returned list only points at the rows, which stay valid because the tables have static storage.
template <size_t N>
constexpr DensityList ListOf(const DensityRow (&rows)[N]) {
    return DensityList{rows, static_cast<int>(N)};
}

// The icons by (row count - 1 - current row), for the six- and eight-row scales.
constexpr uint16_t kSixQuality[] = {4051, 4052, 4053, 4054, 4055, 4056};
// These ids do not run in sequence, so an icon has to be looked up here and cannot be computed
// from its neighbour.
constexpr uint16_t kSixThroughput[] = {4078, 4070, 4076, 4068, 4066, 4064};
constexpr uint16_t kEightQuality[] = {4080, 4079, 4057, 4058, 4059, 4060, 4061, 4062};
constexpr uint16_t kEightThroughput[] = {4086, 4085, 4084, 4083, 4082, 4081, 4074, 4072};

constexpr uint32_t kComboLpi[kResolutionComboEntries] = {1000, 500, 333, 250, 200, 83};
constexpr const char16_t* kComboNumbers[kResolutionComboEntries - 1] = {u" 1000 ", u"  500 ", u"  333 ",
                                                                        u"  250 ", u"  200 "};

}  // namespace

// The order of the tests decides: the material database class wins over two-beam, and active
// two-beam wins over the generation. A generation 7 two-beam model with SuperMode off therefore
// falls through to the generation 7 list.
DensityList ImageDensityList(const EngraverDevMode& record) {
    if (record.Model.UiClass == kUiClassMaterialDatabase) return ListOf(kMaterialDatabaseRows);
    if (record.Model.TwoBeam && record.SuperMode) return ListOf(kTwoBeamRows);
    if (record.Model.Generation >= kDensityGeneration) return ListOf(kGeneration7Rows);
    return ListOf(kStandardRows);
}

int MaxImageDensityIndex(const EngraverDevMode& record) { return ImageDensityList(record).count - 1; }

// DPI is not compared. An LPI that exists only in another list reads as the densest row: 666 from
// the two-beam list gives row 0 on the standard list.
int GetImageDensityIndex(const EngraverDevMode& record) {
    const DensityList list = ImageDensityList(record);
    for (int i = 0; i < list.count; ++i) {
        if (list.rows[i].lpi == record.LPI) return i;
    }
    return 0;
}

void SetImageDensityIndex(EngraverDevMode& record, int index) {
    const DensityList list = ImageDensityList(record);
    // Callers may pass one step beyond either end. On the six-row standard list 6 becomes 5, which
    // applies 500 DPI and 83 LPI, and -1 becomes 0.
    ClampToRange(index, 0, list.count - 1);
    SetScanResolution(record, list.rows[index].dpi);
    SetLineResolution(record, list.rows[index].lpi);
}

// A null `out` lets the caller ask for the count before providing room. Row i fills out[2i] and
// out[2i + 1], so row 1 of the standard list puts 500 and 500 into out[2] and out[3].
int EnumResolutions(const EngraverDevMode* record, int32_t* out) {
    if (record == nullptr) return 0;
    const DensityList list = ImageDensityList(*record);
    if (out != nullptr) {
        for (int i = 0; i < list.count; ++i) {
            out[2 * i] = static_cast<int32_t>(list.rows[i].dpi);
            out[2 * i + 1] = static_cast<int32_t>(list.rows[i].lpi);
        }
    }
    return list.count;
}

// The match is by number and not by combo position, because the lists differ: "  333 " is row 2 of
// the standard list but row 4 of the two-beam list.
int ResolutionChoiceRow(const EngraverDevMode& record, std::u16string_view entry) {
    const DensityList list = ImageDensityList(record);
    size_t i = 0;
    while (i < entry.size() && entry[i] == u' ') ++i;
    if (i == entry.size() || entry[i] < u'0' || entry[i] > u'9') return list.count - 1;
    uint32_t number = 0;
    for (; i < entry.size() && entry[i] >= u'0' && entry[i] <= u'9'; ++i) {
        // Once the number has six digits further digits are skipped, so it stays below 1000000 and
        // cannot overflow; such a number matches no row.
        if (number < 100000) number = number * 10 + (entry[i] - u'0');
    }
    for (int row = 0; row < list.count; ++row) {
        if (list.rows[row].lpi == number) return row;
    }
    return -1;
}

// This searches the fixed combo entries, not the record's list, so the two-beam values 666 and 400
// select nothing.
int ResolutionComboSelection(uint32_t lpi) {
    for (int i = 0; i < kResolutionComboEntries; ++i) {
        if (kComboLpi[i] == lpi) return i;
    }
    return -1;
}

const char16_t* ResolutionComboNumber(int entry) {
    if (entry < 0 || entry >= kResolutionComboEntries - 1) return u"";
    return kComboNumbers[entry];
}

ShortText DensityScaleLabel(const EngraverDevMode& record, int row) {
    ShortText text;
    const DensityList list = ImageDensityList(record);
    if (row < 0 || row >= list.count) return text;
    text.Append(u" -");
    text.Append(list.rows[row].label);
    return text;
}

// The icon tables run from the coarsest row to the densest, the reverse of the lists. On the
// standard list row 0 gives index 5, icons 4056 and 4064, while row 5 gives index 0. The one-row
// material database list also uses the six-icon tables, at index 0.
DensityIcons DensityScaleIcons(const EngraverDevMode& record) {
    const DensityList list = ImageDensityList(record);
    const int current = GetImageDensityIndex(record);
    const bool eight = list.count == 8;
    const int count = eight ? 8 : 6;
    int index = list.count - 1 - current;
    ClampToRange(index, 0, count - 1);
    return eight ? DensityIcons{kEightQuality[index], kEightThroughput[index]}
                 : DensityIcons{kSixQuality[index], kSixThroughput[index]};
}

// `index` is written only when the result is true. A larger index means a coarser row, so
// scrolling down lowers the density.
bool ScrolledDensityIndex(int code, int position, int thumb, int& index) {
    switch (code) {
    case kScrollLineDown:
    case kScrollPageDown:
    case kScrollBottom: index = position + 1; return true;
    case kScrollLineUp:
    case kScrollPageUp:
    case kScrollTop: index = position - 1; return true;
    case kScrollThumbPosition:
    case kScrollThumbTrack: index = thumb; return true;
    default: return false;
    }
}

}  // namespace klv
