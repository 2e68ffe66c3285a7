#pragma once
// ViewPage: the control panel sheet's first page ("Viewer") and the
// operator's main screen: the queue's selected job (job list, number "n of
// m", creation date, run time, page strip), its preview, the head position
// read-outs of the current view mode and the machine buttons (start, pause or
// resume, home X/Y, home Z, six jog buttons). It owns no machine logic: every
// machine action goes to the control panel's window as an application
// message or to the machine thread as a command event. The jog buttons press
// the control panel's jog control from their own drawing (pressed or not).
//
// The family pages (BrxViewPage for families 1 and 3, TbrViewPage for
// family 2 with the engraver's power button, GxaViewPage for family 5) are
// made by MakeViewPage with the same references.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "Control/panel/preview/win/PreviewControl.h"
#include "Control/panel/view/JogControl.h"
#include "Control/panel/view/JogGate.h"
#include "Control/panel/view/win/ModePreview.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/panel/view/win/ViewModeEstimate.h"
#include "Control/panel/view/win/ViewModeFocus.h"
#include "Control/panel/view/win/ViewModeHost.h"
#include "Control/panel/view/win/ViewModeNormal.h"
#include "Control/panel/view/win/ViewModeRelocate.h"
#include "common/framework/win/ControlAnchor.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/PropPage.h"

namespace klv {

class JobQueue;
struct SettingsLaunch;
struct FileDialogCalls;

// What the page factory hands every view page.
struct ViewPageRefs {
    JogControl* jog = nullptr;
    ViewMachine* machine = nullptr;
    JobQueue* queue = nullptr;
    HFONT sheetFont = nullptr;               // the sheet's Arial, the header's caption font
    PJP* const* displayProcessor = nullptr;  // the running job's display reader, for the preview
};

// The view modes in the order of the view-mode list.
enum ViewModeIndex : int { kViewBasic = 0, kViewFocus, kViewEstimate, kViewRelocate, kViewModes };

class ViewPage : public KlvPropPage, public JogGate {
public:
    explicit ViewPage(const ViewPageRefs& refs);
    ~ViewPage() override;

    // Slots of the page, after the twenty of Dlg.
    virtual void Layout();
    virtual void UpdatePauseButton();
    virtual void UpdateControls();

    // What the sheet and the control panel call.
    void RefreshMachineStatus();
    void RefreshJob();
    void FillJobList();
    void UpdateRunTime();
    // The mode to make current (none: the current one stays); then every
    // part of the page is refreshed.
    void SetViewMode(ViewMode* mode);
    ViewMode* CurrentMode() const { return current_; }
    // The mode at a view-mode list index; none outside the list.
    ViewMode* Mode(int index);
    ViewModeEstimate& EstimateView() { return estimate_; }
    // The preview as the view modes use it.
    ModePreview& ModesPreview() { return modePreview_; }
    void SetupTabButton();

    // JogGate: the arrow keys jog while this page is the sheet's current page
    // and nothing of it holds the keyboard.
    bool ArrowKeysJog() const override;
    bool JogButtonEnabled(JogAxis axis) const override;
    bool KeyJogAllowed() const { return keyJogAllowed_ != 0; }

    // The printer settings library for the selected job (Settings): builds
    // the block, runs the library on the calling thread (a worker of the
    // page's) and frees the block; the library's answer, or one of these.
    static constexpr int kLaunchUnderWay = -1;       // an earlier launch still runs: nothing done
    static constexpr int kLaunchNothingToEdit = -2;  // the queue is empty
    static int LaunchPrinterSettings(const std::shared_ptr<SettingsLaunch>& launch);

    // The stored-jobs dialog's open and save dialogs (tests fit their own).
    void UseStoredJobsFileDialogs(const FileDialogCalls* calls) { storedJobsFileDialogs_ = calls; }

    HWND SheetWindow() const { return sheet_; }
    // The job preview (control 1011): the sheet draws the running job's
    // progress with it, the view modes draw over it.
    PreviewControl& Preview() { return preview_; }
    HWND Control(int id) const { return ::GetDlgItem(GetHandle(), id); }

