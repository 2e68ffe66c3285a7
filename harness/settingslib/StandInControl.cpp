#include "harness/settingslib/StandInSettingsLibrary.h"

namespace klv::test {
namespace {

template <typename Function>
bool Find(HMODULE module, const char* name, Function& out) {
    out = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return out != nullptr;
}

}  // namespace

bool StandInSettingsLibrary::Load(const wchar_t* path) {
    module = ::LoadLibraryW(path);
    if (module == nullptr) return false;
    // The chain stops at the first missing export and leaves the later pointers null.
    return Find(module, "StandInPlanCommit", PlanCommit) && Find(module, "StandInPlanResult", PlanResult) &&
           Find(module, "StandInSheet", Sheet) && Find(module, "StandInCommit", Commit) &&
           Find(module, "StandInClose", Close) && Find(module, "StandInReceived", Received) &&
           Find(module, "StandInReset", Reset);
}

StandInSettingsLibrary::~StandInSettingsLibrary() {
    if (module != nullptr) ::FreeLibrary(module);
}

}  // namespace klv::test
