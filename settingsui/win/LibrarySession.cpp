/*
 * Prepares the process-wide state one sheet needs and writes settings under another user's
 * identity. The constructor picks the settings file from the model code first, because the
 * language and unit settings are read after it, then loads the languages and hands their strings
 * to the framework. The two functions at the end search the running processes for the caller's
 * control panel, borrow its token and impersonate its user just for the one write or piece of
 * work.
 */
#include "settingsui/win/LibrarySession.h"

#include <psapi.h>

#include <string>
#include <vector>

#include "Control/localisation/ProcessLocalisation.h"
#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/settings/SettingsFile.h"
#include "Control/panel/settings/win/SystemProfileHost.h"
#include "common/framework/win/FrameworkBuild.h"
#include "settingsui/core/LibrarySettings.h"
#include "settingsui/win/ZrvGuiIds.h"

namespace klv::zrvgui {
namespace {

// The language list from the materials' language columns, the current one
// from the settings file's "Lang".
class LibraryLanguages final : public LanguageEnvironment {
public:
    explicit LibraryLanguages(MaterialsSource& materials) : materials_(materials) {}
    bool ReadDatabaseLanguageNames(std::vector<std::u16string>& names) override {
        names.clear();
        return materials_.ReadLanguageNames(names);
    }
    int32_t DatabaseLanguageIndex(std::u16string_view upperCaseName) override {
        return materials_.LanguageIndex(upperCaseName);
    }
    int32_t ReadLanguageSetting() override {
        int32_t index = 0;
        return ReadSetting(kLangKey, index);
    }
    void WriteLanguageSetting(int32_t index) override { WriteSettingAsControlPanelUser(kLangKey, index); }

private:
    MaterialsSource& materials_;
};

constexpr DWORD kProcessListStep = 1024;  // process ids per enumeration attempt, grown until all fit

// The module base name of a process.
std::wstring ModuleName(HANDLE process) {
    wchar_t name[MAX_PATH] = {};
    HMODULE first = nullptr;
    DWORD needed = 0;
    // Room for one handle is enough: the first module is the process's executable.
    if (!::EnumProcessModules(process, &first, sizeof first, &needed)) return {};
    if (::GetModuleBaseNameW(process, first, name, MAX_PATH) == 0) return {};
    return name;
}

// Closes what it holds when it leaves scope, so the loop over the processes below can skip or
// return anywhere without leaking a handle.
struct Handle {
    HANDLE value = nullptr;
    ~Handle() {
        if (value != nullptr) ::CloseHandle(value);
    }
};

// The token of the control panel on the caller's desktop, or null.
HANDLE ControlPanelToken() {
    std::vector<DWORD> ids;
    DWORD answered = 0;
    do {
        ids.resize(ids.size() + kProcessListStep);
        const auto bytes = static_cast<DWORD>(ids.size() * sizeof(DWORD));
        if (!::EnumProcesses(ids.data(), bytes, &answered)) return nullptr;
        // A completely filled buffer may have cut the list short, so the loop tries again with
        // 1024 more ids; an answer smaller than the buffer is complete.
        if (answered < bytes) break;
    } while (true);
    ids.resize(answered / sizeof(DWORD));
    DWORD ownSession = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession)) return nullptr;
    for (const DWORD id : ids) {
        DWORD session = 0;
        if (!::ProcessIdToSessionId(id, &session)) continue;
        Handle process{::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id)};
        if (process.value == nullptr) continue;
        const std::wstring name = ModuleName(process.value);
        if (!IsCallersControlPanel(
                std::u16string_view(reinterpret_cast<const char16_t*>(name.c_str()), name.size()), session,
                ownSession))
            continue;
        // The first matching process decides: if its token cannot be opened, no further process is
        // tried. The caller owns the returned token and must close it.
        HANDLE token = nullptr;
        if (::OpenProcessToken(process.value, TOKEN_READ | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &token))
            return token;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

LibrarySession::LibrarySession(HINSTANCE module, int32_t modelCode, MaterialsSource& materials) {
    const std::u16string_view line = LibrarySettingsProductLine(modelCode);
    InitSettingsFile(std::wstring(line.begin(), line.end()).c_str());
    static LibraryLanguages languages(materials);  // the library's one materials object, kept for every call
    // Names left from an earlier sheet are dropped before the list is built again.
    FreeLanguageNames();
    InitLanguages(module, &languages);
    ProcessLocalisation().SetStandardLanguageBases();
    SetFrameworkBuild(SettingsLibraryBuild(module, &CurrentLanguageStrings(), IDS_ZG_YES, IDS_ZG_NO));
    int32_t metric = 0;
    metric_ = ReadSetting(kMetricKey, metric) != 0;
}

LibrarySession::~LibrarySession() { FreeLanguageNames(); }

// False can also be the answer of the work itself, so it does not prove that nothing ran. The
// thread returns to its own identity before the answer is given.
bool RunAsControlPanelUser(const std::function<bool()>& work) {
    Handle token{ControlPanelToken()};
    if (token.value == nullptr) return false;
    if (!::ImpersonateLoggedOnUser(token.value)) return false;
    const bool done = work();
    ::RevertToSelf();
    return done;
}

// True tells that the write was made under the other user, not what became of it.
bool WriteSettingAsControlPanelUser(const char16_t* key, int32_t value) {
    Handle token{ControlPanelToken()};
    if (token.value == nullptr) return false;
    if (!::ImpersonateLoggedOnUser(token.value)) return false;
    WriteSetting(key, value);
    ::RevertToSelf();
    return true;
}

}  // namespace klv::zrvgui
