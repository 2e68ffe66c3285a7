/*
 * Pins the byte layout of the PrinterSettings block and the conversion that puts a text address
 * into one of its 32-bit fields. The first test compares a table of literal offsets and sizes with
 * the compiler's own and chains the rows to show that nothing lies between them. The second looks
 * inside the pen array and the shoulder block, which the first treats as single rows. A field that
 * is added, moved or given another type fails here instead of silently shifting the fields behind
 * it.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "common/settings/PrinterSettings.h"

namespace klv {
namespace {

// Every field of the block at the offset and size the settings library reads.
TEST(PrinterSettingsLayout, EveryFieldSitsWhereTheLibraryReadsIt) {
    struct Field {
        const char* name;
        size_t offset, size, expectedOffset, expectedSize;
    };
// Takes the offset and size from the compiler and sets them beside the literals, so neither side
// is derived from the other. The field's name is kept as text for the failure trace.
#define KLV_FIELD_ROW(field, offset, size) \
    { #field, offsetof(PrinterSettings, field), sizeof(PrinterSettings::field), offset, size }
    const Field fields[] = {
        KLV_FIELD_ROW(Size, 0, 4),
        KLV_FIELD_ROW(Version, 4, 4),
        KLV_FIELD_ROW(JobName, 8, 4),
        KLV_FIELD_ROW(Pens, 12, 320),
        KLV_FIELD_ROW(Shoulder, 332, 1096),
        KLV_FIELD_ROW(CurrentPage, 1428, 4),
        KLV_FIELD_ROW(MachineID, 1432, 4),
        KLV_FIELD_ROW(FixtureType, 1436, 4),
        KLV_FIELD_ROW(MechTweak, 1440, 4),
        KLV_FIELD_ROW(PrintMode, 1444, 4),
        KLV_FIELD_ROW(PrintDir, 1448, 4),
        KLV_FIELD_ROW(DitherType, 1452, 4),
        KLV_FIELD_ROW(VectorOptimizer, 1456, 4),
        KLV_FIELD_ROW(ImageDensity, 1460, 4),
        KLV_FIELD_ROW(Language, 1464, 4),
        KLV_FIELD_ROW(RasterDir, 1468, 4),
        KLV_FIELD_ROW(RasterOptimizer, 1472, 4),
        KLV_FIELD_ROW(LLTweak, 1476, 4),
        KLV_FIELD_ROW(RastMarkingAdj, 1480, 4),
        KLV_FIELD_ROW(VectMarkingAdj, 1484, 4),
        KLV_FIELD_ROW(VectCuttingAdj, 1488, 4),
        KLV_FIELD_ROW(FieldHeightMils, 1492, 4),
        KLV_FIELD_ROW(FieldWidthMils, 1496, 4),
        KLV_FIELD_ROW(PageHeight, 1500, 4),
        KLV_FIELD_ROW(PageWidth, 1504, 4),
        KLV_FIELD_ROW(MaterialCode, 1508, 4),
        KLV_FIELD_ROW(CustomHeightMils, 1512, 4),
        KLV_FIELD_ROW(MaterialThickness, 1516, 4),
        KLV_FIELD_ROW(FilterUtil, 1520, 4),
        KLV_FIELD_ROW(MaxSpeed, 1524, 4),
        KLV_FIELD_ROW(MinSpeed, 1528, 4),
        KLV_FIELD_ROW(MaxZMils, 1532, 4),
        KLV_FIELD_ROW(Contrast, 1536, 4),
        KLV_FIELD_ROW(Definition, 1540, 4),
        KLV_FIELD_ROW(Density, 1544, 4),
        KLV_FIELD_ROW(ReductionWidth, 1548, 4),
        KLV_FIELD_ROW(VectorXScale, 1552, 4),
        KLV_FIELD_ROW(VectorYScale, 1556, 4),
        KLV_FIELD_ROW(RotorCircumference, 1560, 4),
        KLV_FIELD_ROW(RotaryFactor, 1564, 4),
        KLV_FIELD_ROW(Deflections, 1568, 64),
        KLV_FIELD_ROW(LaserPowerRatioTop, 1632, 4),
        KLV_FIELD_ROW(LaserPowerRatioBottom, 1636, 4),
        KLV_FIELD_ROW(ThreeDPwrCalib, 1640, 64),
        KLV_FIELD_ROW(LinearDeviationSteps, 1704, 8),
        KLV_FIELD_ROW(DriverMode, 1712, 4),
        KLV_FIELD_ROW(FromMaterial, 1716, 4),
        KLV_FIELD_ROW(MetricPage, 1720, 4),
        KLV_FIELD_ROW(SendZPos, 1724, 4),
        KLV_FIELD_ROW(Enhanced, 1728, 4),
        KLV_FIELD_ROW(Texture, 1732, 4),
        KLV_FIELD_ROW(Mirror, 1736, 4),
        KLV_FIELD_ROW(InvertColor, 1740, 4),
        KLV_FIELD_ROW(DualHeadInstalled, 1744, 4),
        KLV_FIELD_ROW(Compress, 1748, 4),
        KLV_FIELD_ROW(Twinbeam, 1752, 4),
        KLV_FIELD_ROW(LinearizePolylines, 1756, 4),
        KLV_FIELD_ROW(SavePreviewBitmaps, 1760, 4),
        KLV_FIELD_ROW(SaveBandBitmaps, 1764, 4),
        KLV_FIELD_ROW(JobDataLogging, 1768, 4),
        KLV_FIELD_ROW(IgnoreLineThickness, 1772, 4),
    };
#undef KLV_FIELD_ROW
    // End of the row before. Rows must therefore follow the order of declaration and cover the
    // whole block: Pens starts at 12 and takes 320 bytes, so Shoulder must start at 332, and a row
    // left out shows as a gap at the next one.
    size_t next = 0;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.offset, f.expectedOffset);
        EXPECT_EQ(f.size, f.expectedSize);
        EXPECT_EQ(f.offset, next) << "no gap before it";
        next = f.offset + f.size;
    }
    // Catches what the loop cannot: a field added after the last row, or padding at the end. The
    // last row gives 1772 + 4 = 1776.
    EXPECT_EQ(next, sizeof(PrinterSettings));
    EXPECT_EQ(sizeof(PrinterSettings), 1776u);
}

TEST(PrinterSettingsLayout, PensAreFortyBytesApart) {
    struct PenField {
        const char* name;
        size_t offset, expected;
    };
#define KLV_PEN_ROW(field, offset) \
    { #field, offsetof(PrinterSettingsPen, field), offset }
    const PenField fields[] = {
        KLV_PEN_ROW(Speed, 0),      KLV_PEN_ROW(Power, 4),  KLV_PEN_ROW(Rate, 8),   KLV_PEN_ROW(ZDisp, 12),
        KLV_PEN_ROW(Color, 16),     KLV_PEN_ROW(Mode, 20),  KLV_PEN_ROW(Mode2, 24), KLV_PEN_ROW(Mode3, 28),
        KLV_PEN_ROW(AirAssist, 32), KLV_PEN_ROW(Laser, 36),
    };
#undef KLV_PEN_ROW
    for (const PenField& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
    // Pen 7, the last of 320 / 40 = 8, starts at 12 + 280 = 292 and ends at 332, exactly where
    // Shoulder begins.
    for (int n = 0; n < kPrinterSettingsPens; ++n)
        EXPECT_EQ(offsetof(PrinterSettings, Pens) + n * sizeof(PrinterSettingsPen), 12u + 40u * n)
            << "pen " << n;
    // The profile starts at 404 in the whole block. The 1096 - 72 = 1024 bytes left in the
    // shoulder block are its 256 entries of four bytes.
    EXPECT_EQ(offsetof(PrinterSettings, Shoulder) + offsetof(ShoulderSettings, ShoulderProfile), 332u + 72u);
}

// The two address fields hold an address only where it fits.
TEST(PrinterSettingsLayout, TextFieldsCarryAnAddressOnlyAt32Bits) {
    static const char16_t text[] = u"Version 1.0";
    const uint32_t field = PrinterSettingsTextField(text);
    // With wider pointers the low 32 bits alone would point somewhere else, so the field must be 0
    // there and not a cut address.
    if (sizeof(void*) == 4) {
        EXPECT_EQ(field, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)));
    } else {
        EXPECT_EQ(field, 0u);
    }
}

}  // namespace
}  // namespace klv
