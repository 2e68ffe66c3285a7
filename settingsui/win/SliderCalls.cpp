/*
 * Loads the slider DLL at run time and gathers its exports in one table of function pointers. The
 * first call of Sliders does the work and later calls return the same table. A caller has to test
 * loaded before it uses a pointer.
 */
#include "settingsui/win/SliderCalls.h"

#include <string>

namespace klv::zrvgui {
namespace {

constexpr wchar_t kSliderLibrary[] = L"SLIDER.dll";
constexpr DWORD kPathChars = MAX_PATH;

template <typename Call>
void Bind(HMODULE module, const char* name, Call& call) {
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

HMODULE LoadBesideOrAnywhere(HINSTANCE own) {
    wchar_t path[kPathChars] = L"";
    const DWORD length = ::GetModuleFileNameW(own, path, kPathChars);
    // A length equal to kPathChars means that the path was cut off, so it is not used. Otherwise
    // C:\App\own.dll leads to C:\App\SLIDER.dll.
    if (length > 0 && length < kPathChars) {
        std::wstring folder(path, length);
        const size_t slash = folder.find_last_of(L"\\/");
        if (slash != std::wstring::npos) {
            const HMODULE beside = ::LoadLibraryW((folder.substr(0, slash + 1) + kSliderLibrary).c_str());
            if (beside != nullptr) return beside;
        }
    }
    return ::LoadLibraryW(kSliderLibrary);
}

}  // namespace

const SliderCalls& Sliders(HINSTANCE module) {
    // The module of the first call decides the folder, and a failed load is kept too, with no
    // second try.
    static const SliderCalls calls = [module] {
        SliderCalls c;
        const HMODULE library = LoadBesideOrAnywhere(module);
        if (library == nullptr) return c;
        Bind(library, "SliderSetRange", c.setRange);
        Bind(library, "SliderSetPos", c.setPos);
        Bind(library, "SliderGetPos", c.getPos);
        Bind(library, "SliderGetLoPos", c.getLoPos);
        Bind(library, "SliderGetHiPos", c.getHiPos);
        Bind(library, "SliderGetLoButton", c.loButton);
        Bind(library, "SliderGetHiButton", c.hiButton);
        Bind(library, "SliderGetThumbButton", c.thumbButton);
        // One missing export leaves loaded false although other pointers may be set.
        c.loaded = c.setRange != nullptr && c.setPos != nullptr && c.getPos != nullptr &&
                   c.getLoPos != nullptr && c.getHiPos != nullptr && c.loButton != nullptr &&
                   c.hiButton != nullptr && c.thumbButton != nullptr;
        return c;
    }();
    return calls;
}

}  // namespace klv::zrvgui
