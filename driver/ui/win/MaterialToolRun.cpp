#include "driver/ui/win/MaterialToolRun.h"

#include <winspool.h>

#include <string_view>

#include "common/base/win/UniqueHandle.h"
#include "driver/ui/MaterialToolPath.h"

namespace klv {
namespace {

// The page waits for the program in slices; a program left open longer than
// a working day no longer holds the sheet (it keeps running on its own).
constexpr DWORD kToolWaitSliceMs = 1000;
constexpr DWORD kLongestToolWaitMs = 8 * 60 * 60 * 1000;
constexpr DWORD kDriverDirectoryLevel = 1;

// A zero-filled block from the local heap, sized at run time (paths are as
// long as the driver directory makes them).
class LocalBlock {
public:
    explicit LocalBlock(size_t bytes) : block_(bytes ? LocalAlloc(LPTR, bytes) : nullptr) {}
    ~LocalBlock() {
        if (block_) LocalFree(block_);
    }
    LocalBlock(const LocalBlock&) = delete;
    LocalBlock& operator=(const LocalBlock&) = delete;
    wchar_t* Text() const { return static_cast<wchar_t*>(block_); }
    char16_t* Text16() const { return static_cast<char16_t*>(block_); }

private:
    HLOCAL block_;
};

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

MaterialToolOutcome RunMaterialTool() {
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, kDriverDirectoryLevel, nullptr, 0, &needed);
    if (needed < sizeof(wchar_t)) return MaterialToolOutcome::NotStarted;
    // One character more than asked for, so the text is terminated whatever
    // the spooler wrote.
    const size_t directoryChars = needed / sizeof(wchar_t) + 1;
    LocalBlock directory(directoryChars * sizeof(wchar_t));
    if (directory.Text() == nullptr ||
        !GetPrinterDriverDirectoryW(nullptr, nullptr, kDriverDirectoryLevel,
                                    reinterpret_cast<BYTE*>(directory.Text()), needed, &needed))
        return MaterialToolOutcome::NotStarted;
    const std::u16string_view folder(directory.Text16());

    const size_t pathChars = MaterialToolPathCapacity(folder);
    LocalBlock path(pathChars * sizeof(wchar_t));
    if (path.Text() == nullptr || !MaterialToolPath(folder, false, path.Text16(), pathChars))
        return MaterialToolOutcome::NotStarted;
    if (!Exists(path.Text()) && !MaterialToolPath(folder, true, path.Text16(), pathChars))
        return MaterialToolOutcome::NotStarted;

    // The program starts in its own folder, with no arguments.
    LocalBlock home(pathChars * sizeof(wchar_t));
    if (home.Text() == nullptr) return MaterialToolOutcome::NotStarted;
    const size_t homeLength = FolderLength(path.Text16());
    for (size_t i = 0; i < homeLength; ++i) home.Text()[i] = path.Text()[i];

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(path.Text(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                        homeLength ? home.Text() : nullptr, &startup, &started))
        return MaterialToolOutcome::NotStarted;
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    for (DWORD waited = 0; waited < kLongestToolWaitMs; waited += kToolWaitSliceMs) {
        const DWORD result = WaitForSingleObject(process.Get(), kToolWaitSliceMs);
        if (result == WAIT_OBJECT_0) return MaterialToolOutcome::Ended;
        if (result != WAIT_TIMEOUT) return MaterialToolOutcome::StillRunning;
    }
    return MaterialToolOutcome::StillRunning;
}

}  // namespace klv
