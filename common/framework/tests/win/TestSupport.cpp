/*
 * Gives the windowed tests their common ground: a framework build with fixed strings, message
 * pumping, simulated input, window search and creation, and file and PNG output. PumpFor rests on
 * PumpUntil. A WhenShown thread polls FindThreadWindow from outside, so it can act while a modal
 * window keeps the test's own thread busy. The two window creators pass the caller's object on as
 * a bare pointer, so the object has to live as long as its window.
 */
#include "common/framework/tests/win/TestSupport.h"

#include "common/base/win/UniqueHandle.h"
#include "common/framework/tests/win/TestIds.h"
#include "common/framework/win/Dlg.h"

#include <commctrl.h>
#include <prsht.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

namespace klv::test {

const FakeStrings& TestStrings() {
    // Built on the first call and kept until the program ends, so the pointer that UseTestBuild
    // hands out stays valid.
    static const FakeStrings strings = {
        {2046, u"OK"},    {2047, u"Cancel"},           {2048, u"Yes"},
        {2049, u"No"},    {2100, u"Window framework"}, {2101, u"Page"},
        {2102, u"Apply"}, {2103, u"Pressed"},          {2104, u"Disabled"},
    };
    return strings;
}

void UseTestBuild() { SetFrameworkBuild(ControlPanelBuild(::GetModuleHandleW(nullptr), &TestStrings())); }

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    // The condition is tested before anything is pumped, so one that already holds returns at once
    // and leaves the queue untouched.
    while (!condition()) {
        // The unsigned difference stays right even when the tick counter wraps around to 0.
        if (::GetTickCount() - start > timeoutMs) return false;
        MSG message;
        // A WM_QUIT is taken off the queue like any other message and does not end the wait.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(5);
    }
    return true;
}

namespace {

struct Search {
    const std::function<bool(HWND)>* predicate;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter) {
    Search* search = reinterpret_cast<Search*>(parameter);
    if (::IsWindowVisible(window) && (*search->predicate)(window)) {
        search->found = window;
        // FALSE stops the enumeration, so the first match is the one that is kept.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void PumpFor(DWORD ms) {
    const DWORD start = ::GetTickCount();
    // The limit lies a second beyond the wanted time, so the condition ends the wait and not the
    // limit.
    PumpUntil([&] { return ::GetTickCount() - start >= ms; }, ms + 1000);
}

void Key(WORD key, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &input, sizeof input);
}

// The button acts wherever the cursor is, so call MouseAt first to aim at a window.
void MouseButton(bool down) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &input, sizeof input);
}

void MouseAt(HWND window) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path);
    // Cuts the closing backslash off too: C:\tests\run.exe gives C:\tests.
    return full.substr(0, full.find_last_of(L'\\'));
}

bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    // The order counts: the file must be open before WriteFile runs, and written means something
    // only after it. A short write is a failure.
    return file &&
           ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

HWND FindThreadWindow(DWORD threadId, const std::function<bool(HWND)>& predicate) {
    // The enumeration is over before this call returns, so it may point at the local Search and
    // the caller's predicate.
    Search search = {&predicate, nullptr};
    ::EnumThreadWindows(threadId, &Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The thread gets its own copies of the id and both functions, because the constructor returns
// while it is still polling and the caller's temporaries are gone by then. The action runs on this
// thread and not on the one that owns the window.
WhenShown::WhenShown(DWORD threadId, std::function<bool(HWND)> predicate, std::function<void(HWND)> action)
    : thread_([this, threadId, predicate, action] {
        // 1000 rounds with 10 ms of sleep make up the 10 s. If no window turns up, found_ stays
        // null and the action is skipped.
        for (int i = 0; i < 1000 && found_ == nullptr; ++i) {
            found_ = FindThreadWindow(threadId, predicate);
            if (found_ == nullptr) ::Sleep(10);
        }
        if (found_ != nullptr) {
            ::Sleep(50);  // let it finish its first paint
            action(found_);
        }
    }) {}

// The thread uses found_ through this, so it has to end before the object does. This can block
// until the action returns or the polling gives up.
WhenShown::~WhenShown() { thread_.Join(); }

HWND CreatePlainDialog(void* dialogObject) {
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TEST_PLAIN), nullptr,
                                &DialogProcedure, reinterpret_cast<LPARAM>(dialogObject));
}

HWND CreateOnePageSheet(void* pageObject, int templateId) {
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof(page);
    page.hInstance = ::GetModuleHandleW(nullptr);
    page.pszTemplate = MAKEINTRESOURCEW(templateId);
    page.pfnDlgProc = &PageDialogProcedure;
    page.lParam = reinterpret_cast<LPARAM>(pageObject);
    PROPSHEETHEADERW sheet = {};
    sheet.dwSize = sizeof(sheet);
    // PSH_PROPSHEETPAGE makes ppsp point to page structures instead of page handles. With
    // PSH_MODELESS the call returns at once with the sheet's window, which the cast below relies
    // on.
    sheet.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE;
    sheet.hInstance = ::GetModuleHandleW(nullptr);
    sheet.pszCaption = L"sheet";
    sheet.nPages = 1;
    sheet.ppsp = &page;
    return reinterpret_cast<HWND>(::PropertySheetW(&sheet));
}

bool IsDialogWindow(HWND window) {
    // A longer class name comes back cut to 15 characters and still cannot equal the
    // seven-character name sought.
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    return std::wstring(name) == L"#32770";
}

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    return text;
}

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    // Highest byte first, as PNG wants it: 258 becomes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    // An index and not a pointer, since the inserts may move the buffer. The checksum runs from
    // here over type and data, while the length written before counts the data alone.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBig32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::wstring& path, int width, int height, const uint8_t* bottomUpBgr, int stride) {
    std::vector<uint8_t> raw;
    // Each row takes one filter byte and three bytes per pixel: 2 x 2 pixels need 2 * 7 = 14
    // bytes.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // PNG starts with the top row, which is stored last here: with a height of 3, y = 0 reads
        // row 2. Row starts go by the stride, because rows may be padded beyond 3 * width.
        const uint8_t* row = bottomUpBgr + static_cast<size_t>(height - 1 - y) * stride;
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            // Red lies third in the source pixel and has to come first.
            raw.push_back(row[3 * x + 2]);
            raw.push_back(row[3 * x + 1]);
            raw.push_back(row[3 * x]);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    // packedSize went in as the worst case and came back as the real length; the unused tail must
    // not get into the chunk.
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, static_cast<uint32_t>(width));
    PutBig32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose stands first so the file is closed even after a short write. Its own failure counts
    // as well, since buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace klv::test
