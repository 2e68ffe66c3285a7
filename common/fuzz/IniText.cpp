#include "common/fuzz/IniText.h"

namespace klv::fuzz {
namespace {

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

std::u16string Slot(std::u16string_view section, std::u16string_view key) {
    return Lower(section) + u'\0' + Lower(key);
}

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

IniText IniText::FromBytes(const uint8_t* data, size_t size) {
    std::u16string text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        for (size_t i = 2; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    } else {
        text.assign(data, data + size);
    }
    return IniText(text);
}

IniText::IniText(std::u16string_view text) {
    while (!text.empty()) {
        const size_t end = text.find_first_of(u"\r\n");
        const std::u16string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
        if (line.size() >= 2 && line.front() == u'[') {
            const size_t close = line.find(u']');
            if (close != std::u16string_view::npos) sectionNames_.emplace_back(line.substr(1, close - 1));
            continue;
        }
        const size_t equals = line.find(u'=');
        if (sectionNames_.empty() || equals == std::u16string_view::npos) continue;
        std::u16string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.substr(1, value.size() - 2);
        values_.emplace(Slot(sectionNames_.back(), Trim(line.substr(0, equals))),
                        value);  // the first one wins
    }
}

std::vector<std::u16string> IniText::SectionNames() const { return sectionNames_; }

bool IniText::Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const {
    const auto it = values_.find(Slot(section, key));
    if (it == values_.end()) return false;
    value = it->second;
    return true;
}

}  // namespace klv::fuzz
