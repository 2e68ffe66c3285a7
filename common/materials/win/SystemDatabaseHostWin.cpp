// The system host on Windows: fbclient.dll loaded at run time, the
// "ProgramFiles" folder in the process code page, the installation's login
// from the registry, and the database error box in the framework's message box.
#include <windows.h>

#include <new>
#include <string>

#include "common/materials/win/FirebirdClientLoader.h"
#include "common/framework/win/MessageBox.h"
#include "common/materials/win/LoginSettings.h"
#include "common/materials/MaterialDatabaseHost.h"

namespace klv {
namespace {

constexpr DWORD kFolderChars = MAX_PATH;

}  // namespace

SystemDatabaseHost::SystemDatabaseHost(std::string standardFile) : standardFile_(std::move(standardFile)) {}

// fbclient.dll with the calls the layer takes from it; loaded on the first
// open and kept loaded for the host's life.
struct SystemDatabaseHost::ClientLibrary {
    UniqueModule module;
    FirebirdClient calls = {};
};

void SystemDatabaseHost::ClientLibraryFree::operator()(ClientLibrary* library) const { delete library; }

SystemDatabaseHost::~SystemDatabaseHost() = default;

const FirebirdClient* SystemDatabaseHost::client() {
    if (!clientLibrary_) {
        std::unique_ptr<ClientLibrary, ClientLibraryFree> loaded(new (std::nothrow) ClientLibrary);
        if (!loaded || !LoadFirebirdClient(kFirebirdClientLibrary, loaded->calls, loaded->module))
            return nullptr;
        clientLibrary_ = std::move(loaded);
    }
    return &clientLibrary_->calls;
}

std::string SystemDatabaseHost::programFilesFolder() {
    wchar_t wide[kFolderChars];
    const DWORD length = GetEnvironmentVariableW(L"ProgramFiles", wide, kFolderChars);
    if (length == 0 || length >= kFolderChars) return std::string();
    char narrow[kFolderChars * 2];
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide, int(length), narrow, sizeof narrow, nullptr, nullptr);
    return bytes > 0 ? std::string(narrow, size_t(bytes)) : std::string();
}

bool SystemDatabaseHost::readLogin(DatabaseLogin& login) {
    return ReadDatabaseLogin(HKEY_LOCAL_MACHINE, kLoginSettingsKey, login);
}

void SystemDatabaseHost::pause(unsigned milliseconds) { Sleep(milliseconds); }

OwnerWindow SystemDatabaseHost::desktopWindow() { return GetDesktopWindow(); }

void SystemDatabaseHost::showErrorBox(OwnerWindow owner, const std::u16string& text) {
    // The house message box; for the desktop window as owner, and wherever
    // its template is missing, it shows the system's.
    ShowMessageBox(static_cast<HWND>(owner), reinterpret_cast<const wchar_t*>(text.c_str()),
                   reinterpret_cast<const wchar_t*>(kDatabaseErrorCaption), MB_ICONERROR);
}

}  // namespace klv
