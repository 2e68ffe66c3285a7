/*
 * Wraps messages to a combo box and caches its part windows; the window getters go through
 * LoadInfo, which queries once and retries after a failure.
 */
#include "common/framework/win/ComboBox.h"

#include <new>

namespace klv {

#ifndef _WIN64
static_assert(sizeof(COMBOBOXINFO) == 52, "the combo box information of the 32-bit build");
#endif

bool ComboBox::LoadInfo() {
    if (info_) return true;
    info_.reset(new (std::nothrow) COMBOBOXINFO{});
    if (!info_) return false;
    // GetComboBoxInfo fails unless the size is filled in beforehand.
    info_->cbSize = sizeof(COMBOBOXINFO);
    if (!::GetComboBoxInfo(combo_, info_.get())) info_.reset();
    return info_ != nullptr;
}

HWND ComboBox::GetListWindow() { return LoadInfo() ? info_->hwndList : nullptr; }
HWND ComboBox::GetTextWindow() { return LoadInfo() ? info_->hwndItem : nullptr; }

int ComboBox::AddString(const wchar_t* text) const {
    return static_cast<int>(::SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int ComboBox::FindExact(const wchar_t* text) const {
    // A start index of -1 searches the whole list from its first item.
    return static_cast<int>(
        ::SendMessageW(combo_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

}  // namespace klv
