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
#include "Control/panel/system/FamilyDiagsRules.h"

namespace klv {

// A family page's own control: its caption (a string id, 0 for none, and
// what follows it) and whether it takes the system font (group boxes, lists).
struct DiagsCaption {
    int id;
    uint32_t text;
    const wchar_t* tail;
    bool system;
};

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

protected:
    // What the families' pages build on: the same change-only updates.
    HWND Item(int id) const { return ::GetDlgItem(GetHandle(), id); }
    void SetTextIfChanged(int id, const std::wstring& text);
    void SetTextFromStringIdIfChanged(int id, uint32_t stringId);
    // A string id's text, or empty for 0.
    void SetStateIfChanged(int id, uint32_t stringId);
    void SetMark(int id, bool yes);
    void EnableIfChanged(int id, bool on);
    void ShowIfChanged(int id, bool show);
    bool Built() const { return built_; }
    const SheetContext& Context() const { return context_; }
    HFONT MarkFont() const { return markFont_; }
    // A static control's colours: the text colour on the light background.
    static INT_PTR ColourStatic(HDC dc, COLORREF text);
    // The colour of a mark by its text (green yes, red no), and of a door
    // state (red while it reads "Open", else blue).
    static COLORREF MarkColour(HWND window);
    static COLORREF OpenTextColour(HWND window);

    // A family page's own controls: caption (a string id and what follows
    // it), font (the system font for group boxes and lists, the mark font for
    // marks, else the label font), values and marks empty.
    void DressControls(const DiagsCaption* captions, size_t count, const int* marks, size_t markCount,
                       const int* values, size_t valueCount);
    static std::wstring WideOf(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
    void ShowMarkView(int id, Mark mark);
    void ShowLaser(const LaserRowView& view, int mark, int power, int version, int label);

private:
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
