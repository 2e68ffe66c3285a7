#pragma once
// The alignment dialog: the engraving field with its rulers and nine
// targets; the head is sent to a target, the red-dot pointer switched, and
// the laser fired for a timed burst with a countdown that Exit (then reading
// Cancel) or Activate cancels. It reaches the engraver only through its
// AlignmentMachine and runs modally on a thread of its own.
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>

#include "Control/panel/align/AlignmentModel.h"
#include "Control/panel/align/win/AlignmentMachine.h"
#include "Control/panel/align/win/AlignmentStore.h"
#include "common/base/Thread.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"

namespace klv {

class AlignmentDialog : public Dlg {
public:
    // Timers: the buttons come back, Activate comes back, the countdown.
    static constexpr UINT_PTR kTimerButtonsBack = 97;
    static constexpr UINT_PTR kTimerActivateBack = 98;
    static constexpr UINT_PTR kTimerCountdown = 99;

    AlignmentDialog(AlignmentMachine& machine, const AlignmentSetup& setup);
    ~AlignmentDialog() override;

    // Runs the dialog (template 914) modally over the owner; its result.
    INT_PTR Run(HWND owner);
    // The same dialog modeless on the calling thread (tests, pictures): the
    // caller pumps its messages and reads ClosedWith.
    HWND Create(HWND owner);
    // The result it closed with; kStillOpen while it is open.
    static constexpr INT_PTR kStillOpen = -1;
    INT_PTR ClosedWith() const { return closedWith_; }

    const align::AlignmentValues& Values() const { return values_; }
    bool Firing() const { return firing_; }
    bool PointerOn() const { return pointerOn_; }
    const std::wstring& ActivateCaption() const { return activate_.Caption(); }
    const std::wstring& ExitCaption() const { return exit_.Caption(); }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    void Enable(int id, bool on) const;
    void EnableMoves(bool on) const;
    void EnableTwinbeamByModule() const;
    void Caption(OwnerDrawButton& button, uint32_t textId);
    void CaptionText(OwnerDrawButton& button, const wchar_t* text);
    void ShowTarget(size_t i);
    void ShowValues();
    void ReadValue(int editId);
    void Spin(int spinnerId, int direction);

    void ExitOrCancel();
    void OpenDeflectionDialog();
    void MoveToTarget(size_t i);
    void MoveTo(uint32_t x, uint32_t y);
    void ResetDefaults();
    void Fire();
    void TogglePointer();
    void CountdownTick();
    void FitToWorkArea();
    void PlaceTargets();
    void DrawField(const DRAWITEMSTRUCT* item);
    void CloseDeflectionDialog();

    AlignmentMachine& machine_;
    AlignmentSetup setup_;
    StretchButton header_;
    OwnerDrawButton defaults_, activate_, pointer_, twinbeam_, exit_;
    OwnerDrawButton moves_[align::kTargetCount];
    DialogFrame frame_;
    align::AlignmentValues values_;
    std::optional<align::FireCountdown> countdown_;
    bool firing_ = false;
    bool changed_ = false;
    bool initialised_ = false;
    bool pointerOn_ = false;
    INT_PTR closedWith_ = kStillOpen;
    // The deflection dialog's thread while it runs (0: none); the dialog
    // closes it before waiting for it.
    std::atomic<DWORD> deflectionThread_{0};
    Thread deflection_;
};

}  // namespace klv
