#pragma once
// The settings library's rubber-stamp profile dialog: chooses the block's
// taper profile from the built-in ones and the user's own (kept in the
// library's taper file), edits the user's own and the page's mirror and
// invert flags. Editing needs the driver as the caller (DriverMode 1); from
// the control panel it only shows. The block changes only on Apply.
#include <windows.h>

#include <functional>
#include <string>

#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/Dlg.h"
#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/StretchButton.h"
#include "common/settings/PrinterSettings.h"
#include "common/taper/TaperList.h"
#include "settingsui/core/MaterialApply.h"

namespace klv::zrvgui {

// Where the library's taper file is and as whom it is written.
struct TaperFilePlace {
    std::wstring path;  // empty: no file (nothing read, nothing written)
    // Runs the write as the file's user; false, with nothing written, when it cannot.
    std::function<bool(const std::function<bool()>& write)> asUser;
};

// The common application data folder, "\KLV" and the model's product-line
// word, then "\KLVTAPER.INI"; written as the user of the running control
// panel. No path when the folder is not registered.
TaperFilePlace LibraryTaperFilePlace(uint32_t machineId);

constexpr INT_PTR kRubberStampApplied = 1;
constexpr INT_PTR kRubberStampUnchanged = 2;

class RubberStampDialog : public Dlg {
public:
    explicit RubberStampDialog(PrinterSettings* settings);
    RubberStampDialog(PrinterSettings* settings, TaperFilePlace place);

    // Modal: 1 when Apply was pressed at least once, else 2.
    INT_PTR Show(HWND parent);

    // Taper `index` into the block: 0..4 the built-in profiles, 5 and up the
    // file's profile "Name" + (index - 5), with the width 1 + its counts. 0,
    // with the block unchanged, when there is none.
    int LoadTaperProfile(int index, ShoulderSettings* block) const;
    const std::wstring& GetTaperIniPath() const { return place_.path; }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnClose(WPARAM wParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnTimer(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnVScroll(WPARAM wParam, LPARAM lParam) override;

private:
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    bool Editable() const;
    bool CustomSelected() const;
    int Selected() const;
    void FillProfileList();
    void FillListBox(int select);
    void ShowName();
    void RefreshColumn(int column);
    void RefreshAll();
    void SetControlStates();
    void ShowPagePicture();
    void HoldListRedraw();
    void ReplaceSelectedEntry();
    void TakeSelected();
    void EnableApply();
    void OnNew();
    void OnDelete();
    void OnRename();
    void OnApply();
    void OnStepSwitch(int step);
    void TakePercent(int column);
    void OnCount(int step);

    PrinterSettings* settings_;
    TaperFilePlace place_;
    ShoulderSettings work_{};
    TaperList list_{TaperNumberForm::Unsigned};
    bool applied_ = false;
    bool settingName_ = false;  // the dialog itself fills the name edit
    StretchButton header_;
    OwnerDrawButton new_, delete_, rename_, apply_, close_;
    DialogFrame frame_;
};

// The library's taper profiles as the materials page applies them.
class LibraryTaperProfiles final : public TaperProfiles {
public:
    explicit LibraryTaperProfiles(uint32_t machineId) : path_(LibraryTaperFilePlace(machineId).path) {}
    bool LoadTaperProfile(int32_t index, ShoulderSettings& target) const override;

private:
    std::wstring path_;
};

}  // namespace klv::zrvgui
