/*
 * Opens, appends to, overwrites and deletes debug files, and paints a band of pixels on screen.
 * OpenDebugFile and DeleteOwnMatching share one test: OpenUnfollowed gets a handle, Ordinary
 * checks its attributes, link count and size, and Own judges the leading bytes. A file that passes
 * is emptied or positioned at its end by OpenDebugFile, whose caller then owns the handle and
 * passes it to WriteDebugFile, or it is deleted by the cleanup. ShowPreviewBand stands apart and
 * touches no file.
 */
#include "driver/render/win/DebugFiles.h"

#include "common/base/win/UniqueHandle.h"
#include "driver/render/DebugOutputs.h"

namespace klv {
namespace {

constexpr DWORD kNotOrdinary =
    FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
constexpr wchar_t kDriveRoot[] = L"C:\\";
constexpr WORD kPreviewBitsPerPixel = 24;

// A directory search of FindFirstFileW.
struct FileSearchTraits {
    using Handle = HANDLE;
    // A failed FindFirstFileW returns INVALID_HANDLE_VALUE, not null, and a search handle must be
    // closed with FindClose, not CloseHandle.
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::FindClose(h); }
};
using UniqueFileSearch = UniqueResource<FileSearchTraits>;

// The device context of a window, given back to that window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A plain file with this one name.
bool Ordinary(HANDLE file, uint64_t& size) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return false;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. Widening before the
    // shift keeps the high half.
    size = uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    return (info.dwFileAttributes & kNotOrdinary) == 0 && info.nNumberOfLinks == 1;
}

bool Own(HANDLE file, DebugFileKind kind, uint64_t size) {
    uint8_t head[kDebugFileHeadSize] = {};
    DWORD got = 0;
    // An empty file is not read, so the form check gets zero bytes. The read moves the file
    // pointer, which OpenDebugFile sets again afterwards.
    if (size > 0 && !ReadFile(file, head, sizeof(head), &got, nullptr)) return false;
    return kind == DebugFileKind::Bitmap ? IsOwnBitmapDump(head, got, size) : IsOwnJobLog(head, got);
}

// Opened without following a link, so that a link is seen as one.
HANDLE OpenUnfollowed(const wchar_t* path, DWORD access, DWORD disposition) {
    return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

void DeleteOwnMatching(const wchar_t* pattern) {
    WIN32_FIND_DATAW found;
    UniqueFileSearch search(FindFirstFileW(pattern, &found));
    if (!search) return;
    do {
        wchar_t path[MAX_PATH];
        // The search returns bare names, so the root's 3 characters are put in front. A
        // 256-character name just fits with its terminating null; a longer one is skipped, and
        // continue still advances the search.
        if (lstrlenW(found.cFileName) + lstrlenW(kDriveRoot) >= MAX_PATH) continue;
        lstrcpyW(path, kDriveRoot);
        lstrcatW(path, found.cFileName);
        bool own = false;
        {
            // The inner block closes this handle before DeleteFileW, which would otherwise fail
            // because the handle does not share delete access.
            UniqueHandle file(OpenUnfollowed(path, GENERIC_READ, OPEN_EXISTING));
            uint64_t size = 0;
            own = file && Ordinary(file.Get(), size) && Own(file.Get(), DebugFileKind::Bitmap, size);
        }
        if (own) DeleteFileW(path);
    } while (FindNextFileW(search.Get(), &found));
}

}  // namespace

// A new file is made as new; a file that is there is opened as it is and
// must prove to be the driver's own.
HANDLE OpenDebugFile(const wchar_t* path, DebugFileKind kind) {
    const DWORD access = GENERIC_READ | GENERIC_WRITE;
    UniqueHandle file(OpenUnfollowed(path, access, CREATE_NEW));
    const bool existed = !file;
    if (existed) {
        // The error is read before another call can replace it. Only "already there" leads to the
        // second open; other failures, such as denied access, end here.
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return nullptr;
        file.Reset(OpenUnfollowed(path, access, OPEN_EXISTING));
        if (!file) return nullptr;
    }
    uint64_t size = 0;
    if (!Ordinary(file.Get(), size)) return nullptr;
    if (existed && !Own(file.Get(), kind, size)) return nullptr;
    if (kind == DebugFileKind::Bitmap) {
        // A bitmap is rewritten from the start, so the old content is cut off and a shorter dump
        // leaves no stale tail.
        if (SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
            !SetEndOfFile(file.Get()))
            return nullptr;
    } else if (SetFilePointer(file.Get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
               GetLastError() != NO_ERROR) {
        return nullptr;
    }
    return file.Release();
}

bool WriteDebugFile(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    // A short write counts as failure.
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

void DeleteOwnBandDumps() {
    DeleteOwnMatching(L"C:\\PREVIEW_*.BMP");
    DeleteOwnMatching(L"C:\\PRN8DATA_*.BMP");
}

void ShowPreviewBand(const uint8_t* bits, int32_t width, int32_t lines, int32_t stride) {
    // Rows must be padded to 4 bytes, as a DIB requires: width 5 needs 15 bytes, so stride must be
    // 16.
    if (!bits || width <= 0 || lines <= 0 || stride != ((width * 3 + 3) & ~3)) return;
    const WindowDc windowDc(GetActiveWindow());
    const HDC dc = windowDc.Get();
    if (!dc) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -lines;  // top line first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kPreviewBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin{};
    // Windows requires the brush origin to be set after choosing HALFTONE, or the brush pattern
    // can be misaligned.
    SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    StretchDIBits(dc, 0, 0, GetSystemMetrics(SM_CXSCREEN), lines, 0, 0, width, lines, bits, &info,
                  DIB_RGB_COLORS, SRCCOPY);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    if (oldMode) SetStretchBltMode(dc, oldMode);
}

}  // namespace klv
