#pragma once
// An in-memory settings folder for tests: every file's sections are
// FakeProfile maps, kept by the host so that a test can look at them.
#include <map>
#include <memory>
#include <string>

#include "Control/jobs/pages/tests/FakeProfile.h"
#include "Control/panel/settings/ProfileHost.h"

namespace klv {

class FakeProfileHost : public ProfileHost {
public:
    bool folderReadable = true;
    std::u16string folder = u"C:\\ProgramData\\KLVZRV";
    std::map<std::u16string, FakeProfile> sections;  // by path + "|" + section
    int writes = 0;

    bool CommonAppDataPath(std::u16string_view productLine, std::u16string& out) override {
        if (!folderReadable) return false;
        out = folder.substr(0, folder.size() - 3) + std::u16string(productLine);
        return true;
    }

    std::unique_ptr<ProfileSection> OpenSection(const std::u16string& path,
                                                std::u16string_view section) override {
        return std::make_unique<Forward>(*this, sections[Name(path, section)]);
    }

    // The stored text of a key; "<none>" when missing.
    std::u16string Text(const std::u16string& path, std::u16string_view section, const char16_t* key) {
        auto& keys = sections[Name(path, section)].keys;
        const auto it = keys.find(key);
        return it == keys.end() ? u"<none>" : it->second;
    }

private:
    static std::u16string Name(const std::u16string& path, std::u16string_view section) {
        return path + u"|" + std::u16string(section);
    }
    // A section handed out, reading and writing the host's map.
    struct Forward : ProfileSection {
        Forward(FakeProfileHost& host, FakeProfile& target) : host(host), target(target) {}
        bool WriteText(std::u16string_view key, std::u16string_view value) override {
            ++host.writes;
            return target.WriteText(key, value);
        }
        std::u16string ReadText(std::u16string_view key, size_t capacity) override {
            return target.ReadText(key, capacity);
        }
        int32_t ReadInt(std::u16string_view key, int32_t defaultValue) override {
            return target.ReadInt(key, defaultValue);
        }
        FakeProfileHost& host;
        FakeProfile& target;
    };
};

}  // namespace klv
