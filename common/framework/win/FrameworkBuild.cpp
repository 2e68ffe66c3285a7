/*
 * Holds the module's one current build description and answers text lookups from it. A program
 * makes a description with one of the three factory functions and stores it with
 * SetFrameworkBuild; later readers get a reference to that same object. The string source is kept
 * as a plain pointer, so it has to outlive its use here.
 */
#include "common/framework/win/FrameworkBuild.h"

#include <algorithm>

namespace klv {

namespace {

FrameworkBuild& Build() {
    static FrameworkBuild build;
    return build;
}

}  // namespace

FrameworkBuild ControlPanelBuild(HINSTANCE resources, const StringSource* strings) {
    // No bitmap ids are listed, so the defaults from the struct's declaration apply.
    return FrameworkBuild{resources, strings, 912, {2046, 2047, 2048, 2049}, {1042, 1043, 1045}};
}

FrameworkBuild SettingsLibraryBuild(HINSTANCE resources, const StringSource* strings, uint32_t yesText,
                                    uint32_t noText) {
    return FrameworkBuild{resources,
                          strings,
                          136,
                          {2002, 2003, yesText, noText},
                          {1112, 1113, 1114},
                          {267, 268, 266, 265, 213, 214, 215}};
}

FrameworkBuild InstallHelperBuild(HINSTANCE resources, const StringSource* strings) {
    return FrameworkBuild{resources, strings, 102, {20001, 20002, 20003, 20004}, {1001, 1005, 1003}};
}

void SetFrameworkBuild(const FrameworkBuild& build) { Build() = build; }
const FrameworkBuild& CurrentFrameworkBuild() { return Build(); }

int LoadFrameworkString(uint32_t id, wchar_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    const StringSource* strings = Build().strings;
    if (strings != nullptr) {
        // A length of 0 counts as a missing text, so an empty string also ends up as the mark.
        const int length = strings->Load(id, reinterpret_cast<char16_t*>(buffer), capacity);
        if (length > 0) return length;
    }
    // The missing-text mark, cut to the capacity and to 8 characters.
    const int kept = std::min(capacity, 8) - 1;
    const wchar_t mark[] = L"????";
    int i = 0;
    for (; i < kept && mark[i] != L'\0'; ++i) buffer[i] = mark[i];
    buffer[i] = L'\0';
    return 0;
}

}  // namespace klv
