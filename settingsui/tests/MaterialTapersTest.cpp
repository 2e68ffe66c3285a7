// The tapers the material editor offers and the index a material stores for
// the shoulder the rubber-stamp dialog gave.
#include "settingsui/core/MaterialTapers.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "common/taper/TaperEntry.h"

namespace klv::zrvgui {
namespace {

// A taper file's keys as the profile functions would give them.
class KeyFile final : public TaperIniSource {
public:
    KeyFile(std::initializer_list<std::pair<const std::u16string, std::u16string>> keys) : keys_(keys) {}
    bool Read(std::u16string_view section, std::u16string_view key, size_t limit,
              std::u16string& value) const override {
        // Section and key are joined with a slash to match the way the tests write them, as in
        // "General/Name00". A missing key returns false and leaves value alone, which is different
        // from a key with an empty value.
        const auto found = keys_.find(std::u16string(section) + u"/" + std::u16string(key));
        if (found == keys_.end()) return false;
        // Longer values are cut to the limit the caller passes.
        value = found->second.substr(0, limit);
        return true;
    }

private:
    std::map<std::u16string, std::u16string> keys_;
};

TEST(MaterialTapers, TheFilesProfilesKeepTheIndexTheirNameKeyGives) {
    // A profile's index is 5 plus the number in its name key, not its place in the list: Name00
    // gives 5 and Name02 gives 7. HowMany bounds the keys that count, and a negative or unreadable
    // count gives no profiles at all.
    const struct {
        const char* what;
        KeyFile file;
        std::vector<std::pair<int32_t, std::u16string>> expected;
    } cases[] = {
        {"no file", KeyFile{}, {}},
        {"a count of -1", KeyFile{{u"General/HowMany", u"-1"}, {u"General/Name00", u"Deep"}}, {}},
        {"a word for the count", KeyFile{{u"General/HowMany", u"two"}, {u"General/Name00", u"Deep"}}, {}},
        // An empty name still takes its number: the next profile is
        // loaded as 5 + 2, and is listed under that index.
        {"an empty name between",
         KeyFile{{u"General/HowMany", u"3"},
                 {u"General/Name00", u"Deep"},
                 {u"General/Name01", u""},
                 {u"General/Name02", u"Soft"}},
         {{5, u"Deep"}, {7, u"Soft"}}},
        {"names past the count are not profiles",
         KeyFile{{u"General/HowMany", u"1"}, {u"General/Name00", u"Deep"}, {u"General/Name01", u"Soft"}},
         {{5, u"Deep"}}},
        {"a 32-character name is cut to 31",
         KeyFile{{u"General/HowMany", u"1"}, {u"General/Name00", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456"}},
         {{5, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MaterialTaper> tapers = CustomMaterialTapers(c.file, LibraryTaperFileForm());
        ASSERT_EQ(tapers.size(), c.expected.size());
        for (size_t i = 0; i < tapers.size(); ++i) {
            EXPECT_EQ(tapers[i].index, c.expected[i].first);
            EXPECT_EQ(tapers[i].name, c.expected[i].second);
        }
    }
}

TEST(MaterialTapers, EachListedIndexLoadsTheProfileOfThatName) {
    // Name01 is missing here rather than empty, and Soft must still be index 7.
    const KeyFile file{{u"General/HowMany", u"3"},
                       {u"General/Name00", u"Deep"},
                       {u"General/Name02", u"Soft"},
                       {u"Deep/Step00", u"2 500"},
                       {u"Soft/Step00", u"1 100"}};
    for (const MaterialTaper& taper : CustomMaterialTapers(file, LibraryTaperFileForm())) {
        ShoulderSettings block{};
        // The listed index goes straight back into the loader. If the list numbered profiles by
        // position, Soft would be offered as 6 and its own profile would not be found.
        ASSERT_TRUE(LoadTaperProfile(file, LibraryTaperFileForm(), taper.index, block));
        EXPECT_EQ(std::u16string(block.ShoulderName), taper.name);
    }
}

// Builds a custom shoulder with one step of count 2 and value 500. The lookup below goes by its
// name, so the same steps serve for every custom case.
ShoulderSettings Custom(std::u16string_view name) {
    return ExpandTaperSteps(name, TaperCounts{2}, TaperValues{500});
}

TEST(MaterialTapers, TheAppliedShoulderGivesTheIndexAMaterialStores) {
    // Written out as CustomMaterialTapers() would list them, with the gap at 6 left by an unnamed
    // profile.
    const std::vector<MaterialTaper> custom = {{5, u"Deep"}, {7, u"Soft"}};
    ShoulderSettings wide{};
    ASSERT_EQ(LoadShoulderProfile(&wide, 1, ShoulderNameIds::SettingsLibrary), 1);
    ShoulderSettings porous{};
    ASSERT_EQ(LoadShoulderProfile(&porous, 4, ShoulderNameIds::SettingsLibrary), 1);
    ShoulderSettings unknownBuiltIn = wide;
    // Everything else stays as in the first built-in, so the changed id alone must make the lookup
    // fail.
    unknownBuiltIn.ShoulderResourceID = 1;
    // Built-in shoulders are found by resource id and give their own number. Custom ones are found
    // by name, ignoring letter case, and give the listed index. An index of -1 means that nothing
    // matched.
    const struct {
        const char* what;
        ShoulderSettings shoulder;
        int32_t index;
    } cases[] = {
        {"a built-in by its name id", wide, 1},
        {"the last built-in", porous, 4},
        {"an id that names no built-in", unknownBuiltIn, -1},
        {"a custom profile by its name", Custom(u"Soft"), 7},
        {"in other letter case", Custom(u"DEEP"), 5},
        {"a profile the file does not hold", Custom(u"Lost"), -1},
        {"no name at all", ShoulderSettings{}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TaperIndexOfShoulder(c.shoulder, custom), c.index);
    }
}

}  // namespace
}  // namespace klv::zrvgui
