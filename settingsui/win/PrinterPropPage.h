#pragma once
// The frame of the settings library's pages: the header naming the lasers'
// watts, the model and a version; OK, Cancel, Load and Save; the dark band
// across the top; loading and saving engraver settings files.
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/framework/win/OwnerDrawButton.h"
#include "common/framework/win/PropPage.h"
#include "common/framework/win/StretchButton.h"
#include "common/settings/PrinterSettings.h"
#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

class PrinterPropPage : public PropPage {
public:
    PrinterPropPage(PrinterSettings* block, int templateId);

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCtlColorDlg(HDC dc, HWND window) override;
    INT_PTR OnCtlColorBtn(HDC dc, HWND window) override;
    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnPaint() override;

protected:
    void CreateButtons();
    // "75W Laser Settings for Model 38   Database Version 1.2"
    void DrawHeader(int32_t modelCode, int32_t laserSelection, bool databaseVersion,
                    MaterialsSource* materials);
    // The file dialogs; the file read into or written from the given block.
    // Loading answers false when no file was read (the dialog cancelled, the
    // file unreadable, or another model's file declined).
    bool LoadSettingsFile(PrinterSettings& target);
    bool SaveSettingsFile(const PrinterSettings& source);

    HWND sheet_ = nullptr;
    HINSTANCE module_ = nullptr;
    PrinterSettings* block_;
    StretchButton header_;
    OwnerDrawButton ok_;
    OwnerDrawButton cancel_;
    OwnerDrawButton load_;
    OwnerDrawButton save_;

private:
    std::wstring libraryVersion_;
    std::wstring databaseVersion_;
};

}  // namespace klv::zrvgui
