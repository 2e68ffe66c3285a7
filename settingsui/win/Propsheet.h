#pragma once
// The settings library's modeless property sheet: the materials page (and,
// outside wizard-only mode, the Manual Control page), its own tab buttons,
// and the commit of the private block back to the caller.
#include <windows.h>

#include <cstdint>

#include "common/settings/PrinterSettings.h"
#include "settingsui/core/MaterialsSource.h"
#include "settingsui/win/AdvancedPage.h"
#include "settingsui/win/MaterialsPage.h"

namespace klv::zrvgui {

inline constexpr wchar_t kSheetTitle[] = L"KLVGUI PROPSHEET";  // the control panel finds the open sheet by it

class Propsheet {
public:
    Propsheet(HINSTANCE module, int32_t modelCode, MaterialsSource& materials);
    ~Propsheet();
    Propsheet(const Propsheet&) = delete;
    Propsheet& operator=(const Propsheet&) = delete;

    bool Create(HWND parent, PrinterSettings* caller);
    HWND Window() const { return sheet_; }
    bool Committed() const { return committed_ != 0; }
    void CommitData();

private:
    static int CALLBACK SheetCallback(HWND sheet, UINT message, LPARAM parameter);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    void PlaceTabButtons();
    void PlaceWindow();
    void SelectPage(int index, PropPage& page, DRAWITEMSTRUCT* item);
    // Gives the window's class the dark background until the sheet goes.
    void DarkenClass(HWND window);
    void RestoreClasses();

    // The classes' backgrounds as they were: the classes are the process's
    // (the control panel's own dialogs and buttons use them too), and the
    // dark brush is deleted when the sheet's call ends.
    struct ClassBackground {
        HWND window;
        LONG_PTR previous;
    };
    static constexpr int kDarkenedClasses = 3;  // the sheet's, its tab control's and the tab buttons'
    ClassBackground darkened_[kDarkenedClasses] = {};
    int darkenedCount_ = 0;

    HWND sheet_ = nullptr;
    HWND parent_ = nullptr;
    HINSTANCE module_;
    int32_t materialsOnly_;
    int32_t committed_ = 0;
    HFONT font_ = nullptr;
    PrinterSettings* caller_ = nullptr;
    PrinterSettings block_;
    MaterialsPage materialsPage_;
    AdvancedPage advancedPage_;
};

}  // namespace klv::zrvgui
