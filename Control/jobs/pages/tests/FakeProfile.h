#pragma once
// An info-file section held in a map, read the way the profile functions read.
#include <cstdint>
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
    // As the system reads: an optional sign and decimal digits, kept to 32
    // bits, so the "%u" text of a negative value reads back as that value.
    int32_t ReadInt(std::u16string_view key, int32_t defaultValue) override {
        const auto it = keys.find(std::u16string(key));
        if (it == keys.end() || it->second.empty()) return defaultValue;
        const std::u16string& text = it->second;
        const bool negative = text[0] == u'-';
        uint32_t value = 0;
        for (size_t i = (negative || text[0] == u'+') ? 1 : 0;
             i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = value * 10u + static_cast<uint32_t>(text[i] - u'0');
        return static_cast<int32_t>(negative ? 0u - value : value);
    }
};

}  // namespace klv
