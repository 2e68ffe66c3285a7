#include "harness/e2e/RunSummary.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/base/win/UniqueHandle.h"

namespace klv::e2e {
namespace {

constexpr wchar_t kSummaryOption[] = L"--summary";

UniqueHandle gFile;
std::wstring gPath;

// Appends `text` with one write, so that a line another program appends to
// the same file at the same time never lands inside it.
bool Append(const std::vector<char>& text, size_t size) {
    DWORD written = 0;
    return WriteFile(gFile.Get(), text.data(), static_cast<DWORD>(size), &written, nullptr) &&
           written == size;
}

}  // namespace

bool TakeSummaryOption(int& argc, wchar_t** argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        if (std::wstring(argv[i]) != kSummaryOption) continue;
        if (i + 1 >= argc) return error = "--summary needs a file", false;
        wchar_t full[MAX_PATH] = {};
        const DWORD length = GetFullPathNameW(argv[i + 1], MAX_PATH, full, nullptr);
        if (length == 0 || length >= MAX_PATH) return error = "the summary file's name is too long", false;
        // Appending only: every write lands at the end, whoever else writes.
        gFile.Reset(CreateFileW(full, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!gFile) return error = "cannot open the summary file", false;
        gPath = full;
        for (int j = i + 2; j <= argc; ++j) argv[j - 2] = argv[j];  // argv[argc] is null
        argc -= 2;
        return true;
    }
    return true;
}

const std::wstring& SummaryFile() { return gPath; }

void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size > 0) {
        std::vector<char> text(static_cast<size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        // A line the file does not take still shows, among the traces.
        if (!gFile || !Append(text, static_cast<size_t>(size))) {
            std::fwrite(text.data(), 1, static_cast<size_t>(size), stdout);
            std::fflush(stdout);
        }
    }
    va_end(again);
}

}  // namespace klv::e2e
