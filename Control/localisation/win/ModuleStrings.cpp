/*
 * Lets the process-wide localisation read its texts from a Windows module's string tables, and
 * converts between the Windows and the portable types at that border.
 */
#include "Control/localisation/win/ModuleStrings.h"

#include "common/framework/win/SystemDateTime.h"

namespace klv {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

int ModuleStrings::Load(uint32_t id, char16_t* buffer, int capacity) const {
    // A capacity of 0 would make LoadStringW hand out a read-only pointer instead.
    if (instance_ == nullptr || capacity <= 0) return 0;
    return LoadStringW(instance_, id, reinterpret_cast<wchar_t*>(buffer), capacity);
}

void InitLanguages(HINSTANCE instance, LanguageEnvironment* environment) {
    static ModuleStrings resources(nullptr);
    // Only the contents change on a repeated call; the static object's address, which the
    // localisation is given, stays valid. A null instance makes Load answer 0.
    resources = ModuleStrings(instance);
    ProcessLocalisation().InitLanguages(&resources, environment);
}

void FormatDateTime(const SYSTEMTIME& time, std::wstring& text) {
    std::u16string wide;
    FormatDateTime(ToDateTime(time), wide);
    text.assign(wide.begin(), wide.end());
}

}  // namespace klv
