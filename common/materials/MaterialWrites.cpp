// Writes of materials: the material with its power settings, calibration
// and names; the power settings of every power set; the user settings.
#include <algorithm>
#include <memory>
#include <optional>

#include "common/materials/DatabaseText.h"
#include "common/materials/MaterialDatabase.h"
#include "common/materials/ResultSlots.h"

namespace klv {
namespace {

const char* const kSaveMaterialTag = "saveMaterial end";

// Placeholders of the statements, in statement order.
constexpr int kMaterialRowParameters = 19;     // 18 columns and the code
constexpr int kPowerRowParameters = 16;        // 13 values, code, power set, model letter
constexpr int kCalibrationRowParameters = 17;  // Val0..Val15 and the code
constexpr int kUserSettingsParameters = 9;     // 7 values, code, job settings id
constexpr int kPowerRowFloats = 11;            // the percentages and tenths of a power row

// Parameters of a PWR_SETTINGS row, in the order of both of its statements.
struct PowerRowParameters {
    // The bind calls take the addresses of these members, so a row must stay in place from binding
    // until its last execution.
    int16_t tweak;
    int32_t depth;
    float values[kPowerRowFloats];
    // Code and power set are neighbours in both statements and share one bind call. A code reduced
    // by lookupCode lies below 10000 and fits a SMALLINT.
    int16_t codeAndSet[2];
    char letter;
};

// The reverse of the scaling in readPowerSettings: 1250 hundredths are stored as 12.5 percent, 25
// tenths as 2.5. It overwrites the members of an existing row, so a row that is already bound can
// be refilled for the next execution.
void FillPowerRow(PowerRowParameters& row, const PowerSettingsRecord& record, int32_t code, int32_t set,
                  char letter) {
    constexpr float kHundredths = 100.0f;
    constexpr float kTenths = 10.0f;
    row.tweak = int16_t(record.RasterTweak);
    row.depth = record.MaxCutDepth;
    // The order is that of the placeholders, with contrast before definition. Changing it means
    // changing both texts in PowerStatement and the reading side as well.
    const float values[kPowerRowFloats] = {
        float(record.RasterPower) / kHundredths,        float(record.EnhancedContrast) / kTenths,
        float(record.EnhancedDefinition) / kTenths,     float(record.EnhancedDensity) / kTenths,
        float(record.VectorMarkPower) / kHundredths,    float(record.VectorShallowCutPower) / kHundredths,
        float(record.VectorDeepCutPower) / kHundredths, float(record.RasterSpeed) / kHundredths,
        float(record.VectorMarkSpeed) / kHundredths,    float(record.VectorShallowCutSpeed) / kHundredths,
        float(record.VectorDeepCutSpeed) / kHundredths,
    };
    std::copy(std::begin(values), std::end(values), row.values);
    row.codeAndSet[0] = int16_t(code);
    row.codeAndSet[1] = int16_t(set);
    row.letter = letter;
}

// Both texts name the 13 values in the same order and end with code, power set and model letter.
// That is why one bind sequence serves the update and the insert.
const char* PowerStatement(bool update) {
    return update ? "UPDATE PWR_SETTINGS SET RasterTweak=?,MaxCutDepth=?,RasterPower=?,EnhancedContrast=?,"
                    "EnhancedDefinition=?,EnhancedDensity=?,VectorMarkPower=?,VectorShallowCutPower=?,"
                    "VectorDeepCutPower=?,RasterSpeed=?,VectorMarkSpeed=?,VectorShallowCutSpeed=?,"
                    "VectorDeepCutSpeed=? WHERE Pelmocode=? AND PowerSet=? AND ModelNo=?;"
                  : "INSERT INTO PWR_SETTINGS (RasterTweak,MaxCutDepth,RasterPower,EnhancedContrast,"
                    "EnhancedDefinition,EnhancedDensity,VectorMarkPower,VectorShallowCutPower,"
                    "VectorDeepCutPower,"
                    "RasterSpeed,VectorMarkSpeed,VectorShallowCutSpeed,VectorDeepCutSpeed,Pelmocode,PowerSet,"
                    "ModelNo) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

char Flag(bool set) { return set ? kTrueFlag : kFalseFlag; }

}  // namespace

// Tells whether the SELECT that the caller has just formatted finds a row. The answer is in found,
// while a false return means that the query failed and the caller has to roll back. A given text
// becomes the statement's only parameter; without one the statement must have no placeholders. It
// runs within the caller's transaction.
bool MaterialDatabase::findsRow(int database, std::optional<std::string_view> text, bool& found) {
    // Cleared first, so that a failure or a text that is too long leaves a definite no.
    found = false;
    if (!initSelect(1, database, false) || !prepareStatement(kSaveMaterialTag)) return false;
    int16_t code = 0;
    int entry = 0;
    // The fetched code needs a place to go but is not looked at; only the arrival of a row counts.
    bindShorts(entry, 1, &code);
    if (text) {
        switch (executeWithText(*text, kSaveMaterialTag, kSaveMaterialTag)) {
        case kTextFailed: return false;
        case kTextTooLong: return endSelect(false, true, false);  // no stored value is that long
        case kTextExecuted: break;
        }
    } else if (!executeStatement(kSaveMaterialTag, false)) {
        return false;
    }
    // One fetch is enough, as the question is whether there is a row, not how many.
    found = fetchRow();
    return endSelect(false, true, true);
}

// Writes the material row, then, as asked, its power settings, calibration and names, and commits
// them together. The insert argument decides only about the MATERIALS row, so the caller must know
// whether that one exists; the other tables are asked through findsRow. Null names leave MAT_NAMES
// alone. A negative set or a zero model letter leaves PWR_SETTINGS alone.
bool MaterialDatabase::saveMaterial(int32_t category, int32_t set, char modelLetter, bool enabled,
                                    MaterialRecord& record, const LanguageNames* names, bool insert) {
    // A code from a list that marks disabled materials is brought back to its row: 20120 saves
    // material 120. Negative codes pass through lookupCode unchanged and are refused next.
    const int32_t code = lookupCode(record.code);
    if (code < 0) return false;
    const int database = databaseOfCode(code);
    if (!isAttached(database)) return false;

    // A calibration with values needs a row.
    const uint8_t had3DEntry = record.Have3DEntry;
    if (!record.Have3DEntry && std::any_of(std::begin(record.calibration), std::end(record.calibration),
                                           [](int32_t v) { return v != 0; })) {
        // This must happen before the material row is written, since its Have3DEntry column is
        // taken from here. Otherwise the calibration would be stored beside a false flag, and
        // loadMaterial would not read it.
        record.Have3DEntry = 1;
    }
    // The power, calibration and names rows are updated where the database
    // has them and inserted where it has not, whatever the record's flags
    // say: a loaded material does not know whether its names row exists, and
    // a copy carries the flags of its source.
    bool rowExists = false;

    // The name statements may need the catalogue: read it before the transaction starts.
    if (names != nullptr) buildNameStatements();

    // Everything below runs in one transaction; a failure rolls it all back.
    const auto fail = [&]() {
        // Puts the flag back as well, so that after a failure the record does not claim a
        // calibration row that was rolled back. From here on each failing step leaves through this
        // function; the returns above it come before anything was started.
        abandonQuery();
        record.Have3DEntry = had3DEntry;
        return false;
    };
    // The 19 placeholders are 9 shorts, 4 integers, 4 flags, the notes and the code, bound below
    // in that order. The later initSelect calls pass false as their last argument and carry on in
    // the transaction opened here.
    if (!initSelect(kMaterialRowParameters, database, true)) return fail();

    // The material row.
    if (!formatStatement("%s", insert
                                   ? "INSERT INTO MATERIALS (CategoryID, PrintMode, TaperIndex, DitherType, "
                                     "PrintDirec, VectorCutPPI, VectorMarkPPI, ImageDensity, ReductionWidth, "
                                     "FilterUtil, VectorShallowCutDepth, VectorDeepCutDepth, WarningFlags, "
                                     "Enabled, EnhancedMode, Have3DEntry, DoExport, Notes, Pelmocode) "
                                     "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"
                                   : "UPDATE MATERIALS SET CategoryID=?, PrintMode=?, TaperIndex=?, "
                                     "DitherType=?, PrintDirec=?, VectorCutPPI=?, VectorMarkPPI=?, "
                                     "ImageDensity=?, ReductionWidth=?, FilterUtil=?, "
                                     "VectorShallowCutDepth=?, VectorDeepCutDepth=?, WarningFlags=?, "
                                     "Enabled=?, EnhancedMode=?, Have3DEntry=?, DoExport=?, Notes=? WHERE "
                                     "Pelmocode=?;"))
        return fail();
    if (!prepareStatement(kSaveMaterialTag) || !describeParameters(kSaveMaterialTag)) return fail();
    // These columns are bound as 16-bit values, so the record's numbers must lie within
    // -32768..32767 to survive the casts.
    int16_t shorts[9] = {
        int16_t(category),
        int16_t(record.PrintMode),
        int16_t(record.TaperIndex),
        int16_t(record.DitherType),
        int16_t(record.PrintDirec),
        int16_t(record.VectorCutPPI),
        int16_t(record.VectorMarkPPI),
        int16_t(record.ImageDensity),
        int16_t(record.ReductionWidth),
    };
    int32_t ints[4] = {record.FilterUtil, record.VectorShallowCutDepth, record.VectorDeepCutDepth,
                       record.WarningFlags};
    // The last flag is turned round: the record says noExport, the column says DoExport, so
    // noExport = 1 is stored as the false flag.
    char flags[4] = {Flag(enabled), Flag(record.EnhancedMode != 0), Flag(record.Have3DEntry != 0),
                     Flag(!record.noExport)};
    VarcharSlot<kMaterialTextBytes> notes = {};
    // The limit counts UTF-8 bytes, not characters: 100 letters of two bytes each take 200 bytes
    // and are cut to at most 180.
    notes.set(CutUtf8(WideToUtf8(record.Notes), kMaterialTextBytes));
    // Bound by address here and again for the names row, so it has to outlive both statements.
    int16_t codeValue = int16_t(code);
    int entry = 0;
    bindArray(entry, shorts);
    bindArray(entry, ints);
    bindArray(entry, flags);
    bindVarchar180(entry, 1, &notes);
    bindShorts(entry, 1, &codeValue);
    // Each statement is executed and freed before the next one is prepared; the steps below repeat
    // this pattern.
    if (!executeStatement(kSaveMaterialTag, true) || !freeStatement(kSaveMaterialTag)) return fail();

    // The power settings of one power set.
    const bool writePower = set >= 0 && modelLetter != 0;
    if (writePower) {
        // The model letter goes as a parameter here, unlike in readPowerSettings, which writes it
        // into the text and therefore checks it first.
        if (!formatStatement("SELECT Pelmocode FROM PWR_SETTINGS WHERE Pelmocode=%d AND PowerSet=%d AND "
                             "ModelNo=?",
                             int(code), int(set)) ||
            !findsRow(database, std::string_view(&modelLetter, 1), rowExists))
            return fail();
        // findsRow has set up the query for a single entry, so it must be set up again for the 16
        // placeholders of the write.
        if (!initSelect(kPowerRowParameters, database, false)) return fail();
        if (!formatStatement("%s", PowerStatement(rowExists))) return fail();
        if (!prepareStatement(kSaveMaterialTag) || !describeParameters(kSaveMaterialTag)) return fail();
        PowerRowParameters row;
        FillPowerRow(row, record.power, code, set, modelLetter);
        // Parameter positions start again at 0 for each statement. Without the reset the binding
        // would go on after the 19 entries of the material row.
        entry = 0;
        bindShorts(entry, 1, &row.tweak);
        bindInts(entry, 1, &row.depth);
        bindFloats(entry, kPowerRowFloats, row.values);
        bindShorts(entry, 2, row.codeAndSet);
        bindBytes(entry, 1, &row.letter);
        if (!executeStatement(kSaveMaterialTag, true) || !freeStatement(kSaveMaterialTag)) return fail();
    }

    // The 3D calibration, slots 0..15.
    if (record.Have3DEntry) {
        // Whether the row exists is asked even for a record loaded with Have3DEntry set, because a
        // copy saved under a new code carries that flag without having a row of its own.
        if (!formatStatement("SELECT Pelmocode FROM PWR_3D_CAL WHERE Pelmocode=%d", int(code)) ||
            !findsRow(database, std::nullopt, rowExists))
            return fail();
        if (!initSelect(kCalibrationRowParameters, database, false)) return fail();
        if (!formatStatement(
                "%s", !rowExists ? "INSERT INTO PWR_3D_CAL (Val0, Val1, Val2, Val3, Val4, Val5, Val6, Val7, "
                                   "Val8, Val9, Val10, Val11, Val12, Val13, Val14, Val15, Pelmocode) "
                                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"
                                 : "UPDATE PWR_3D_CAL SET Val0=?,Val1=?,Val2=?,Val3=?,Val4=?,Val5=?,Val6=?,"
                                   "Val7=?,Val8=?,Val9=?,Val10=?,Val11=?,Val12=?,Val13=?,Val14=?,Val15=? "
                                   "WHERE Pelmocode=?;"))
            return fail();
        if (!prepareStatement(kSaveMaterialTag) || !describeParameters(kSaveMaterialTag)) return fail();
        // Both statements end with Pelmocode, so the code sits behind the 16 values and one bind
        // call covers all 17 placeholders. Slots 16..26 are not written.
        int16_t values[kStoredCalibrationSlots + 1];
        for (int i = 0; i < kStoredCalibrationSlots; ++i) values[i] = int16_t(record.calibration[i]);
        values[kStoredCalibrationSlots] = int16_t(code);
        entry = 0;
        bindShorts(entry, kStoredCalibrationSlots + 1, values);
        if (!executeStatement(kSaveMaterialTag, true) || !freeStatement(kSaveMaterialTag)) return fail();
    }

    // The names, one per language column.
    if (names != nullptr) {
        const int languages = int(languages_.columns.size());
        // Names cannot be stored without knowing the language columns. Failing here also takes
        // back the material, power and calibration rows written above.
        if (languages == 0) return fail();
        if (!formatStatement("SELECT Pelmocode FROM MAT_NAMES WHERE Pelmocode=%d", int(code)) ||
            !findsRow(database, std::nullopt, rowExists))
            return fail();
        // One placeholder for each language and one for the code: 11 languages give 12.
        if (!initSelect(languages + 1, database, false)) return fail();
        // The binding below requires both statements to list the language columns first, in the
        // order of languages_.columns, and the code last.
        const std::string& statement = rowExists ? languages_.namesUpdate : languages_.namesInsert;
        // The text is passed through "%s" because it is built at run time from column names; used
        // as the format itself, a percent sign in it would be taken for a conversion.
        if (!formatStatement("%s", statement.c_str())) return fail();
        if (!prepareStatement(kSaveMaterialTag) || !describeParameters(kSaveMaterialTag)) return fail();
        // The non-throwing new gives null when memory runs out, so that the failure goes through
        // fail() and the transaction is rolled back instead of an exception leaving it open.
        std::unique_ptr<VarcharSlot<kMaterialTextBytes>[]> texts(
            new (std::nothrow) VarcharSlot<kMaterialTextBytes>[size_t(languages)]);
        if (!texts) return fail();
        for (int i = 0; i < languages; ++i) {
            const std::u16string empty;
            // A list shorter than the columns is filled up with empty texts: with 11 columns and 9
            // names, the last two columns are stored empty, also over names that were there. Names
            // beyond the last column are ignored.
            const std::u16string& name = size_t(i) < names->size() ? (*names)[size_t(i)] : empty;
            texts[size_t(i)].set(CutUtf8(WideToUtf8(name), kMaterialTextBytes));
        }
        entry = 0;
        // The slots are bound as one array, and texts must stay alive until the statement has been
        // executed.
        bindVarchar180(entry, languages, texts.get());
        bindShorts(entry, 1, &codeValue);
        if (!executeStatement(kSaveMaterialTag, true) || !freeStatement(kSaveMaterialTag)) return fail();
    }

    // The stored flags are set only after this succeeds, so a failed save leaves them as they
    // were.
    if (!endSelect(true, true, false)) return fail();
    if (names != nullptr) record.namesStored = 1;
    if (writePower) record.power.stored = 1;
    return true;
}

// Saves as above and then brings the record's name up to date for the given language.
bool MaterialDatabase::saveMaterial(int32_t category, int language, int32_t set, char modelLetter,
                                    bool enabled, MaterialRecord& record, const LanguageNames* names,
                                    bool insert) {
    if (!saveMaterial(category, set, modelLetter, enabled, record, names, insert)) return false;
    // The name makes the same trip through UTF-8 and the 180-byte cut as the stored one, so the
    // record shows what a later read would return: 200 plain letters become 180. A language
    // outside the list leaves the name as it was.
    if (names != nullptr && language >= 0 && size_t(language) < names->size())
        record.name = Utf8ToWide(CutUtf8(WideToUtf8((*names)[size_t(language)]), kMaterialTextBytes));
    return true;
}

// Writes the entries that belong to one pass with a single prepared statement, in a transaction of
// its own. The pass is compared directly with newRow, so kUpdatePass must be 0 and kInsertPass 1
// for the entries to meet the right statement. Entries of the other pass are left alone.
bool MaterialDatabase::writePowerSettings(int32_t code, char modelLetter,
                                          PowerSetEntry (&entries)[kPowerSetCount], int pass) {
    code = lookupCode(code);
    const int database = databaseOfCode(code);
    if (!isAttached(database)) return false;
    const char* const tag = "writePowerSettings";
    // The entries are not touched on failure, so their changed flags stay set and a later save
    // tries them again.
    const auto fail = [&]() {
        abandonQuery();
        return false;
    };
    if (!initSelect(kPowerRowParameters, database, true)) return fail();
    if (!formatStatement("%s", PowerStatement(pass == kUpdatePass))) return fail();
    if (!prepareStatement(tag) || !describeParameters(tag)) return fail();
    // The row is bound once, before it holds any values. Each turn of the loop refills the same
    // memory and executes again, so row must not be replaced or moved inside the loop.
    PowerRowParameters row;
    int entry = 0;
    bindShorts(entry, 1, &row.tweak);
    bindInts(entry, 1, &row.depth);
    bindFloats(entry, kPowerRowFloats, row.values);
    bindShorts(entry, 2, row.codeAndSet);
    bindBytes(entry, 1, &row.letter);
    bool written[kPowerSetCount] = {};
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        const PowerSetEntry& e = entries[set];
        // Defaults that stand in for a missing row have stored = 0 and are not written, even when
        // marked as changed. An entry with stored = 1, changed = 1 and newRow = 1 is passed over
        // by the update pass and written by the insert pass.
        if (!e.settings.stored || !e.changed || e.newRow != pass) continue;
        FillPowerRow(row, e.settings, code, set, modelLetter);
        if (!executeStatement(tag, true)) return fail();
        // Only noted for now, because a later set may still fail and take this row back with it.
        written[set] = true;
    }
    if (!endSelect(true, true, false)) return fail();
    // Only rows that are committed count as written.
    for (int32_t set = 0; set < kPowerSetCount; ++set) {
        if (!written[set]) continue;
        // The row exists from now on, so the next change to this set has to be an update.
        entries[set].newRow = 0;
        entries[set].changed = 0;
    }
    return true;
}

// Runs two separate transactions. If the inserts fail, the updates before them stay committed and
// their entries are already marked as written, so calling again after a false return repeats only
// what is left.
bool MaterialDatabase::savePowerSettings(int32_t code, char modelLetter,
                                         PowerSetEntry (&entries)[kPowerSetCount]) {
    return writePowerSettings(code, modelLetter, entries, kUpdatePass) &&
           writePowerSettings(code, modelLetter, entries, kInsertPass);
}

// Gives the job settings id of the material's USER_SETTINGS row, or -1 when there is no row or the
// column is null. The two outcomes differ: false means the read failed, true with -1 means there
// is nothing to update.
bool MaterialDatabase::readJobSettingsId(int32_t code, int32_t& id) {
    if (!isAttached(kCustomerDatabase)) return false;
    if (!formatStatement("SELECT JobSettingsID FROM USER_SETTINGS where Pelmocode=%d;",
                         int(lookupCode(code))))
        return false;
    if (beginRead(kCustomerDatabase, 1, nullptr) != kReadRunning) return false;
    int16_t value = 0;
    int entry = 0;
    bindShorts(entry, 1, &value);
    if (!runRead(nullptr)) return false;
    // Set before fetching, so that an empty result gives -1 and not what the caller passed in.
    // With several rows the last one fetched counts.
    id = -1;
    while (fetchRow()) id = isNull(0) ? -1 : value;
    return endSelect(true, false, true);
}

// Inserts or updates the row identified by code and job settings id together; the caller decides
// which, as no check for an existing row is made here. Of the record only the thickness and the
// three intensities are stored.
bool MaterialDatabase::writeUserSettings(int32_t code, int32_t jobSettingsId, bool insert,
                                         const MaterialRecord& record) {
    // FixtureType, FixtureSize and MaterialUnits are stored as fixed values.
    constexpr int16_t kFixtureType = 0;
    constexpr int32_t kFixtureSize = 0;
    constexpr char kMaterialUnits = 'F';
    const char* const tag = "USER_SETTINGS W1";
    if (!connection_.open || !isAttached(kCustomerDatabase)) return false;
    // For the steps after the transaction has started. A failed start returns directly, as there
    // is nothing to roll back yet.
    const auto fail = [&]() {
        abandonQuery();
        return false;
    };
    // The values are the user's: they go to the server as parameters.
    if (!startTransaction(kCustomerDatabase, nullptr)) return false;
    if (!initSelect(kUserSettingsParameters, kCustomerDatabase, false)) return fail();
    if (!formatStatement("%s",
                         insert ? "INSERT INTO USER_SETTINGS (FixtureType, FixtureSize, MaterialThickness, "
                                  "MaterialUnits, RasterIntensity, VectorMarkIntensity, VectorCutIntensity, "
                                  "Pelmocode, JobSettingsID) VALUES(?,?,?,?,?,?,?,?,?);"
                                : "UPDATE USER_SETTINGS SET FixtureType=?, FixtureSize=?, "
                                  "MaterialThickness=?, MaterialUnits=?, RasterIntensity=?, "
                                  "VectorMarkIntensity=?, VectorCutIntensity=? WHERE Pelmocode=? AND "
                                  "JobSettingsID=?;"))
        return fail();
    if (!prepareStatement(tag) || !describeParameters(tag)) return fail();
    // The fixed values are copied into variables because binding needs an address, just as for the
    // values of the record.
    int16_t fixtureType = kFixtureType;
    int32_t sizes[2] = {kFixtureSize, record.MaterialThickness};
    char units = kMaterialUnits;
    // The three intensities, the code and the id are the last five placeholders of both
    // statements, so one array covers them. With the 1 + 2 + 1 values before them they make 9.
    int16_t shorts[5] = {
        int16_t(record.RasterIntensity),
        int16_t(record.VectorMarkIntensity),
        int16_t(record.VectorCutIntensity),
        int16_t(lookupCode(code)),
        int16_t(jobSettingsId),
    };
    int entry = 0;
    bindShorts(entry, 1, &fixtureType);
    bindArray(entry, sizes);
    bindBytes(entry, 1, &units);
    bindArray(entry, shorts);
    if (!executeStatement(tag, true) || !freeStatement(tag)) return fail();
    // The result of the commit is the result of the save: executed but uncommitted values do not
    // count as stored.
    return commitTransaction("USER_SETTINGS W2");
}

// Updates the material's user settings where they exist and creates them under a new job settings
// id where they do not. The lookup and the write are separate steps; only the write runs in the
// transaction of writeUserSettings.
bool MaterialDatabase::saveUserSettings(int32_t code, const MaterialRecord& record) {
    int32_t id = -1;
    // A failed read must not pass for a missing row, or a second row could be inserted for the
    // same material.
    if (!readJobSettingsId(code, id)) return false;
    if (id != -1) return writeUserSettings(code, id, false, record);
    // A number is asked for only when a row has to be created; an update keeps the id it found.
    const int32_t newId = nextFreeId(kNextJobSettingsId, 0);
    // Zero and negative results count as failure, so a new row never gets -1, the value that
    // readJobSettingsId uses for "no row".
    if (newId <= 0) return false;
    return writeUserSettings(code, newId, true, record);
}

}  // namespace klv
