/*
 * Keeps values in nested maps and the section names in a separate list, because a map sorts its
 * keys and would lose the order of writing. A test that fills the maps directly must also add the
 * name to the list for FirstSection to see it.
 */
#pragma once
// An engraver settings file kept in memory, sections in the order written.
#include <map>
#include <string>
#include <vector>

#include "common/settings/EngraverSettingsFile.h"

namespace klv::test {

class MemorySetupFile : public SetupFile {
public:
    std::vector<std::u16string> order;
    std::map<std::u16string, std::map<std::u16string, std::u16string>> sections;

    bool FirstSection(std::u16string& name) const override {
        if (order.empty()) return false;
        name = order.front();
        return true;
    }
    bool ReadValue(std::u16string_view section, std::u16string_view key,
                   std::u16string& value) const override {
        auto s = sections.find(std::u16string(section));
        if (s == sections.end()) return false;
        auto k = s->second.find(std::u16string(key));
        if (k == s->second.end()) return false;
        value = k->second;
        return true;
    }
    bool WriteValue(std::u16string_view section, std::u16string_view key,
                    std::u16string_view value) override {
        const std::u16string name(section);
        // Must run before the assignment below, which creates the section; rewriting a section
        // then leaves its place unchanged.
        if (sections.find(name) == sections.end()) order.push_back(name);
        sections[name][std::u16string(key)] = std::u16string(value);
        return true;
    }
};

}  // namespace klv::test
