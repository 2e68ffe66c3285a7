// Reads of one material: its settings, power settings, 3D calibration and
// user settings.
#include "common/materials/MaterialDatabase.h"
#include "common/framework/Numeric.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

// Old rows hold this pattern where the flags were never set: no warnings.
constexpr int32_t kUnsetWarningFlags = int32_t(0xCCCCCCCC);
// Stored percentages become hundredths, the enhanced values tenths.
constexpr double kHundredths = 100.0;
constexpr double kTenths = 10.0;
// Result columns of the reads, in statement order.
constexpr int kMaterialColumns = 16;     // 8 SMALLINT, 4 INTEGER, 3 flags, the notes
// The two single columns come first, so column 2 + i holds percentage or tenth number i, and 2 +
// 11 gives the 13.
constexpr int kPowerColumns = 13;        // tweak, depth, 11 percentages and tenths
constexpr int kUserSettingsColumns = 7;  // 4 SMALLINT, 2 INTEGER, the units letter

// Accepts ASCII letters and digits only. readPowerSettings puts the letter between quotes in the
// statement text, where a quote or a zero byte would break the statement.
bool IsModelLetter(char letter) {
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') ||
           (letter >= '0' && letter <= '9');
}

}  // namespace

// Fills the columns of the MATERIALS row and leaves code and name alone. A listed code is reduced
// first: 29005 becomes 9005 and is read from the customer database, 20120 becomes 120 and is read
// from the standard one. When no row matches, the loop never runs and the record keeps what it
// held, so the return value alone does not prove that the material exists.
bool MaterialDatabase::readMaterial(int32_t code, MaterialRecord& record) {
    const int database = databaseOfCode(code);
    if (!isAttached(database)) return false;
    if (!formatStatement(
            "SELECT PrintMode,TaperIndex,DitherType,PrintDirec,VectorCutPPI,VectorMarkPPI,ImageDensity,"
            "ReductionWidth,FilterUtil,VectorShallowCutDepth,VectorDeepCutDepth,WarningFlags,"
            "EnhancedMode,Have3DEntry,DoExport,Notes FROM MATERIALS WHERE Pelmocode = %d",
            int(lookupCode(code))))
        return false;
    if (beginRead(database, kMaterialColumns, "MATERIALS 1") != kReadRunning) return false;
    // The buffers follow the SELECT list by type: 8 shorts, 4 integers, 3 flags and the notes make
    // the 16 columns announced to beginRead. A column added to the statement needs its place here,
    // in the bind order and in the null offsets below.
    int16_t shorts[8] = {};
    int32_t ints[4] = {};
    char flags[3] = {};
    VarcharSlot<kMaterialTextBytes> notes = {};
    int entry = 0;
    bindArray(entry, shorts);
    bindArray(entry, ints);
    bindArray(entry, flags);
    bindVarchar180(entry, 1, &notes);
    if (!runRead("MATERIALS 2")) return false;
    while (fetchRow()) {
        // The null tests count columns, the arrays count from zero: shorts are columns 0..7,
        // integers 8..11, flags 12..14 and the notes 15. So integer(3) tests column 11. A null
        // number reads as 0 and a null flag as not set.
        const auto small = [&](int i) { return isNull(i) ? 0 : int32_t(shorts[i]); };
        const auto integer = [&](int i) { return isNull(8 + i) ? 0 : ints[i]; };
        const auto flag = [&](int i) { return !isNull(12 + i) && flags[i] == kTrueFlag; };
        record.PrintMode = small(0);
        record.TaperIndex = small(1);
        record.DitherType = small(2);
        record.PrintDirec = small(3);
        record.VectorCutPPI = small(4);
        record.VectorMarkPPI = small(5);
        record.ImageDensity = small(6);
        record.ReductionWidth = small(7);
        record.FilterUtil = integer(0);
        record.VectorShallowCutDepth = integer(1);
        record.VectorDeepCutDepth = integer(2);
        record.WarningFlags = integer(3) == kUnsetWarningFlags ? 0 : integer(3);
        record.EnhancedMode = flag(0) ? 1 : 0;
        record.Have3DEntry = flag(1) ? 1 : 0;
        // This is not the negation of a flag() call: only a stored false flag blocks the export,
        // while a null DoExport leaves noExport at 0.
        record.noExport = !isNull(14) && flags[2] == kFalseFlag ? 1 : 0;
        record.Notes = Utf8ToWide(notes.view(isNull(15)));
    }
    return endSelect(true, true, true);
}

