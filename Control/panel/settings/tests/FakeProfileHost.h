#pragma once
// An in-memory settings folder for tests: files by path, each a map of
// "section/key" to its text. Integers read back as the system's ini reader
// reads them (optional sign, decimal digits, kept to 32 bits).
#include <map>
#include <string>

#include "Control/panel/settings/ProfileHost.h"

namespace klv {

class FakeProfileHost : public ProfileHost {
public:
    bool folderReadable = true;
    std::u16string folder = u"C:\\ProgramData\\KLVZRV";
    std::map<std::u16string, std::map<std::u16string, std::u16string>> files;  // path -> section/key -> text
    int writes = 0;

    bool CommonAppDataPath(std::u16string_view productLine, std::u16string& out) override {
        if (!folderReadable) return false;
        out = folder.substr(0, folder.size() - 3) + std::u16string(productLine);
        return true;
    }

    uint32_t ReadProfileInt(const std::u16string& path, const char16_t* section, const char16_t* key,
                            int32_t defaultValue) override {
        const auto file = files.find(path);
        if (file == files.end()) return static_cast<uint32_t>(defaultValue);
        const auto entry = file->second.find(Entry(section, key));
        if (entry == file->second.end() || entry->second.empty()) return static_cast<uint32_t>(defaultValue);
        const std::u16string& text = entry->second;
        size_t i = 0;
        const bool negative = text[0] == u'-';
        if (negative || text[0] == u'+') ++i;
        uint32_t result = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            result = result * 10u + static_cast<uint32_t>(text[i] - u'0');
        return negative ? 0u - result : result;
    }

    bool WriteProfileText(const std::u16string& path, const char16_t* section, const char16_t* key,
                          const std::u16string& text) override {
        ++writes;
        files[path][Entry(section, key)] = text;
        return true;
    }

    std::u16string Text(const std::u16string& path, const char16_t* section, const char16_t* key) const {
        const auto file = files.find(path);
        if (file == files.end()) return u"<no file>";
        const auto entry = file->second.find(Entry(section, key));
        return entry == file->second.end() ? u"<no key>" : entry->second;
    }

private:
    static std::u16string Entry(const char16_t* section, const char16_t* key) {
        return std::u16string(section) + u"/" + key;
    }
};

}  // namespace klv
