#include <gtest/gtest.h>

#include <vector>

#include "Control/localisation/Localisation.h"
#include "Control/localisation/PanelLanguages.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/tests/FakeProfileHost.h"
#include "common/framework/tests/FakeStrings.h"
#include "common/materials/tests/EmbeddedDatabases.h"

namespace klv {
namespace {

const FakeStrings kResources = {
    {2073, u"mm"}, {8073, u"mm (de)"}, {10073, u"mm (nl)"}, {16073, u"mm (pl)"}, {6073, u"mm (fr)"},
};

std::u16string Loaded(const Localisation& l, uint32_t id) {
    char16_t buffer[64] = {};
    l.LoadLocalizedString(id, buffer, 64);
    return buffer;
}

// Eleven languages, two of them before the code column, so the database
// lists them as English, French, Spanish, Italian, Japanese, Polish,
// Portuguese, Danish, Croatian, German, Dutch: no column sits at its
// language's row of the built-in table.
test::SchemaOptions ElevenLanguages() {
    test::SchemaOptions options;
    options.languages = {"German",   "Dutch",  "English",    "French", "Spanish", "Italian",
                         "Japanese", "Polish", "Portuguese", "Danish", "Croatian"};
    options.languagesBeforeCode = 2;
    return options;
}

struct PanelLanguages : ::testing::Test {
    void SetUp() override { InitSettingsFile(settings, kControlPanelProductLine); }
    // The environment must outlive the localisation.
    Localisation Start(test::Fixture& f, PanelLanguageEnvironment& environment, int32_t lang) {
        EXPECT_TRUE(WriteLanguageSetting(lang));
        Localisation l;
        l.InitLanguages(&kResources, &environment);
        l.SetStandardLanguageBases();
        EXPECT_EQ(f.host.errorCount(), 0u) << f.host.lastErrorUtf8();
        EXPECT_FALSE(f.db.isOpen());  // closed again after the names were read
        return l;
    }
    FakeProfileHost settings;
};

TEST_F(PanelLanguages, ElevenDatabaseLanguagesFindTheirTextsByName) {
    test::Fixture f(ElevenLanguages());
    PanelLanguageEnvironment environment(f.db);
    const struct {
        int32_t lang;
        const char16_t* name;
        const char16_t* text;
    } cases[] = {
        {10, u"Dutch", u"mm (nl)"},  // the eleventh column is accepted and stays in bounds
        {9, u"German", u"mm (de)"},  // German 2073 -> 8073 wherever its column is
        {1, u"French", u"mm (fr)"}, {5, u"Polish", u"mm (pl)"}, {4, u"Japanese", u"mm"},  // no block: English
        {8, u"Croatian", u"mm"},  // not in the table: English
        {11, u"English", u"mm"},  // not listed: English stays current
    };
    for (const auto& c : cases) {
        const Localisation l = Start(f, environment, c.lang);
        EXPECT_EQ(l.GetLanguageCount(), 11);
        EXPECT_EQ(l.GetLanguageName(l.GetLanguageIndex()), c.name) << c.lang;
        EXPECT_EQ(Loaded(l, 2073), c.text) << c.lang;
    }
    const Localisation l = Start(f, environment, 0);
    EXPECT_EQ(l.LanguageIndexByName(u"German"), 9);
    EXPECT_EQ(l.LanguageIndexByName(u"Deutsch"), -1);
}

TEST_F(PanelLanguages, WithoutTheDatabaseTheBuiltInNamesAndNoMessage) {
    test::Fixture f;
    f.dbs.remove(kStandardDatabase);
    PanelLanguageEnvironment environment(f.db);
    const Localisation l = Start(f, environment, 4);
    EXPECT_EQ(l.GetLanguageCount(), 10);
    EXPECT_EQ(l.GetLanguageName(4), u"Deutsch");
    EXPECT_EQ(Loaded(l, 2073), u"mm (de)");
    EXPECT_EQ(l.LanguageIndexByName(u"German"), -1);  // the database never listed its columns
}

TEST_F(PanelLanguages, WithoutTheClientLibraryTheBuiltInNamesAndNoMessage) {
    struct NoClientHost : test::TestHost {
        using TestHost::TestHost;
        const FirebirdClient* client() override { return nullptr; }
    };
    test::EmbeddedDatabases dbs;
    NoClientHost host(dbs.programFiles());
    MaterialDatabase database(host);
    PanelLanguageEnvironment environment(database);
    Localisation l;
    l.InitLanguages(&kResources, &environment);
    EXPECT_EQ(l.GetLanguageCount(), 10);
    EXPECT_EQ(host.errorCount(), 0u) << host.lastErrorUtf8();
}

TEST_F(PanelLanguages, SetLanguageStoresTheIndexInTheSettingsFile) {
    test::Fixture f;
    PanelLanguageEnvironment environment(f.db);
    Localisation l;
    l.InitLanguages(&kResources, &environment);
    ASSERT_TRUE(l.SetLanguage(3));
    int32_t lang = 0;
    EXPECT_EQ(ReadLanguageSetting(lang), 3);
    EXPECT_FALSE(l.SetLanguage(4));  // the fixture's databases list four languages
    EXPECT_EQ(ReadLanguageSetting(lang), 3);
}

}  // namespace
}  // namespace klv
