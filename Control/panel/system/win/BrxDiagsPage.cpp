/*
 * Adds the rows for lasers, air supply and doors to the shared diagnostics page. Each refresh
 * turns the current engraver status into small views and writes them to the controls through the
 * base class's change-only setters, then lets the base refresh its own rows. Colours are not
 * stored: when a control is painted, they are chosen from its id or from the text it shows. So the
 * setters decide both what is read and, for marks and doors, how it is coloured.
 */
#include "Control/panel/system/win/BrxDiagsPage.h"

#include <iterator>

#include "Control/panel/system/win/SystemIds.h"

namespace klv {
namespace {

constexpr COLORREF kBrxBlue = 0xFF0000, kBrxDarkBlue = 0x7F0000;

// Each entry is control id, string id, text to append, and whether the system font is used; here
// the group boxes use it.
constexpr DiagsCaption kBrxCaptions[] = {
    {IDC_FD_LASERS_GROUP, 2082, nullptr, true},     {IDC_FD_TOP_LABEL, 2084, nullptr, false},
    {IDC_FD_BOTTOM_LABEL, 2085, nullptr, false},    {IDC_FD_AIR_GROUP, 2089, nullptr, true},
    {IDC_FD_AIR_LABEL, 2156, nullptr, false},       {IDC_FD_COMPRESSOR_LABEL, 2157, nullptr, false},
    {IDC_FD_EXTERNAL_LABEL, 2092, nullptr, false},  {IDC_FD_INTERLOCK_GROUP, 2097, nullptr, true},
    {IDC_FD_TOP_DOOR_LABEL, 2100, nullptr, false},  {IDC_FD_FRONT_DOOR_LABEL, 2101, nullptr, false},
    {IDC_FD_REAR_DOOR_LABEL, 2102, nullptr, false},
};
constexpr int kBrxMarks[] = {IDC_FD_TOP_MARK, IDC_FD_BOTTOM_MARK, IDC_FD_AIR_MARK, IDC_FD_COMPRESSOR_MARK,
                             IDC_FD_EXTERNAL_MARK};
// These are blanked at the start. A new value control belongs here and in the colour switch, or it
// keeps its template text and falls to the base page's colours.
constexpr int kBrxValues[] = {IDC_FD_TOP_POWER,        IDC_FD_TOP_VERSION,        IDC_FD_BOTTOM_POWER,
                              IDC_FD_BOTTOM_VERSION,   IDC_FD_AIR_STATE,          IDC_FD_AIR_VERSION,
                              IDC_FD_COMPRESSOR_STATE, IDC_FD_COMPRESSOR_VERSION, IDC_FD_EXTERNAL_STATE,
                              IDC_FD_TOP_DOOR_STATE,   IDC_FD_FRONT_DOOR_STATE,   IDC_FD_REAR_DOOR_STATE};

}  // namespace

// The own controls are dressed before the base call because that call marks the page as built and
// refreshes it. Dressing them afterwards would blank values that had just been shown.
INT_PTR BrxDiagsPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    DressControls(kBrxCaptions, std::size(kBrxCaptions), kBrxMarks, std::size(kBrxMarks), kBrxValues,
                  std::size(kBrxValues));
    return DiagsPage::OnInitDialog(wParam, lParam);
}

void BrxDiagsPage::Refresh() {
    // The base Refresh makes the same test, but only after the rows here have already used the
    // state, so it has to be made first.
    if (!Built() || !Active() || Context().state == nullptr) return;
    const bool connected = Context().state->connected.load();
    RefreshLasers(connected);
    RefreshAir(connected);
    RefreshDoors(connected);
    DiagsPage::Refresh();
}

// Both lasers go through LaserRow with their own presence and fault bits. A masked bit such as
// 0x10 is compared with 0 so that it becomes a plain true or false.
void BrxDiagsPage::RefreshLasers(bool connected) {
    const DisplayStatus& s = Context().state->status;
    ShowLaser(LaserRow(connected, (s.presenceFlags & kDevTopLaser) != 0,
                       (s.faultFlags & kDevFaultTopLaser) != 0, s.laser1Watts, s.laser1Version),
              IDC_FD_TOP_MARK, IDC_FD_TOP_POWER, IDC_FD_TOP_VERSION, IDC_FD_TOP_LABEL);
    ShowLaser(LaserRow(connected, (s.presenceFlags & kDevBottomLaser) != 0,
                       (s.faultFlags & kDevFaultBottomLaser) != 0, s.laser2Watts, s.laser2Version),
              IDC_FD_BOTTOM_MARK, IDC_FD_BOTTOM_POWER, IDC_FD_BOTTOM_VERSION, IDC_FD_BOTTOM_LABEL);
}

