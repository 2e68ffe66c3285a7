/*
 * Passes reads and writes through one text form: Write collects sections, Text prints them, and
 * Read parses the printed text, so a test reads back what a file would hold. Once a section
 * exists, the text given at construction is no longer used.
 */
#include "common/taper/tests/MemoryTaperIni.h"

#include <algorithm>

#include "common/base/Utf16.h"
#include "common/fuzz/IniText.h"

namespace klv::test {

bool MemoryTaperIni::Read(std::u16string_view section, std::u16string_view key, size_t limit,
                          std::u16string& value) const {
    const fuzz::IniText ini(Text());
    if (!ini.Find(section, key, value)) return false;
    value.resize(std::min(value.size(), limit));
    return true;
}

bool MemoryTaperIni::Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // Only successful writes are counted, so after the first failure the count stands still and
    // later writes fail too.
    if (failFrom_ >= 0 && writes_ >= failFrom_) return false;
    ++writes_;
    Section* target = nullptr;
    for (Section& s : sections_)
        if (EqualsNoCase(s.name, section)) target = &s;
    if (target == nullptr) target = &sections_.emplace_back(Section{std::u16string(section), {}});
    for (auto& [name, text] : target->keys) {
        if (EqualsNoCase(name, key)) {
            text = value;
            return true;
        }
    }
    target->keys.emplace_back(std::u16string(key), std::u16string(value));
    return true;
}

const std::u16string& MemoryTaperIni::Text() const {
    if (sections_.empty()) return text_;
    // The buffer is rebuilt on each call, so a reference returned earlier shows the new text.
    written_.clear();
    for (const Section& s : sections_) {
        written_ += u"[" + s.name + u"]\r\n";
        for (const auto& [key, value] : s.keys) written_ += key + u"=" + value + u"\r\n";
    }
    return written_;
}

}  // namespace klv::test
