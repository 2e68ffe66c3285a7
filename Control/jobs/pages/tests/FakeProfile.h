#pragma once
// An info-file section held in a map, read the way the profile functions read.
#include <cstdlib>
#include <map>
#include <string>

#include "Control/jobs/pages/ProfileSection.h"

namespace klv {

class FakeProfile : public ProfileSection {
public:
    std::map<std::u16string, std::u16string> keys;

    bool WriteText(std::u16string_view key, std::u16string_view value) override {
        keys[std::u16string(key)] = std::u16string(value);
        return true;
    }
    std::u16string ReadText(std::u16string_view key, size_t capacity) override {
        const auto it = keys.find(std::u16string(key));
        if (it == keys.end() || capacity == 0) return {};
        return it->second.substr(0, capacity - 1);
    }
    int32_t ReadInt(std::u16string_view key, int32_t defaultValue) override {
        const auto it = keys.find(std::u16string(key));
        if (it == keys.end()) return defaultValue;
        std::string narrow(it->second.begin(), it->second.end());
        return static_cast<int32_t>(std::strtol(narrow.c_str(), nullptr, 10));
    }
};

}  // namespace klv
