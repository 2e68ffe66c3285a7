#pragma once
// Estimate View: "Start" runs the job time estimate of the selected job (the
// control panel's WM_APP+15), "Cancel" stops it with the pause key; a bar
// shows the estimate's progress and a field the estimated time. Leaving the
// view during an estimate stops it and gives back a queue that was paused
// when the view became current.
#include <windows.h>

#include <cstdint>

#include "Control/panel/view/win/ViewMode.h"
#include "Control/panel/view/win/ViewModeHost.h"
#include "common/framework/win/ControlAnchor.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class ViewModeEstimate : public ViewMode {
public:
    explicit ViewModeEstimate(ViewModeHost& host);

    void Anchor(HWND page, const RECT& sheetRect) override;
    void Layout(HWND sheet, const RECT& rect) override;
    void Refresh() override;
    void Activate() override;
    void Deactivate() override;
    INT_PTR OnCommand(WPARAM command, HWND control) override;
    HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;

    // The control panel, while an estimate runs: its progress in per mille.
    void SetEstimate(int32_t perMille);
    int32_t Progress() const { return progress_; }

private:
    void ShowTime();
    void SetStartCaption(bool cancel);
    void DrawBar(const DRAWITEMSTRUCT* item) const;
    int32_t QueueMode() const;

    ViewModeHost& host_;
    HWND caption_ = nullptr, time_ = nullptr, bar_ = nullptr;
    OwnerDrawButton start_;
    ControlAnchor anchors_[4];
    int32_t progress_ = 0;  // per mille
    bool wasPaused_ = false;
};

}  // namespace klv
