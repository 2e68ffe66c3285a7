#pragma once
// Hidden: the engineering dialog "Motion Parameters" (913). It edits a working
// copy of the connected model's motion parameters; OK applies the copy, saves
// it under the model's registry key, rebuilds the ramps and marks the jog
// ramps stale; Print writes the copy to an ini file; two check boxes switch
// the planners' dumps. The main view runs it modally with the address of its
// current model code (ShowMotionParametersDialog).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Control/motion/MotionParameterFields.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/FileDialog.h"
#include "common/framework/win/OwnerDrawButton.h"

namespace klv {

class MotionRegistry;
struct RampTable;

// What the dialog works on. The defaults are the control panel's own:
// the process-wide parameters and ramps, the machine registry, the system's
// file dialog.
struct HiddenHost {
    MotionParameters* params = nullptr;
    RampTable* ramps = nullptr;
    MotionRegistry* registry = nullptr;  // none: the machine registry
    // The model's display name for the title (the control panel's ModelName);
    // none, or an empty name, leaves the template's caption.
    std::u16string (*modelName)(int32_t modelCode) = nullptr;
    const FileDialogCalls* fileDialog = nullptr;  // none: the system's
};

// The dialog's results.
constexpr INT_PTR kMotionDialogApplied = 1;
constexpr INT_PTR kMotionDialogCancelled = 2;

class Hidden : public Dlg {
public:
    explicit Hidden(int32_t* modelCode);
    Hidden(int32_t* modelCode, const HiddenHost& host);
    ~Hidden() override;

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;

    // Copies the working copy into the parameters and saves them; false when
    // the user cancels the unknown-model warning (nothing changes).
    bool Apply();
    // Asks for a file and writes the working copy's keys into it.
    void PrintParameters();
    // Fills the working copy from the parameters.
    void LoadValues();

    const MotionWorkingCopy& WorkingCopy() const { return copy_; }

private:
    struct Control {
        int id;
        HWND window;
    };

    // The unknown-model warning; true when the user goes on (OK).
    bool ConfirmUnknownModel();
    void ShowValues();
    void ParseEdit(int id, HWND window);
    void ParseCombo(int id, HWND window);
    void ShowEdit(int id, HWND window);
    HWND EditWindow(int id) const;
    HWND ComboWindow(int id) const;
    void ParseAll();
    MotionRegistry& Registry();

    int32_t* modelCode_;
    HiddenHost host_;
    std::unique_ptr<MotionRegistry> machineRegistry_;  // made on first save when the host gives none
    std::vector<Control> edits_;
    std::vector<Control> combos_;
    HWND printToFile_ = nullptr;
    HWND printVectorData_ = nullptr;
    OwnerDrawButton bitmapButton_;  // dialog 913 has no such control: it stays without a window
    MotionWorkingCopy copy_;
};

// Runs dialog 913 from the framework build's resource module, owned by the
// owner window: kMotionDialogApplied after OK, kMotionDialogCancelled after
// Cancel or a cancelled unknown-model warning, -1 when it cannot be shown.
INT_PTR ShowMotionParametersDialog(HWND owner, int32_t* modelCode);

}  // namespace klv
