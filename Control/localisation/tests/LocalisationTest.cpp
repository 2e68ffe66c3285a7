/*
 * Checks how a text id and a current language lead to a text, where the language list comes from,
 * and how an index is accepted and stored. Most tests build a fresh Localisation from a fake
 * string table and a fake environment, call InitLanguages, then SetStandardLanguageBases, and only
 * then look texts up. Leaving the second call out is a case of its own, which must show English.
 * The last test works on the process-wide object and so has to detach its fakes when it ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Control/localisation/Localisation.h"
#include "Control/localisation/ProcessLocalisation.h"
#include "common/framework/tests/FakeStrings.h"

namespace klv {
namespace {

// A language's text sits as far into its block as the English one is past 2000: 2073 pairs with
// 8073 for German and 4073 for Spanish. Entry 73 is a trap: a lookup that took a missing block
// start as 0 would land there and show a text that no case expects.
const FakeStrings kResources = {
    {2073, u"mm"},      {8073, u"mm (de)"},          {2074, u"Disconnecting..."},
    {4073, u"mm (es)"}, {73, u"not a text of ours"},
};

// Stands in for the database and the stored setting. Opening and listing are separate, so a
// database that opens with no columns can be tried too; written and askedName record what the
// localisation passed in.
class FakeEnvironment : public LanguageEnvironment {
public:
    bool databaseOpens = false;
    std::vector<std::u16string> columns;
    int32_t lang = 0;
    std::vector<int32_t> written;
    std::u16string askedName;

    bool ReadDatabaseLanguageNames(std::vector<std::u16string>& names) override {
        // When the database does not open, names stays as the caller left it.
        if (databaseOpens) names = columns;
        return databaseOpens;
    }
    int32_t DatabaseLanguageIndex(std::u16string_view upperCaseName) override {
        // Kept exactly as received, so a test can see that the caller did the upper-casing; the
        // search below matches whole names as they stand.
        askedName = std::u16string(upperCaseName);
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == upperCaseName) return static_cast<int32_t>(i);
        return -1;
    }
    int32_t ReadLanguageSetting() override { return lang; }
    void WriteLanguageSetting(int32_t index) override { written.push_back(index); }
};

// The buffer has one unit more than the capacity passed on and is filled with '#'. A text written
// without its terminator therefore comes back with '#' at its end and fails the comparison.
std::u16string Loaded(const Localisation& l, uint32_t id, int capacity, int* length = nullptr) {
    std::vector<char16_t> buffer(static_cast<size_t>(capacity) + 1, u'#');
    const int n = l.LoadLocalizedString(id, buffer.data(), capacity);
    if (length) *length = n;
    return std::u16string(buffer.data(), BoundedLength(buffer.data(), buffer.size()));
}

TEST(LoadLocalizedString, FallsBackToEnglishThenToQuestionMarks) {
    const struct {
        int32_t lang;
        bool standardBases;
        uint32_t id;
        const char16_t* text;
    } cases[] = {
        {4, true, 2073, u"mm (de)"},           // German block: 8073
        {4, true, 2074, u"Disconnecting..."},  // 8074 missing: English
        {1, true, 2073, u"mm (es)"},
        {6, true, 2073, u"mm"},   // Japanese has no block
        {9, true, 2073, u"mm"},   // nor has Dansk
        {4, false, 2073, u"mm"},  // bases not yet set: English
        {0, true, 2073, u"mm"},
        {4, true, 2999, u"????"},  // no text anywhere
    };
    for (const auto& c : cases) {
        FakeEnvironment environment;
        environment.lang = c.lang;
        Localisation l;
        l.InitLanguages(&kResources, &environment);
        if (c.standardBases) l.SetStandardLanguageBases();
        int length = -1;
        EXPECT_EQ(Loaded(l, c.id, 64, &length), c.text) << c.lang << " " << c.id;
        // The question marks are written to the buffer but reported as length 0, which lets a
        // caller tell a missing text from a real one.
        EXPECT_EQ(length == 0, std::u16string(c.text) == u"????");
    }
}

// The terminator counts towards the capacity: 4 leaves room for three marks, 1 for the terminator
// alone, and 5 or more for the full four.
TEST(LoadLocalizedString, QuestionMarksAreCutToTheBuffer) {
    Localisation uninitialised;
    const struct {
        int capacity;
        const char16_t* text;
    } cases[] = {
        {4, u"???"},
        {1, u""},
        {5, u"????"},
        {100, u"????"},
    };
    for (const auto& c : cases) EXPECT_EQ(Loaded(uninitialised, 2073, c.capacity), c.text) << c.capacity;
    char16_t untouched[2] = {u'#', u'\0'};
    // With no capacity not even a terminator may be written, so the first unit must still be '#'.
    EXPECT_EQ(uninitialised.LoadLocalizedString(2073, untouched, 0), 0);
    EXPECT_EQ(untouched[0], u'#');
    // The string form reports a missing text as empty, not as question marks.
    EXPECT_EQ(uninitialised.LoadLocalizedWString(2073), u"");
}

TEST(Languages, ComeFromTheDatabaseElseTheBuiltInTable) {
    FakeEnvironment withDatabase;
    withDatabase.databaseOpens = true;
    withDatabase.columns = {u"ENGLISH",  u"ESPANOL", u"FRANCAIS",  u"NEDERLAND", u"DEUTSCH", u"ITALIANO",
                            u"JAPANESE", u"POLSKI",  u"PORTUGUES", u"DANSK",     u"SVENSKA"};
    // Index 10 exists only because the database lists eleven names; the built-in table ends at 9.
    withDatabase.lang = 10;
    Localisation l;
    l.InitLanguages(&kResources, &withDatabase);
    l.SetStandardLanguageBases();
    EXPECT_EQ(l.GetLanguageCount(), 11);
    EXPECT_EQ(l.GetLanguageIndex(), 10);
    EXPECT_EQ(l.GetLanguageName(10), u"Svenska");
    EXPECT_EQ(Loaded(l, 2073, 64), u"mm");  // beyond the table's rows: English
    EXPECT_EQ(l.LanguageIndexByName(u"Deutsch"), 4);
    EXPECT_EQ(withDatabase.askedName, u"DEUTSCH");

    const struct {
        bool opens;
        int32_t lang;
        int32_t current;
    } fallbacks[] = {
        {false, 4, 4}, {false, 10, 0}, {false, -1, 0}, {true, 3, 3},  // an empty database list
    };
    // A stored index outside the ten built-in languages, here 10 or -1, falls back to 0. A
    // database that opens but lists nothing is treated like one that does not open.
    for (const auto& c : fallbacks) {
        FakeEnvironment environment;
        environment.databaseOpens = c.opens;
        environment.lang = c.lang;
        Localisation fallback;
        fallback.InitLanguages(&kResources, &environment);
        EXPECT_EQ(fallback.GetLanguageCount(), 10);
        EXPECT_EQ(fallback.GetLanguageName(4), u"Deutsch");
        EXPECT_EQ(fallback.GetLanguageIndex(), c.current) << c.lang;
    }
}

TEST(Languages, DatabaseLanguagesFindTheirBlocksByName) {
    FakeEnvironment environment;
    environment.databaseOpens = true;
    environment.columns = {u"GERMAN", u"ENGLISH", u"JAPANESE", u"ESPA\u00d1OL", u"KLINGON"};
    const struct {
        int32_t lang;
        const char16_t* text;
    } cases[] = {
        {0, u"mm (de)"},              // German in the first column still reads the German block
        {1, u"mm"},      {2, u"mm"},  // Japanese falls back to English
        {3, u"mm (es)"},              // accents and case do not matter
        {4, u"mm"},                   // a language without a row shows English
    };
    // The column index picks the name, and the name picks the block: index 0 is GERMAN, which is
    // row 4 of the built-in table, so 2073 is read from 8073. Using the index directly would show
    // English here.
    for (const auto& c : cases) {
        environment.lang = c.lang;
        Localisation l;
        l.InitLanguages(&kResources, &environment);
        l.SetStandardLanguageBases();
        EXPECT_EQ(Loaded(l, 2073, 64), c.text) << c.lang;
    }
    const struct {
        const char16_t* name;
        int32_t row;
    } rows[] = {
        {u"Deutsch", 4},    {u"GERMAN", 4}, {u"Fran\u00e7ais", 2}, {u"FRENCH", 2}, {u"Nederland", 3},
        {u"Portuguese", 8}, {u"Dansk", 9},  {u"Croatian", -1},     {u"", -1},      {u"Germa", -1},
    };
    // Native and English names lead to the same row, but only as whole names: the prefix "Germa"
    // finds nothing.
    for (const auto& r : rows) EXPECT_EQ(LanguageRowOfName(r.name), r.row);
}

TEST(Languages, SetLanguageAcceptsListedIndicesAndStoresThem) {
    FakeEnvironment environment;
    Localisation l;
    l.InitLanguages(&kResources, &environment);
    EXPECT_TRUE(l.SetLanguage(4));
    // Ten languages are listed, so 10 is the first index refused. A refused index must neither
    // change the current language nor reach the stored setting, hence the single 4 in written.
    EXPECT_FALSE(l.SetLanguage(10));
    EXPECT_FALSE(l.SetLanguage(-1));
    EXPECT_EQ(l.GetLanguageIndex(), 4);
    EXPECT_EQ(environment.written, std::vector<int32_t>{4});
    EXPECT_EQ(l.GetLanguageName(10), u"");
    // Without InitLanguages there is no environment to ask, and the answer is -1.
    EXPECT_EQ(Localisation().LanguageIndexByName(u"Deutsch"), -1);
    EXPECT_EQ(CapitaliseLanguageName(u"PORTUGU\u00caS"), u"Portugu\u00eas");
    // A name longer than 255 units is cut: 300 go in and 255 come out.
    EXPECT_EQ(CapitaliseLanguageName(std::u16string(300, u'A')).size(), 255u);
}

TEST(ProcessLocalisation, DateTextUsesTheCurrentLanguage) {
    const FakeStrings names = {{2012, u"Mon"}, {2029, u"Dec"}, {8012, u"Mo"}, {8029, u"Dez"}};
    FakeEnvironment environment;
    Localisation& l = ProcessLocalisation();
    l.InitLanguages(&names, &environment);
    l.SetStandardLanguageBases();
    // Year, month, day of the week, day, hour, minute: day 1 reads text 2012 and month 12 reads
    // text 2029.
    const DateTime time = {2026, 12, 1, 14, 21, 5, 0, 0};
    std::u16string text;
    FormatDateTime(time, text);
    // English shows 21:05 on the twelve-hour clock with the hour padded to two places; German
    // below keeps twenty-four hours. The language thus decides the layout as well as the names.
    EXPECT_EQ(text, u"Mon 14 Dec 2026,  9:05pm");
    ASSERT_TRUE(l.SetLanguage(4));
    FormatDateTime(time, text);
    EXPECT_EQ(text, u"Mo 14 Dez 2026, 21:05");
    // The process-wide object outlives this test, so its pointers to the local names and
    // environment must be dropped before those go out of scope.
    l.InitLanguages(nullptr, nullptr);
}

}  // namespace
}  // namespace klv
