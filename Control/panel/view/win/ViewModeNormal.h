#pragma once
// Basic View: the head position read-outs X, Y, Z and R with their labels.
// Not connected hides the labels and empties the values; a value is written
// only when it changed and its text differs from what the control shows.
#include <windows.h>

#include <cstdint>

#include "Control/panel/view/BasicReadouts.h"
#include "Control/panel/view/win/ViewMode.h"
#include "common/framework/win/ControlAnchor.h"

namespace klv {

class ViewModeNormal : public ViewMode {
public:
    // The machine state decides when a move watched by timer 9 has ended.
    explicit ViewModeNormal(const int32_t* machineState, int index = 0);

    void Anchor(HWND page, const RECT& sheetRect) override;
    void Layout(HWND sheet, const RECT& rect) override;
    void Update(const ViewHeadPosition& head, bool connected) override;
    void Activate() override;
    void Deactivate() override;
    HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;
    INT_PTR OnTimer(UINT_PTR id) override;

    // How many values were written to their controls since the page began.
    int ValuesWritten() const { return valuesWritten_; }

protected:
    static constexpr int kControls = 8;  // four labels, then four values
    HWND controls_[kControls] = {};

private:
    void WriteValue(HWND control, int32_t mils);

    const int32_t* machineState_;
    BasicReadouts readouts_;
    ViewHeadPosition lastSeen_;
    ViewHeadPosition current_;  // as the last update gave it
    ControlAnchor anchors_[kControls];
    int valuesWritten_ = 0;
};

}  // namespace klv