    INT_PTR OnActivate(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorEdit(HDC dc, HWND window) override;
    INT_PTR OnCtlColorListBox(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMeasureItem(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    const ViewMachineFacts& Facts() const { return facts_; }
    ViewMachine& Machine() const { return *refs_.machine; }
    // Enables or disables a button; a disabled one loses its hover look.
    void EnableButton(OwnerDrawButton& button, bool enable);

private:
    // What the Focus, Estimate and Relocate views reach of the page.
    class ModeHost final : public ViewModeHost {
    public:
        explicit ModeHost(ViewPage& page) : page_(page) {}
        ViewMachine& Machine() override { return *page_.refs_.machine; }
        JobQueue* Queue() override { return page_.refs_.queue; }
        PreviewSurface& Preview() override { return page_.modePreview_; }
        void SetKeyJogAllowed(bool allowed) override { page_.SetKeyJogAllowed(allowed); }
        HWND SettingsButton() override { return page_.settings_.GetHandle(); }

    private:
        ViewPage& page_;
    };

    struct JogButton {
        int id;
        JogAxis axis;
        const wchar_t* caption;
        uint32_t tooltip;
    };

    void AttachButton(OwnerDrawButton& button, int id, const wchar_t* caption, uint32_t tooltip);
    void RefreshAll();
    void UpdateTitle();
    void UpdateJobNumber();
    void UpdateCreationDate();
    void UpdatePageStrip();
    // The layout rules of the page's parts (slot 20 runs them).
    void FillWorkArea();
    void NudgeMachineButtons();
    void LayoutJobRow();
    void LayoutPreviewArea(bool stripShown);
    void ReselectMode();
    void SelectJobFromList();
    void ReadTypedJobNumber();
    void StepPage(int how);
    void OpenMotionParameters();
    void OnSettingsButton();
    void OnSettingsLaunchEnded();
    void ApplyCommittedSettings();
    void OnOpenButton();
    void OnStoredJobsEnded(INT_PTR result);
    void DrawJobItem(const DRAWITEMSTRUCT* item);
    void DrawPreview(const DRAWITEMSTRUCT* item);
    void SetKeyJogAllowed(bool allowed);
    void SignalLcdMenu();
    int32_t QueueMode() const;

    ViewPageRefs refs_;
    PreviewControl preview_;
    ViewMachineFacts facts_;
    HWND sheet_ = nullptr;
    volatile LONG keyJogAllowed_ = 1;
    HFONT underlinedFont_ = nullptr;
    OwnerDrawButton start_, pause_, homeXY_, homeZ_;
    OwnerDrawButton jogButtons_[kJogAxes];
    OwnerDrawButton jobFirst_, jobLast_, open_, settings_, close_;
    OwnerDrawButton pageButtons_[4];
    int shownPage_ = -1;
    bool shownResume_ = false;
    ModePreview modePreview_;
    ModeHost modeHost_{*this};
    ViewModeNormal basic_;
    ViewModeFocus focus_;
    ViewModeEstimate estimate_;
    ViewModeRelocate relocate_;
    ViewMode* current_ = nullptr;
    static constexpr int kAnchors = 16;
    ControlAnchor anchors_[kAnchors];
    int anchorCount_ = 0;
    int32_t modelCodeForDialog_ = 0;                  // the Motion Parameters dialog reads it while it runs
    std::shared_ptr<SettingsLaunch> settingsLaunch_;  // shared with the printer settings thread
    const FileDialogCalls* storedJobsFileDialogs_ = nullptr;
};

// Family 2: the engraver's power button 1020.
class TbrViewPage : public ViewPage {
public:
    explicit TbrViewPage(const ViewPageRefs& refs) : ViewPage(refs) {}
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    void Layout() override;
    void UpdatePauseButton() override;
    void UpdateControls() override;

private:
    void UpdatePowerButton();
    OwnerDrawButton power_;
    ControlAnchor powerAnchor_;
    bool shownConnected_ = false;
    bool powerShown_ = false;
};

// Families 1 and 3.
class BrxViewPage : public ViewPage {
public:
    using ViewPage::ViewPage;
};

// Family 5: as family 2.
class GxaViewPage : public TbrViewPage {
public:
    using TbrViewPage::TbrViewPage;
};

// The view page class of a model family; none when it cannot be made.
std::unique_ptr<ViewPage> MakeViewPage(int32_t family, const ViewPageRefs& refs);

}  // namespace klv
