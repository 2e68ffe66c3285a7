#pragma once
// Shared by the framework's windowed tests: the framework build over the test
// program's own resources, messages pumped until a condition holds, and a
// helper thread that acts on a modal window once it shows.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/base/Thread.h"
#include "common/framework/tests/FakeStrings.h"
#include "common/framework/win/FrameworkBuild.h"

namespace klv::test {

// Texts the tests load: the control panel's button captions and a title.
const FakeStrings& TestStrings();

// The control panel's build over the test program's module and TestStrings.
void UseTestBuild();

// Pumps the calling thread's messages until the condition holds or the time
// runs out; whether it held.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
// Pumps the calling thread's messages for `ms`.
void PumpFor(DWORD ms);

// Real input through the system's input queue: a key, the left mouse button,
// and the cursor onto the middle of a window.
void Key(WORD key, bool down);
void MouseButton(bool down);
void MouseAt(HWND window);

// The folder of the test program.
std::wstring ProgramFolder();
// Writes the bytes as the whole file (created or replaced).
bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);

// The first visible top-level window of the thread for which the predicate
// holds, or none.
HWND FindThreadWindow(DWORD threadId, const std::function<bool(HWND)>& predicate);

// Runs the action on a thread of its own once a visible window of the given
// thread passes the predicate (waiting at most 10 s); join before leaving.
class WhenShown {
public:
    WhenShown(DWORD threadId, std::function<bool(HWND)> predicate, std::function<void(HWND)> action);
    ~WhenShown();
    bool Found() const { return found_ != nullptr; }

private:
    HWND found_ = nullptr;  // before the thread, which writes it as soon as it starts
    Thread thread_;
};

// The plain test dialog (IDD_TEST_PLAIN) bound to the object, modeless.
HWND CreatePlainDialog(void* dialogObject);
// A modeless property sheet with one page of the template bound to the
// object through PageDialogProcedure; the sheet window.
HWND CreateOnePageSheet(void* pageObject, int templateId);

// A dialog window of the skinned kind: class "#32770".
bool IsDialogWindow(HWND window);
std::wstring WindowText(HWND window);

// Writes 24-bit rows (bottom-up BGR, as a .bmp file holds them) as an RGB PNG.
bool WritePng(const std::wstring& path, int width, int height, const uint8_t* bottomUpBgr, int stride);

}  // namespace klv::test
