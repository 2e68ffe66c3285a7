/*
 * Adds and removes a notification area icon. The owner window is stored only once the shell
 * accepts the icon, so it also records whether there is an entry to delete.
 */
#include "Control/panel/win/TrayIcon.h"

#include <shellapi.h>

#include "Control/panel/AppMessages.h"

namespace klv {
namespace {

constexpr UINT kTrayIconId = 1;
constexpr WORD kTrayProgramIcon = 2;
constexpr int kTrayIconPixels = 16;
constexpr UINT kTrayIconVersion = 3;  // NOTIFYICON_VERSION: the shell's behaviour since Windows 2000
constexpr size_t kTrayTipChars = 128;

}  // namespace

bool TrayIcon::Add(HWND owner, HINSTANCE instance, const wchar_t* tip) {
    // A repeated call first drops the earlier entry and its icon handle, which would otherwise
    // leak.
    Remove();
    // Loaded without LR_SHARED, so this object must destroy the handle.
    icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kTrayProgramIcon), IMAGE_ICON,
                                          kTrayIconPixels, kTrayIconPixels, LR_DEFAULTCOLOR));
    NOTIFYICONDATAW data{};
    // The size XP knows: the newer fields are not used.
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = owner;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kMsgTrayNotify;
    data.hIcon = icon_;
    // Copies at most 127 characters and a terminator; a longer tip is cut.
    lstrcpynW(data.szTip, tip, static_cast<int>(kTrayTipChars));
    data.uVersion = kTrayIconVersion;
    if (!Shell_NotifyIconW(NIM_ADD, &data)) {
        if (icon_ != nullptr) DestroyIcon(icon_);
        icon_ = nullptr;
        return false;
    }
    owner_ = owner;
    return true;
}

void TrayIcon::Remove() {
    if (owner_ != nullptr) {
        NOTIFYICONDATAW data{};
        data.cbSize = NOTIFYICONDATAW_V2_SIZE;
        // The shell identifies an entry by window and id, so both match those of NIM_ADD.
        data.hWnd = owner_;
        data.uID = kTrayIconId;
        Shell_NotifyIconW(NIM_DELETE, &data);
        owner_ = nullptr;
    }
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = nullptr;
}

}  // namespace klv
