#pragma once
// ComboBox: a combo box window with its combo box information, fetched on
// first need and kept.
//
// Contract on the part windows: GetListWindow answers the drop-down list
// window; GetTextWindow answers the text part (the edit or static item
// window) for callers that want that one.
#include <windows.h>

#include <memory>

namespace klv {

class ComboBox {
public:
    void Attach(HWND combo) {
        combo_ = combo;
        info_.reset();
    }
    HWND AttachDlgItem(HWND dialog, int id) {
        Attach(::GetDlgItem(dialog, id));
        return combo_;
    }
    HWND GetHandle() const { return combo_; }

    // Fetches the information when none is held; false (and nothing held)
    // when the window is not a combo box.
    bool LoadInfo();
    HWND GetListWindow();
    HWND GetTextWindow();

    // CB_ADDSTRING: the new item's index, or CB_ERR / CB_ERRSPACE.
    int AddString(const wchar_t* text) const;
    // The index of the item whose text equals the text (case-insensitive, as
    // the combo box compares), or CB_ERR.
    int FindExact(const wchar_t* text) const;

    bool HoldsInfo() const { return info_ != nullptr; }

private:
    HWND combo_ = nullptr;
    std::unique_ptr<COMBOBOXINFO> info_;
};

}  // namespace klv
