/*
 * Fills the laser, air supply, door and automation port rows from the status held in the control
 * panel's state, and picks their text colours. OnInitDialog dresses the controls from the tables
 * below; after that, each Refresh turns presence, fault and alarm bits into row views and hands
 * these to the base page's helpers. Colours are chosen separately, when Windows asks for them
 * while painting. Each override finishes with, or falls back to, the base page's version, which
 * looks after the remaining rows.
 */
#include "Control/panel/system/win/TbrDiagsPage.h"

#include <iterator>

#include "Control/panel/system/DiagsRules.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

// A COLORREF holds blue in its high byte (0x00BBGGRR), so 0xFF0000 is full blue, not red, and
// 0x7F0000 is blue at about half strength.
constexpr COLORREF kTbrBlue = 0xFF0000, kTbrDarkBlue = 0x7F0000;

constexpr DiagsCaption kTbrCaptions[] = {
    {IDC_FD_LASERS_GROUP, 2150, nullptr, true},     {IDC_FD_TOP_LABEL, 2083, L":", false},
    {IDC_FD_COMPRESSOR_GROUP, 2091, nullptr, true}, {IDC_FD_COMPRESSOR_LABEL, 2157, nullptr, false},
    {IDC_FD_EXTERNAL_LABEL, 2092, nullptr, false},  {IDC_FD_INTERLOCK_GROUP, 2097, nullptr, true},
    {IDC_FD_AUTO_GROUP, 2294, nullptr, true},       {IDC_FD_AUTO_LABEL, 0, nullptr, false},
};
constexpr int kTbrMarks[] = {IDC_FD_TOP_MARK, IDC_FD_COMPRESSOR_MARK, IDC_FD_EXTERNAL_MARK, IDC_FD_AUTO_MARK};
constexpr int kTbrValues[] = {IDC_FD_TOP_POWER,          IDC_FD_TOP_VERSION,    IDC_FD_COMPRESSOR_STATE,
                              IDC_FD_COMPRESSOR_VERSION, IDC_FD_EXTERNAL_STATE, IDC_FD_TOP_DOOR_STATE,
                              IDC_FD_AUTO_VERSION};
// These controls are shown and hidden as one, so that no empty group box is left on an engraver
// without the port.
constexpr int kTbrAutomationRow[] = {IDC_FD_AUTO_GROUP, IDC_FD_AUTO_MARK, IDC_FD_AUTO_LABEL,
                                     IDC_FD_AUTO_VERSION};

}  // namespace

INT_PTR TbrDiagsPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    DressControls(kTbrCaptions, std::size(kTbrCaptions), kTbrMarks, std::size(kTbrMarks), kTbrValues,
                  std::size(kTbrValues));
    return DiagsPage::OnInitDialog(wParam, lParam);
}

void TbrDiagsPage::Refresh() {
    // A page that is not built, not active or without state keeps what it shows. The helpers
    // called from here use the state without testing it, so they rely on this check.
    if (!Built() || !Active() || Context().state == nullptr) return;
    // Read once, because the flag is atomic and may change meanwhile: the laser, air and door rows
    // of one pass then agree with each other.
    const bool connected = Context().state->connected.load();
    const DisplayStatus& s = Context().state->status;
    ShowLaser(LaserRow(connected, (s.presenceFlags & kDevTopLaser) != 0,
                       (s.faultFlags & kDevFaultTopLaser) != 0, s.laser1Watts, s.laser1Version),
              IDC_FD_TOP_MARK, IDC_FD_TOP_POWER, IDC_FD_TOP_VERSION, IDC_FD_TOP_LABEL);
    RefreshCompressor(connected);
    SetStateIfChanged(IDC_FD_TOP_DOOR_STATE, TbrInterlock(connected, s.alarmFlags));
    RefreshAutomationPort();
    DiagsPage::Refresh();
}

void TbrDiagsPage::RefreshCompressor(bool connected) {
    const AirRowsView view = CompressorRows(connected, Context().state->status);
    ShowMarkView(IDC_FD_COMPRESSOR_MARK, view.compressorMark);
    SetStateIfChanged(IDC_FD_COMPRESSOR_STATE, view.compressorState);
    SetTextIfChanged(IDC_FD_COMPRESSOR_VERSION, WideOf(view.compressorVersion));
    ShowMarkView(IDC_FD_EXTERNAL_MARK, view.externalMark);
    SetStateIfChanged(IDC_FD_EXTERNAL_STATE, view.externalState);
    EnableIfChanged(IDC_FD_COMPRESSOR_LABEL, view.compressorLabel);
    EnableIfChanged(IDC_FD_EXTERNAL_LABEL, view.externalLabel);
}

void TbrDiagsPage::RefreshAutomationPort() {
    const DisplayStatus& s = Context().state->status;
    const bool present = (s.presenceFlags & kDevAutoPort) != 0;
    // The presence bit alone decides here, whatever the connection flag says. When it is clear,
    // the old version text stays in its hidden control and is rewritten once the port is reported
    // again.
    for (int id : kTbrAutomationRow) ShowIfChanged(id, present);
    if (!present) return;
    SetMark(IDC_FD_AUTO_MARK, true);
    SetTextIfChanged(IDC_FD_AUTO_VERSION, WideOf(VersionText(s.autoPortVersion)));
}

// The marks and the door state take a colour that depends on what the control shows at the moment,
// so they are asked for by window; the power, state and version texts have fixed colours.
INT_PTR TbrDiagsPage::OnCtlColorStatic(HDC dc, HWND window) {
    switch (::GetDlgCtrlID(window)) {
    case IDC_FD_TOP_MARK:
    case IDC_FD_COMPRESSOR_MARK:
    case IDC_FD_EXTERNAL_MARK:
    case IDC_FD_AUTO_MARK: return ColourStatic(dc, MarkColour(window));
    case IDC_FD_TOP_POWER:
    case IDC_FD_COMPRESSOR_STATE:
    case IDC_FD_EXTERNAL_STATE: return ColourStatic(dc, kTbrBlue);
    case IDC_FD_TOP_DOOR_STATE: return ColourStatic(dc, OpenTextColour(window));
    case IDC_FD_TOP_VERSION:
    case IDC_FD_COMPRESSOR_VERSION: return ColourStatic(dc, kTbrDarkBlue);
    default: return DiagsPage::OnCtlColorStatic(dc, window);
    }
}

}  // namespace klv
