// The sheet's windowed tests run on a Wine desktop of their own: there a
// window that goes away is gone at once, where the bare X server would hold
// each one up for seconds. The program starts itself again inside that
// desktop with the same arguments.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/pictures/TaskBarDesktop.h"

namespace {

constexpr wchar_t kInsideFlag[] = L"--inside-desktop";
constexpr wchar_t kDesktopSize[] = L"1024x768";
constexpr DWORD kRunLimitMs = 280000;  // inside the test's own time limit

// The command line after the program's name.
std::wstring Arguments() {
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line != 0; ++line) {
        if (*line == L'"') quoted = !quoted;
        if (*line == L' ' && !quoted) break;
    }
    while (*line == L' ') ++line;
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--inside-desktop") {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    const DWORD code = klv::test::RunInsideTaskBarDesktop(std::wstring(kInsideFlag) + L" " + Arguments(),
                                                          kDesktopSize, kRunLimitMs);
    return static_cast<int>(code);
}
