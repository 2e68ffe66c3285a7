/*
 * Parses ini text once into a list of section names and a hash map of values, so that look-ups
 * never scan the text again. The constructor walks the lines, remembers the latest section and
 * files each value under a lower-case name built by MakeSlot. Find builds its name the same way,
 * which is what makes the match ignore case. Both build it in the shared slot_, so one object must
 * not be searched from two threads at once.
 */
#include "common/fuzz/IniText.h"

#include <cstring>

namespace klv::fuzz {
namespace {

// Loops here are written for code built for fuzzing, where every comparison
// is reported to the fuzzer: one test per character, no call per character.
constexpr char16_t kLetters = 26;
constexpr char16_t kToLower = u'a' - u'A';

void AppendLower(std::u16string& out, std::u16string_view text) {
    const size_t start = out.size();
    out.append(text);
    // One unsigned comparison covers both ends of the range: 'Z' gives 25 and passes, while '0'
    // wraps round to 65519 and fails. Only A to Z change.
    for (char16_t* c = out.data() + start; c != out.data() + out.size(); ++c)
        if (static_cast<char16_t>(*c - u'A') < kLetters) *c = static_cast<char16_t>(*c + kToLower);
}

// Characters up to the end of the line (CR or LF) or of the text.
size_t LineLength(std::u16string_view text) {
    const char16_t* c = text.data();
    const char16_t* const end = c + text.size();
    while (c != end && *c != u'\n' && *c != u'\r') ++c;
    return static_cast<size_t>(c - text.data());
}

// The values' name of section and key, written into `slot`.
void MakeSlot(std::u16string& slot, std::u16string_view section, std::u16string_view key) {
    slot.clear();
    AppendLower(slot, section);
    // The NUL keeps the two parts apart; without it section "ab" with key "c" would equal section
    // "a" with key "bc".
    slot.push_back(u'\0');
    AppendLower(slot, key);
}

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool SameText::operator()(const std::u16string& a, const std::u16string& b) const {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

IniText IniText::FromBytes(const uint8_t* data, size_t size) {
    std::u16string text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // The low byte comes first, so 41 04 gives 0x0441. An odd last byte is dropped.
        for (size_t i = 2; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    } else {
        text.assign(data, data + size);
    }
    return IniText(text);
}

IniText::IniText(std::u16string_view text) {
    while (!text.empty()) {
        const size_t end = LineLength(text);
        const std::u16string_view line = Trim(text.substr(0, end));
        // Removes one line-end character. For CR LF the LF is left to start the next turn, which
        // reads it as an empty line and skips it.
        text.remove_prefix(end == text.size() ? end : end + 1);
        if (line.size() >= 2 && line.front() == u'[') {
            const size_t close = line.find(u']');
            // For "[abc]" close is 4 and three characters are taken. A header without "]" is
            // skipped, so the keys after it still go to the previous section.
            if (close != std::u16string_view::npos) sectionNames_.emplace_back(line.substr(1, close - 1));
            continue;
        }
        // Splits at the first equals sign: "a=b=c" gives key "a" and value "b=c". Keys ahead of
        // the first section are dropped.
        const size_t equals = line.find(u'=');
        if (sectionNames_.empty() || equals == std::u16string_view::npos) continue;
        std::u16string_view value = Trim(line.substr(equals + 1));
        // Blanks were trimmed first, so those inside the quotes survive. The length test keeps a
        // lone quote as the value.
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.substr(1, value.size() - 2);
        MakeSlot(slot_, sectionNames_.back(), Trim(line.substr(0, equals)));
        values_.emplace(slot_, value);  // the first one wins
    }
}

std::vector<std::u16string> IniText::SectionNames() const { return sectionNames_; }

bool IniText::Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const {
    MakeSlot(slot_, section, key);
    const auto it = values_.find(slot_);
    // On a miss the caller's value stays as it was.
    if (it == values_.end()) return false;
    value = it->second;
    return true;
}

}  // namespace klv::fuzz
