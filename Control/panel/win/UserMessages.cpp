/*
 * Shows message boxes on the caller's thread or on one of their own. Warnings and questions go
 * through ShowBoxAsync, which hands a heap copy of the request to BoxThread. ShowError uses the
 * shared error box function instead and passes it errorBoxBusy_, which ErrorBoxShown reads.
 */
#include "Control/panel/win/UserMessages.h"

#include <process.h>

#include <atomic>
#include <memory>
#include <new>

#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/MessageBox.h"

namespace klv {
namespace {

// A box shown on a short thread of its own, so that the event loop of the
// thread that asked keeps running; the thread owns its copy of the texts.
struct BoxRequest {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
    std::function<void()> onYes;
};

unsigned __stdcall BoxThread(void* parameter) {
    // Takes over the request, which is freed when this function returns, after onYes has run.
    std::unique_ptr<BoxRequest> request(static_cast<BoxRequest*>(parameter));
    const int answer =
        ShowMessageBox(request->owner, request->text.c_str(), request->caption.c_str(), request->type);
    if (answer == IDYES && request->onYes) request->onYes();
    return 0;
}

void ShowBoxAsync(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type,
                  std::function<void()> onYes) {
    // Made with empty texts and without throwing; the copies that can throw follow inside the try
    // block.
    std::unique_ptr<BoxRequest> request(new (std::nothrow) BoxRequest{owner, {}, {}, type, {}});
    if (!request) return;
    try {
        request->text = text;
        request->caption = caption;
        request->onYes = std::move(onYes);
    } catch (const std::bad_alloc&) {
        return;  // nothing is shown, as when the request itself could not be made
    }
    // Closing the thread's handle at the end of the scope does not stop the thread.
    const UniqueHandle thread(
        reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &BoxThread, request.get(), 0, nullptr)));
    // Ownership passes only to a thread that started; otherwise the request is freed here and no
    // box appears.
    if (thread) request.release();
}

}  // namespace

void SkinnedUserMessages::ShowError(const std::wstring& text, const std::wstring& caption) {
    ShowErrorBoxAsync(owner_, text.c_str(), caption.c_str(), &errorBoxBusy_);
}

// The error box's thread writes this plain int, so it is read atomically.
bool SkinnedUserMessages::ErrorBoxShown() const { return std::atomic_ref<int>(errorBoxBusy_).load() != 0; }

void SkinnedUserMessages::ShowInformation(const std::wstring& text, const std::wstring& caption) {
    ShowMessageBox(owner_, text.c_str(), caption.c_str(), MB_ICONINFORMATION);
}

void SkinnedUserMessages::ShowErrorNow(const std::wstring& text, const std::wstring& caption) {
    ShowMessageBox(owner_, text.c_str(), caption.c_str(), MB_ICONERROR);
}

void SkinnedUserMessages::ShowWarning(const std::wstring& text, const std::wstring& caption) {
    // With no Yes button and an empty callback, the answer has no effect.
    ShowBoxAsync(owner_, text, caption, MB_ICONWARNING, {});
}

void SkinnedUserMessages::AskYesNo(const std::wstring& text, const std::wstring& caption,
                                   std::function<void()> onYes) {
    ShowBoxAsync(owner_, text, caption, MB_YESNO | MB_ICONQUESTION, std::move(onYes));
}

}  // namespace klv