// Reads the row of one material, power set and model letter. Callers tell a found row from
// filled-in defaults by record.stored, not by the return value, since a missing row is no failure.
// The early returns before runRead leave the record untouched.
bool MaterialDatabase::readPowerSettings(int32_t code, int32_t set, char modelLetter,
                                         PowerSettingsRecord& record) {
    const int database = databaseOfCode(code);
    if (!isAttached(database) || !IsModelLetter(modelLetter)) return false;
    if (!formatStatement(
            "SELECT RasterTweak,MaxCutDepth,RasterPower,EnhancedContrast,EnhancedDefinition,"
            "EnhancedDensity,VectorMarkPower,VectorShallowCutPower,VectorDeepCutPower,RasterSpeed,"
            "VectorMarkSpeed,VectorShallowCutSpeed,VectorDeepCutSpeed FROM PWR_SETTINGS WHERE "
            "Pelmocode=%d AND PowerSet=%d AND MODELNO='%c';",
            int(lookupCode(code)), int(set), modelLetter))
        return false;
    if (beginRead(database, kPowerColumns, "PWR_SETTINGS 1") != kReadRunning) return false;
    int16_t tweak = 0;
    int32_t depth = 0;
    float values[11] = {};
    int entry = 0;
    bindShorts(entry, 1, &tweak);
    bindInts(entry, 1, &depth);
    bindArray(entry, values);
    if (!runRead("PWR_SETTINGS 2")) {
        initPowerSettings(record);
        record.stored = 0;
        return false;
    }
    bool found = false;
    while (fetchRow()) {
        // Turns the stored float into the record's integer: 12.5 percent becomes 1250, an enhanced
        // value of 2.5 becomes 25. Rounding matters because a float seldom holds the decimal
        // exactly: 0.29 times 100 comes out just below 29, and cutting it off would give 28.
        const auto scaled = [&](int i, double scale) {
            return isNull(2 + i) ? 0 : RoundToInt(double(values[i]) * scale);
        };
        record.RasterTweak = isNull(0) ? 0 : tweak;
        record.MaxCutDepth = isNull(1) ? 0 : depth;
        // The numbers follow the SELECT list, not the field order of PowerSettingsRecord: contrast
        // comes before definition, and the powers come before the speeds.
        record.RasterPower = scaled(0, kHundredths);
        record.EnhancedContrast = scaled(1, kTenths);
        record.EnhancedDefinition = scaled(2, kTenths);
        record.EnhancedDensity = scaled(3, kTenths);
        record.VectorMarkPower = scaled(4, kHundredths);
        record.VectorShallowCutPower = scaled(5, kHundredths);
        record.VectorDeepCutPower = scaled(6, kHundredths);
        record.RasterSpeed = scaled(7, kHundredths);
        record.VectorMarkSpeed = scaled(8, kHundredths);
        record.VectorShallowCutSpeed = scaled(9, kHundredths);
        record.VectorDeepCutSpeed = scaled(10, kHundredths);
        record.stored = 1;
        found = true;
    }
    if (!found) {
        // The defaults carry stored = 1, so the flag has to be cleared after this call, not before
        // it.
        initPowerSettings(record);
        record.stored = 0;
    }
    return endSelect(true, true, true);
}

// Fills slots 0..15 from the row and leaves slots 16..26 as they are. Without a row all slots keep
// their values.
bool MaterialDatabase::read3DCalibration(int32_t code, MaterialRecord& record) {
    const int database = databaseOfCode(code);
    if (!isAttached(database)) return false;
    if (!formatStatement(
            "SELECT Val0,Val1,Val2,Val3,Val4,Val5,Val6,Val7,Val8,Val9,Val10,Val11,Val12,Val13,Val14,"
            "Val15 FROM PWR_3D_CAL WHERE Pelmocode = %d",
            int(lookupCode(code))))
        return false;
    if (beginRead(database, kStoredCalibrationSlots, "PWR_3D_CAL 1") != kReadRunning) return false;
    int16_t values[kStoredCalibrationSlots] = {};
    int entry = 0;
    bindShorts(entry, kStoredCalibrationSlots, values);
    if (!runRead("PWR_3D_CAL 2")) return false;
    while (fetchRow()) {
        for (int i = 0; i < kStoredCalibrationSlots; ++i) record.calibration[i] = isNull(i) ? 0 : values[i];
    }
    return endSelect(true, true, true);
}

// User settings of every material lie in the customer database, so databaseOfCode is not asked
// here: standard material 120 is looked up there too.
bool MaterialDatabase::readUserSettings(int32_t code, MaterialRecord& record) {
    if (!isAttached(kCustomerDatabase)) return false;
    if (!formatStatement(
            "SELECT FixtureType,RasterIntensity,VectorMarkIntensity,VectorCutIntensity,FixtureSize,"
            "MaterialThickness,MaterialUnits FROM USER_SETTINGS WHERE Pelmocode = %d",
            int(lookupCode(code))))
        return false;
    if (beginRead(kCustomerDatabase, kUserSettingsColumns, "USER_SETTINGS 1") != kReadRunning) return false;
    // FixtureType, FixtureSize and MaterialUnits are fetched but not kept:
    // the writer stores fixed values for them.
    int16_t shorts[4] = {};
    int32_t ints[2] = {};
    char units = 0;
    int entry = 0;
    bindArray(entry, shorts);
    bindArray(entry, ints);
    bindBytes(entry, 1, &units);
    if (!runRead("USER_SETTINGS 2")) return false;
    while (fetchRow()) {
        // The shorts are columns 0..3, so index and column agree. The integers start at column 4,
        // which makes ints[1] column 5.
        record.RasterIntensity = isNull(1) ? 0 : shorts[1];
        record.VectorMarkIntensity = isNull(2) ? 0 : shorts[2];
        record.VectorCutIntensity = isNull(3) ? 0 : shorts[3];
        record.MaterialThickness = isNull(5) ? 0 : ints[1];
    }
    return endSelect(true, true, true);
}

// Loads everything except code and name, which the caller sets. Pass a record prepared with
// initMaterial, because fields without a row behind them keep their old values. On false the
// record may be partly filled.
bool MaterialDatabase::loadMaterial(int32_t code, int32_t set, char modelLetter, MaterialRecord& record) {
    // This has to come first: it sets Have3DEntry, which decides below whether the calibration is
    // read or cleared.
    if (!readMaterial(code, record)) return false;
    if (!readPowerSettings(code, set, modelLetter, record.power)) return false;
    if (record.Have3DEntry) {
        if (!read3DCalibration(code, record)) return false;
    } else {
        // Clears all 27 slots, including those that live only in memory, so that no calibration of
        // a previously loaded material stays behind.
        for (int32_t& slot : record.calibration) slot = 0;
    }
    readUserSettings(code, record);  // a material need not have user settings
    return true;
}

}  // namespace klv
