#pragma once
// The system page: the job cache size, language, units, mechanical tuning,
// lens size, event sounds, Auto Z and the homing options, the buttons that
// start the lens, cutting-table and rotary focus procedures, and the service
// hot keys (autofocus height teach, model change, EEPROM cold start, Z-focus
// read-out, two-point autofocus calibration). It works with whatever subset
// of the controls its template has.
//
// Values the engraver must learn are written into the control panel's state
// and announced with WM_APP+9 to the control panel's window, whose handler
// pushes them. The long procedures run on page threads (PageThreads): each
// disables the page while it runs; what a thread does to the page, the
// machine or the control panel goes through the page window's own messages,
// so that it happens on the user-interface thread, and not at all once the
// sheet's teardown began.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "Control/panel/settings/NamedSetting.h"
#include "Control/panel/sheet/win/FamilyPage.h"
#include "Control/panel/sheet/win/SheetContext.h"
#include "Control/panel/system/SystemRules.h"
#include "common/framework/win/FileDialog.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

// The page window's own messages, sent by its threads and dialogs.
enum SystemPageMessage : UINT {
    kMsgPageSignal = WM_APP + 40,      // wParam: a command event index
    kMsgPagePush = WM_APP + 41,        // wParam: a WM_APP+9 code; lParam: the new model code for code 0
    kMsgPageJogTrack = WM_APP + 42,    // wParam: jog axis, lParam: drawn pressed; result: a jog began
    kMsgPageJogRelease = WM_APP + 43,  // a focus dialog ends: every jog its buttons hold ends
    kMsgPageEnable = WM_APP + 44,      // a service action ended: the page enabled, busy cleared
    kMsgPageGotoXY = WM_APP + 45,      // wParam: X, lParam: Y in mils; the head moves there
};

// Command events the page's procedures signal.
inline constexpr int kCmdLensCal = 32, kCmdAfCal = 33, kCmdRotaryOffset = 35, kCmdLimitZAxis = 41,
                     kCmdFreezeAxis = 42, kCmdAfZ1 = 43, kCmdAfZ2 = 44;

class SystemPage : public FamilyPage {
public:
    SystemPage(FamilyPageKind kind, int templateId, const SheetContext& context);
    ~SystemPage() override;

    // Slot 20..23 of the page.
    virtual void UpdateUnits();
    virtual void Apply();
    virtual void ApplyLens();
    virtual void UpdateControls();

    bool Busy() const { return busy_.load(); }
    // The autofocus height teach on a page thread, as the engraver may ask
    // for it; false when a service action runs or it cannot start.
    bool TeachAutofocusHeight();
    // Test seam: the file dialog's system calls.
    void UseFileDialogCalls(const FileDialogCalls* calls) { fileCalls_ = calls; }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnCtlColorEdit(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // What the families' pages build on.
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    bool Checked(int id) const;
    void Check(int id, bool on);
    LRESULT SendPanel(UINT message, WPARAM wParam);
    const SheetContext& Context() const { return context_; }
    bool Initialised() const { return initialised_; }
    bool Ready() const { return context_.state != nullptr && context_.state->ready.load(); }
    // The two-point autofocus calibration on a page thread, between FREEZAXIS
    // and LIMITZAXIS; false when a service action runs or it cannot start.
    bool StartTwoPointCalibration();

private:
    struct ServiceRun;
    static DWORD WINAPI ServiceThread(void* run);

    void FillCaptions();
    void RefreshSoundRow(int row);
    void BrowseSound(int row);
    void ShowQueueSize(uint32_t size);
    uint32_t ReadQueueSizeEdit() const;
    void ShowTuning();
    void Spin(int spinnerId, bool up);
    void EnableTuning(bool on);
    void CheckCurrentLens();
    void CaptionLensRadios();
    void OnLanguageChange();
    void OnGoHomeBox(bool askFirst);
    void OnAlwaysHomeBox();
    void LensFocus();
    void RegisterHotKeys();
    void UnregisterHotKeys();
    INT_PTR OnHotKey(int virtualKey);
    // Starts a service action on a page thread (the page disabled, busy set);
    // false (nothing started, the page as it was) when it could not start.
    bool StartService(int action, uint32_t titleId, uint32_t promptId, int saveEvent);
    // A service key whose action needs the service access code, while none is set.
    bool RefuseWithoutCode();
    void TwoPointCalibration(bool second);

    SheetContext context_;
    bool initialised_ = false;
    std::atomic<bool> busy_{false};
    bool hotKeys_ = false;
    NamedSetting autoZ_;
    NamedSetting disableGoHome_;
    NamedSetting disableZHoming_;
    NamedSetting alwaysHomeXy_;
    OwnerDrawButton buttons_[5];  // Close is the page base's; lens focus, alignment, cutting, rotary
    const FileDialogCalls* fileCalls_ = nullptr;
};

}  // namespace klv
