// The system host outside Windows: the linked client library, the
// environment's "ProgramFiles", the default login, and error boxes recorded
// (there is no desktop to show them on).
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/materials/MaterialDatabaseHost.h"

namespace klv {

SystemDatabaseHost::SystemDatabaseHost(std::string standardFile) : standardFile_(std::move(standardFile)) {}

// The client library is linked: nothing to load or hold.
struct SystemDatabaseHost::ClientLibrary {};

void SystemDatabaseHost::ClientLibraryFree::operator()(ClientLibrary* library) const { delete library; }

SystemDatabaseHost::~SystemDatabaseHost() = default;

const FirebirdClient* SystemDatabaseHost::client() { return &LinkedFirebirdClient(); }

std::string SystemDatabaseHost::programFilesFolder() {
    const char* folder = std::getenv("ProgramFiles");
    return folder != nullptr ? folder : "";
}

bool SystemDatabaseHost::readLogin(DatabaseLogin& login) {
    login.user = kDefaultDatabaseUser;
    WipeText(login.password);
    return true;
}

void SystemDatabaseHost::pause(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

OwnerWindow SystemDatabaseHost::desktopWindow() { return nullptr; }

void SystemDatabaseHost::showErrorBox(OwnerWindow, const std::u16string& text) {
    recordedErrors_.push_back(text);
}

}  // namespace klv