void BrxDiagsPage::RefreshAir(bool connected) {
    // One view is worked out for the three rows together, so their marks, states and labels come
    // from the same decision. The external supply has no version field.
    const AirRowsView view = BrxAirRows(connected, Context().state->status);
    ShowMarkView(IDC_FD_AIR_MARK, view.airMark);
    SetStateIfChanged(IDC_FD_AIR_STATE, view.airState);
    SetTextIfChanged(IDC_FD_AIR_VERSION, WideOf(view.airVersion));
    ShowMarkView(IDC_FD_COMPRESSOR_MARK, view.compressorMark);
    SetStateIfChanged(IDC_FD_COMPRESSOR_STATE, view.compressorState);
    SetTextIfChanged(IDC_FD_COMPRESSOR_VERSION, WideOf(view.compressorVersion));
    ShowMarkView(IDC_FD_EXTERNAL_MARK, view.externalMark);
    SetStateIfChanged(IDC_FD_EXTERNAL_STATE, view.externalState);
    EnableIfChanged(IDC_FD_AIR_LABEL, view.airLabel);
    EnableIfChanged(IDC_FD_COMPRESSOR_LABEL, view.compressorLabel);
    EnableIfChanged(IDC_FD_EXTERNAL_LABEL, view.externalLabel);
}

// The labels follow the connection alone, while the state texts also depend on the alarm flags.
void BrxDiagsPage::RefreshDoors(bool connected) {
    for (int id : {IDC_FD_TOP_DOOR_LABEL, IDC_FD_FRONT_DOOR_LABEL, IDC_FD_REAR_DOOR_LABEL})
        EnableIfChanged(id, connected);
    const BrxDoorsView doors = BrxDoors(connected, Context().state->status.alarmFlags);
    SetStateIfChanged(IDC_FD_TOP_DOOR_STATE, doors.top);
    SetStateIfChanged(IDC_FD_FRONT_DOOR_STATE, doors.front);
    SetStateIfChanged(IDC_FD_REAR_DOOR_STATE, doors.rear);
}

// Windows asks for these colours whenever a static is painted, so a new text brings its new colour
// without further calls. Labels and the base page's controls go to the base.
INT_PTR BrxDiagsPage::OnCtlColorStatic(HDC dc, HWND window) {
    switch (::GetDlgCtrlID(window)) {
    case IDC_FD_TOP_MARK:
    case IDC_FD_BOTTOM_MARK:
    case IDC_FD_AIR_MARK:
    case IDC_FD_COMPRESSOR_MARK:
    // Tick or cross is read from the control itself, so a mark cannot keep the colour of an
    // earlier state.
    case IDC_FD_EXTERNAL_MARK: return ColourStatic(dc, MarkColour(window));
    case IDC_FD_TOP_POWER:
    case IDC_FD_BOTTOM_POWER:
    case IDC_FD_AIR_STATE:
    case IDC_FD_COMPRESSOR_STATE:
    case IDC_FD_EXTERNAL_STATE: return ColourStatic(dc, kBrxBlue);
    case IDC_FD_TOP_DOOR_STATE:
    case IDC_FD_FRONT_DOOR_STATE:
    // A door is red while its text is the "open" string, and blue for other texts, an empty one
    // included.
    case IDC_FD_REAR_DOOR_STATE: return ColourStatic(dc, OpenTextColour(window));
    case IDC_FD_TOP_VERSION:
    case IDC_FD_BOTTOM_VERSION:
    case IDC_FD_AIR_VERSION:
    case IDC_FD_COMPRESSOR_VERSION: return ColourStatic(dc, kBrxDarkBlue);
    default: return DiagsPage::OnCtlColorStatic(dc, window);
    }
}

}  // namespace klv
