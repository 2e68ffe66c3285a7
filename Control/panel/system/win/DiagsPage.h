#pragma once
// The diagnostics page: what the control panel knows of the attached
// engraver and of the computer (firmware and FPGA versions, serial number,
// keypad and homing sensor, alarms, fixtures, USB speed, processor clock and
// installed memory). It sends nothing to the engraver and changes a window
// only where its text, enabling or visibility differs, so that a refresh on
// every status poll costs nothing while nothing changes. Only the
// user-interface thread enters it.
#include <windows.h>

#include <cstdint>
#include <string>

#include "Control/panel/sheet/win/FamilyPage.h"
#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class DiagsPage : public FamilyPage {
public:
    DiagsPage(FamilyPageKind kind, int templateId, const SheetContext& context);
    ~DiagsPage() override;

    // Re-reads everything shown; nothing unless the page is built and active.
    virtual void Refresh();
    bool Active() const { return active_; }
    // Windows changed by the refreshes so far (texts set, enablings, shows).
    int Changes() const { return changes_; }

    INT_PTR OnCtlColorStatic(HDC dc, HWND window) override;
    INT_PTR OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnNotify(WPARAM wParam, LPARAM lParam) override;

private:
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    void SetTextIfChanged(int id, const std::wstring& text);
    void SetTextFromStringIdIfChanged(int id, uint32_t stringId);
    void SetMark(int id, bool yes);
    void EnableIfChanged(int id, bool on);
    void ShowIfChanged(int id, bool show);
    void RefreshEngraver(bool connected);
    void RefreshDevices(bool connected);
    void RefreshAlarms(bool connected);
    void RefreshFixtures(bool connected);
    void RefreshSystem();

    SheetContext context_;
    bool built_ = false;
    bool active_ = false;
    int changes_ = 0;
    HFONT markFont_ = nullptr;
};

}  // namespace klv
