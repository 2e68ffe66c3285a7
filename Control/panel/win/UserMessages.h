#pragma once
// The boxes the control panel shows the user, in one place so that tests
// can read what would have been shown.
#include <windows.h>

#include <functional>
#include <string>

namespace klv {

class UserMessages {
public:
    // An error box on a thread of its own; the caller goes on at once. None
    // while another of the control panel's error boxes is shown.
    virtual void ShowError(const std::wstring& text, const std::wstring& caption) = 0;
    // A modal information box.
    virtual void ShowInformation(const std::wstring& text, const std::wstring& caption) = 0;
    // A modal error box (the start-up's).
    virtual void ShowErrorNow(const std::wstring& text, const std::wstring& caption) = 0;
    // A warning box on a thread of its own; the caller goes on at once.
    virtual void ShowWarning(const std::wstring& text, const std::wstring& caption) = 0;
    // A yes/no question on a thread of its own; the caller goes on at once.
    // `onYes` runs on that thread when the answer is yes, so it may only do
    // what any thread may (signal an event, post a message).
    virtual void AskYesNo(const std::wstring& text, const std::wstring& caption,
                          std::function<void()> onYes) = 0;
    // True while an error box of ShowError is shown; any thread may ask.
    virtual bool ErrorBoxShown() const = 0;

protected:
    ~UserMessages() = default;
};

// The skinned message boxes, owned by the given window.
class SkinnedUserMessages final : public UserMessages {
public:
    void SetOwner(HWND owner) { owner_ = owner; }
    void ShowError(const std::wstring& text, const std::wstring& caption) override;
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override;
    void ShowErrorNow(const std::wstring& text, const std::wstring& caption) override;
    void ShowWarning(const std::wstring& text, const std::wstring& caption) override;
    void AskYesNo(const std::wstring& text, const std::wstring& caption,
                  std::function<void()> onYes) override;
    bool ErrorBoxShown() const override;

private:
    HWND owner_ = nullptr;
    // Set by the error box's thread while the box is shown.
    mutable int errorBoxBusy_ = 0;
};

}  // namespace klv
