/*
 * Passes through the same function twice: outside the desktop it checks the options and starts the
 * program again with the inside flag, and inside that flag leads to the work itself. Both passes
 * use one parser, so whatever the first hands on must be an option the second accepts.
 */
#include "harness/e2e/DesktopRun.h"

#include <cstdio>
#include <cwchar>

#include "harness/e2e/RunSummary.h"
#include "harness/pictures/TaskBarDesktop.h"

namespace klv::e2e {

namespace {

constexpr wchar_t kInsideFlag[] = L"--inside-desktop";
// What the desktop's run returns when it did not start or did not end in time.
constexpr DWORD kDesktopRunLost = 0xDEAD;

}  // namespace

int RunOnTaskBarDesktop(int argc, wchar_t** argv, const DesktopRun& run) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string error;
    if (!TakeSummaryOption(argc, argv, error)) return run.fail(error);
    double speed = run.defaultSpeed;
    bool inside = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == kInsideFlag)
            inside = true;
        else if (arg == L"--speed" && i + 1 < argc)
            speed = std::wcstod(argv[++i], nullptr);
        else
            return run.fail(run.usage);
    }
    // Written as a negation so that NaN is refused too; text that is no number comes out of wcstod
    // as 0 and ends here as well.
    if (!(speed > 0)) return run.fail("the speed factor must be positive");
    if (inside) return run.run(speed);
    wchar_t text[32];
    swprintf(text, 32, L"%g", speed);
    std::wstring arguments = std::wstring(kInsideFlag) + L" --speed " + text;
    // Quoted, so that a path with spaces stays one argument.
    if (!SummaryFile().empty()) arguments += L" --summary \"" + SummaryFile() + L"\"";
    const DWORD code = test::RunInsideTaskBarDesktop(arguments, run.desktop, run.wholeRunMs);
    if (code == kDesktopRunLost)
        return run.fail("the run inside the task bar desktop did not start or did not end in time");
    return static_cast<int>(code);
}

}  // namespace klv::e2e
