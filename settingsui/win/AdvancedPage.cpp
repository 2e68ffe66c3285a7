/*
 * Lets the user edit the pens of a shared PrinterSettings block through a list of rows, four
 * sliders with edit boxes and several drop-down lists. Selecting rows loads the first row's pen
 * into these editors; changes then stay in the slider positions, the lists and the Z flag until
 * Set or Apply writes them to the selected pens. Apply also stores the mini pages' values, while
 * defaults and loading change the block directly and then refresh the display. The controls must
 * be set up before a refresh, and the editors must be enabled before their texts are filled,
 * because a disabled edit box is shown empty.
 */
#include "settingsui/win/AdvancedPage.h"

#include <commctrl.h>

#include <cstring>

#include "Control/panel/settings/SettingsFile.h"
#include "common/framework/win/DialogFrame.h"
#include "common/framework/win/MemoryCanvas.h"
#include "common/framework/win/SharedBrushes.h"
#include "settingsui/core/AdvancedDefaults.h"
#include "settingsui/core/ModelTables.h"
#include "settingsui/core/PenEntries.h"
#include "settingsui/core/PenTable.h"
#include "settingsui/core/SettingsUnits.h"
#include "settingsui/win/AdvancedPageIds.h"
#include "settingsui/win/HiddenDialog.h"
#include "settingsui/win/LibrarySession.h"
#include "settingsui/win/LibraryText.h"
#include "settingsui/win/ZrvGuiIds.h"
#include "settingsui/win/SliderCalls.h"

namespace klv::zrvgui {
namespace {

constexpr int32_t kLaserModelA = 25;  // the two-laser models outside family 3
constexpr int32_t kLaserModelB = 26;
constexpr int32_t kAirFamily = 1;
constexpr int32_t kLaserFamily = 3;
constexpr int kBigFontHeight = 32;      // the Set button's caption, pixels
constexpr int kCaptionFontHeight = 14;  // the sliders' vertical captions
constexpr int kCaptionFontWidth = 6;
constexpr int kUpwards = 900;  // escapement, tenths of a degree: text reads upwards
constexpr COLORREF kPageWhite = 0xFFFFFF;
constexpr COLORREF kPageBlack = 0x000000;
constexpr COLORREF kSelectedRow = 0xA00000;
constexpr COLORREF kOddRow = 0xC1C1C2;
constexpr COLORREF kEdgeDark = 0x404040;
constexpr COLORREF kEdgeMid = 0x606060;
constexpr int kSwatchLeft = 5;  // pixels from the row's left edge
// These are the values of SB_THUMBTRACK and SB_THUMBPOSITION, as they arrive in the low word of
// WM_VSCROLL.
constexpr int kThumbTracking = 5;
constexpr int kThumbLetGo = 4;
constexpr int kFrameLine = 2;  // pixels
constexpr int kEditChars = 32;
constexpr int kFlowStep = 250;  // tenths of a percent per flow list entry

// Entry i of this array and of the four after it belongs to slider i, in the order power, speed,
// rate and Z. Reordering one of them alone would tie a slider to another slider's box, level or
// caption.
const int kSliderIds[] = {IDC_AP_POWER_SLIDER, IDC_AP_SPEED_SLIDER, IDC_AP_RATE_SLIDER, IDC_AP_Z_SLIDER};
const int kEditIds[] = {IDC_AP_POWER_EDIT, IDC_AP_SPEED_EDIT, IDC_AP_RATE_EDIT, IDC_AP_Z_EDIT};
const int kLevelIds[] = {IDC_AP_POWER_LEVEL, IDC_AP_SPEED_LEVEL, IDC_AP_RATE_LEVEL, IDC_AP_Z_LEVEL};
const int kCaptionIds[] = {IDC_AP_POWER_CAPTION, IDC_AP_SPEED_CAPTION, IDC_AP_RATE_CAPTION, IDC_AP_Z_CAPTION};
const uint32_t kCaptionTexts[] = {IDS_AP_POWER, IDS_AP_SPEED, IDS_AP_PPI, IDS_AP_Z_AXIS};
const int kHeaderIds[] = {IDC_AP_HEAD_LEFT,  IDC_AP_HEAD_COLOR, IDC_AP_HEAD_MODE, IDC_AP_HEAD_POWER,
                          IDC_AP_HEAD_SPEED, IDC_AP_HEAD_PPI,   IDC_AP_HEAD_Z,    IDC_AP_HEAD_FLOW,
                          IDC_AP_HEAD_LASER, IDC_AP_HEAD_MIDDLE};
const int kComboLabelIds[] = {IDC_AP_MODE_LABEL, IDC_AP_Z_LABEL, IDC_AP_AIR_LABEL, IDC_AP_LASER_LABEL,
                              IDC_AP_FLOW_LABEL};
const int kFrameIds[] = {IDC_AP_FRAME_LEFT, IDC_AP_FRAME_MIDDLE, IDC_AP_FRAME_RIGHT};
const ButtonBitmaps kSetBitmaps = {IDB_AP_SET, IDB_AP_SET_PRESSED, IDB_AP_SET_HOVER, 0, IDB_AP_SET_DISABLED};
const ButtonBitmaps kAdvancedButtonBitmaps = {IDB_ZG_BUTTON_NORMAL, IDB_ZG_BUTTON_PRESSED,
                                              IDB_ZG_BUTTON_HOVER, 0, IDB_ZG_BUTTON_DISABLED};
const ButtonBitmaps kLevelBitmaps = {IDB_AP_LEVEL, IDB_AP_LEVEL, IDB_AP_LEVEL, 0, IDB_AP_LEVEL};
const ButtonBitmaps kBodyBitmaps = {IDB_AP_SLIDER_BODY, IDB_AP_SLIDER_BODY, IDB_AP_SLIDER_BODY, 0,
                                    IDB_AP_SLIDER_BODY};
const ButtonBitmaps kLowBitmaps = {IDB_AP_LOW_ARROW, IDB_AP_LOW_ARROW_PRESSED, IDB_AP_LOW_ARROW_HOVER, 0,
                                   IDB_AP_LOW_ARROW_DISABLED};
const ButtonBitmaps kHighBitmaps = {IDB_AP_HIGH_ARROW, IDB_AP_HIGH_ARROW_PRESSED, IDB_AP_HIGH_ARROW_HOVER, 0,
                                    IDB_AP_HIGH_ARROW_DISABLED};
const ButtonBitmaps kThumbBitmaps = {IDB_AP_THUMB, IDB_AP_THUMB, IDB_AP_THUMB_HOVER, 0,
                                     IDB_AP_THUMB_DISABLED};
// Indexed by row, in step with kSelectedSwatches and kPenNames.
const int kSwatches[kPenRows] = {IDB_AP_SWATCH_BLACK,  IDB_AP_SWATCH_RED,   IDB_AP_SWATCH_GREEN,
                                 IDB_AP_SWATCH_YELLOW, IDB_AP_SWATCH_BLUE,  IDB_AP_SWATCH_MAGENTA,
                                 IDB_AP_SWATCH_CYAN,   IDB_AP_SWATCH_ORANGE};
const int kSelectedSwatches[kPenRows] = {IDB_AP_SWATCH_BLACK_SELECTED, IDB_AP_SWATCH_RED_SELECTED,
                                         IDB_AP_SWATCH_GREEN_SELECTED, IDB_AP_SWATCH_YELLOW_SELECTED,
                                         IDB_AP_SWATCH_BLUE_SELECTED,  IDB_AP_SWATCH_MAGENTA_SELECTED,
                                         IDB_AP_SWATCH_CYAN_SELECTED,  IDB_AP_SWATCH_ORANGE_SELECTED};
// Used in place of the arrays above when the block's FromMaterial is set. Rows 1 and 2 have
// swatches of their own when unselected, but share the blue and red ones when selected.
const int kMaterialSwatches[kMaterialPenRows] = {IDB_AP_SWATCH_BLACK, IDB_AP_SWATCH_MARKING,
                                                 IDB_AP_SWATCH_CUTTING};
const int kMaterialSelectedSwatches[kMaterialPenRows] = {
    IDB_AP_SWATCH_BLACK_SELECTED, IDB_AP_SWATCH_BLUE_SELECTED, IDB_AP_SWATCH_RED_SELECTED};
const uint32_t kPenNames[kPenRows] = {IDS_AP_BLACK, IDS_AP_RED,     IDS_AP_GREEN, IDS_AP_YELLOW,
                                      IDS_AP_BLUE,  IDS_AP_MAGENTA, IDS_AP_CYAN,  IDS_AP_ORANGE};
const uint32_t kMaterialPenNames[kMaterialPenRows] = {IDS_AP_BLACK, IDS_AP_BLUE, IDS_AP_RED};
const uint32_t kLaserNames[] = {IDS_AP_BOTH, IDS_ZG_TOP, IDS_ZG_BOTTOM};
// Entry i stands for (i + 1) * kFlowStep, so L" 75%" at index 2 is stored as 750.
const wchar_t* const kFlowEntries[] = {L" 25%", L" 50%", L" 75%", L"100%"};

// Copying unit by unit is enough because wchar_t is 16 bits wide on Windows, the same as char16_t.
std::wstring PageWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The models accepted here are exactly those that AdvancedPageTemplate gives the lasers template.
// Keep the two in step, or the page would look for laser controls its template lacks, or leave a
// laser template without its column.
bool HasLaserColumn(int32_t modelCode) {
    return ModelFamily(modelCode) == kLaserFamily || modelCode == kLaserModelA || modelCode == kLaserModelB;
}

void AddStrings(HWND combo, std::initializer_list<std::wstring> texts) {
    for (const std::wstring& text : texts)
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ShowIf(HWND window, bool show) { ::ShowWindow(window, show ? SW_SHOW : SW_HIDE); }

}  // namespace

// The two model codes are tested before the family because they lie outside the laser family and
// would otherwise get the template of whatever family they belong to.
int AdvancedPageTemplate(int32_t modelCode) {
    if (modelCode == kLaserModelA || modelCode == kLaserModelB) return IDD_ADVANCED_LASERS;
    switch (ModelFamily(modelCode)) {
    case kAirFamily: return IDD_ADVANCED_AIR;
    case kLaserFamily: return IDD_ADVANCED_LASERS;
    default: return IDD_ADVANCED_PLAIN;
    }
}

// The page keeps the address of the font handle and reads it in SetupControls, so the font need
// not exist yet here. The mini pages get the same block and a pointer to the Apply button.
AdvancedPage::AdvancedPage(PrinterSettings* block, HFONT* sheetFont, int32_t modelCode)
    : PrinterPropPage(block, AdvancedPageTemplate(modelCode))
    , sheetFont_(sheetFont)
    , modelCode_(modelCode)
    , rasterPage_(block, sheetFont, &apply_, modelCode)
    , vectorPage_(block, sheetFont, &apply_)
    , efieldPage_(block, sheetFont, &apply_) {
    bigFont_ =
        ::CreateFontW(kBigFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    const int32_t family = ModelFamily(modelCode);
    laserColumn_ = HasLaserColumn(modelCode) ? 1 : 0;
    // Air assist needs both a model of the right family and a nonzero stored setting. The value
    // starts at 0, so if ReadSetting stores nothing the air controls stay hidden.
    int32_t airSetting = 0;
    ReadSetting(kAirAssistKey, airSetting);
    airAssist_ = (family == kAirFamily || family == kLaserFamily) && airSetting != 0 ? 1 : 0;
    rowCount_ = PenRowCount(block->FromMaterial);
}

// The page owns the big font, which the Set button uses. The test covers a font that could not be
// created.
AdvancedPage::~AdvancedPage() {
    if (bigFont_ != nullptr) ::DeleteObject(bigFont_);
}

void AdvancedPage::SetupTabButton() {
    StretchButton& tab = TabButton();
    tab.SetNormalParts(IDB_ZG_TAB_LEFT, IDB_ZG_TAB_RIGHT, IDB_ZG_TAB_MIDDLE, 0);
    tab.SetPressedParts(IDB_ZG_TAB_PRESSED_LEFT, IDB_ZG_TAB_PRESSED_RIGHT, IDB_ZG_TAB_PRESSED_MIDDLE, 0);
    tab.SetHoverParts(IDB_ZG_TAB_HOVER_LEFT, IDB_ZG_TAB_HOVER_RIGHT, IDB_ZG_TAB_HOVER_MIDDLE, 0);
    tab.SetDisabledParts(IDB_ZG_TAB_LEFT, IDB_ZG_TAB_RIGHT, IDB_ZG_TAB_MIDDLE, 0);
    tab.SetCaption(IDS_AP_MANUAL_CONTROL, nullptr);
}

// The row is not checked here. Callers first make sure it lies between 0 and rowCount_, since in
// material mode the list still has kPenRows items but fewer rows with a pen.
PrinterSettingsPen& AdvancedPage::PenOfRow(int row) {
    return block_->Pens[RowToPen(row, block_->FromMaterial)];
}

// Read from the mini page's check box and not from the block, so Z texts follow a changed unit
// before it has been applied.
bool AdvancedPage::Metric() const { return efieldPage_.MetricChecked(); }

// The Z limit comes from the block. It is unsigned there but a slider range is signed, so it is
// capped: 12000 stays 12000, while 3000000000 becomes 2147483647.
int32_t AdvancedPage::SliderUpper(int slider) const {
    switch (slider) {
    case kPower: return kPowerUpper;
    case kSpeed: return kSpeedUpper;
    case kRate: return kRateUpper;
    default: return static_cast<int32_t>(block_->MaxZMils > INT32_MAX ? INT32_MAX : block_->MaxZMils);
    }
}

// The page keeps each slider's position itself: the slider library moves
// its own step before it tells the page, and may or may not keep positions
// within the range.
int AdvancedPage::SliderPosition(int slider) const { return positions_[slider]; }

// The page's copy is set even when the slider library is not loaded, so editing by typed values
// still works. The library's slider is then moved to match.
void AdvancedPage::SetSliderPosition(int slider, int position) {
    positions_[slider] = position;
    const SliderCalls& calls = Sliders(GetInstance());
    if (calls.loaded) calls.setPos(sliders_[slider].Window(), position);
}

// Gives each slider its range, caption, part bitmaps, level marker and edit box. It must run
// before EnableEditors and RefreshSelection, which use the windows bound here.
void AdvancedPage::SetupSliders() {
    const HWND page = GetHandle();
    const SliderCalls& calls = Sliders(GetInstance());
    for (int i = 0; i < kSliders; ++i) {
        SliderParts& slider = sliders_[i];
        const HWND window = ::GetDlgItem(page, kSliderIds[i]);
        slider.parts[0].Bind(window);
        // The range is set before the position, and its upper end is the one used later to turn
        // positions into values.
        if (calls.loaded) calls.setRange(window, 0, SliderUpper(i));
        SetSliderPosition(i, 0);
        TextLabel& caption = sliderCaptions_[i];
        caption.SetWindow(Item(kCaptionIds[i]));
        caption.SetFont(L"Arial Bold", kCaptionFontHeight);
        caption.SetFontWidth(kCaptionFontWidth);
        caption.SetEscapement(kUpwards);
        caption.SetBackgroundMode(TRANSPARENT);
        caption.SetColours(kPageBlack, kLightDialogColour);
        caption.SetFormat(DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP);
        caption.SetTextFromId(kCaptionTexts[i]);
        // Part 0 is the slider window itself and is already bound; the other three are asked from
        // the library and stay null without it. DrawSliderPart uses the same part order for its
        // bitmaps.
        const HWND parts[4] = {window, calls.loaded ? calls.loButton(window) : nullptr,
                               calls.loaded ? calls.hiButton(window) : nullptr,
                               calls.loaded ? calls.thumbButton(window) : nullptr};
        const ButtonBitmaps* looks[4] = {&kBodyBitmaps, &kLowBitmaps, &kHighBitmaps, &kThumbBitmaps};
        for (int part = 0; part < 4; ++part) {
            if (part > 0) slider.parts[part].Bind(parts[part]);
            slider.parts[part].SetBitmaps(*looks[part]);
            if (parts[part] != nullptr) ::InvalidateRect(parts[part], nullptr, TRUE);
        }
        ::EnableWindow(window, FALSE);
        ::SetWindowLongPtrW(window, GWL_EXSTYLE,
                            ::GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        LevelIndicator& level = levels_[i];
        level.Button().Attach(page, kLevelIds[i]);
        level.Button().SetBitmaps(kLevelBitmaps);
        level.Button().SizeToBitmap();
        level.SetSlider(window, &calls);
        edits_[i] = Item(kEditIds[i]);
        ::SendMessageW(edits_[i], WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(SYSTEM_FONT)), FALSE);
    }
    // A nonzero SendZPos becomes 1 because zEnabled_ also serves as the index in the Z list, where
    // 0 is off and 1 is on.
    zEnabled_ = block_->SendZPos != 0 ? 1 : 0;
}

// The frame is measured from the controls it surrounds, not from fixed numbers, so moving those
// controls in the template moves the frame with them. Rectangles are converted from screen to page
// coordinates before use.
void AdvancedPage::SetupFrame() {
    const HWND page = GetHandle();
    const int bitmaps[kFramePieces] = {IDB_AP_FRAME_CORNER, IDB_AP_FRAME_BAR, IDB_AP_FRAME_CORNER};
    for (int i = 0; i < kFramePieces; ++i) {
        framePieces_[i].Attach(page, kFrameIds[i]);
        framePieces_[i].SetBitmaps({bitmaps[i], bitmaps[i], bitmaps[i], 0, bitmaps[i]});
        framePieces_[i].SizeToBitmap();
        ::EnableWindow(framePieces_[i].GetHandle(), FALSE);
    }
    // The frame runs round the lower right area: the corner pieces at its
    // top corners, the bar between them, lines down both sides, along the
    // foot and between the choices and Set.
    RECT area = {};
    ::GetWindowRect(Item(IDC_AP_FRAME_LEFT), &area);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    RECT mode = {};
    ::GetWindowRect(Item(IDC_AP_MODE), &mode);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&mode), 2);
    RECT defaults = {};
    ::GetWindowRect(Item(IDC_AP_DEFAULTS), &defaults);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&defaults), 2);
    RECT set = {};
    ::GetWindowRect(Item(IDC_AP_SET), &set);
    ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&set), 2);
    const int corner = framePieces_[0].CachedWidth();
    const int left = area.left;
    const int top = area.top;
    // The frame ends one corner width past the Defaults button. With left 200, Defaults ending at
    // 480 and a corner of 10, right is 490 and the second corner stands at 480. A bar 250 wide is
    // centred at (200 + 490 - 250) / 2 = 220.
    const int right = defaults.right + corner;
    const int bottom = defaults.bottom + corner;
    ::SetWindowPos(framePieces_[2].GetHandle(), nullptr, right - corner, top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(framePieces_[1].GetHandle(), nullptr, (left + right - framePieces_[1].CachedWidth()) / 2,
                   top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The side lines start under the corner pieces, so they do not cover them.
    const int below = top + framePieces_[0].CachedHeight();
    ::MoveWindow(Item(IDC_AP_LINE_LEFT), left, below, kFrameLine, bottom - below, FALSE);
    ::MoveWindow(Item(IDC_AP_LINE_RIGHT), right - kFrameLine, below, kFrameLine, bottom - below, FALSE);
    ::MoveWindow(Item(IDC_AP_LINE_BOTTOM), left, bottom - kFrameLine, right - left, kFrameLine, FALSE);
    // Between the choices and the bar right of them.
    const int middle = mode.right + (right - mode.right) / 2;
    ::MoveWindow(Item(IDC_AP_LINE_MIDDLE), middle, below, kFrameLine, set.top - below, FALSE);
}

// The order matters. The headings get their texts before the list labels copy them, the buttons
// are sized before SetupFrame measures them, and EnableEditors comes last because it touches the
// sliders, lists and Set button together.
void AdvancedPage::SetupControls() {
    const HWND page = GetHandle();
    DrawHeader(static_cast<int32_t>(block_->MachineID), 0, false, nullptr);

    const struct {
        uint32_t text;
        UINT align;
    } heads[kHeaders] = {{0, DT_LEFT},
                         {IDS_AP_COLOR, DT_LEFT},
                         {IDS_AP_MODE, DT_LEFT},
                         {IDS_AP_POWER, DT_RIGHT},
                         {IDS_AP_SPEED, DT_CENTER},
                         {IDS_AP_PPI, DT_RIGHT},
                         {IDS_AP_Z_AXIS, DT_CENTER},
                         {airAssist_ != 0 ? IDS_AP_FLOW : 0u, DT_CENTER},
                         {IDS_AP_LASER, DT_CENTER},
                         {0, DT_LEFT}};
    for (int i = 0; i < kHeaders; ++i) {
        TextLabel& head = headers_[i];
        head.SetWindow(Item(kHeaderIds[i]));
        head.SetColours(kPageWhite, kDarkDialogColour);
        head.SetFormat(DT_SINGLELINE | DT_VCENTER | heads[i].align);
        const bool stub = kHeaderIds[i] == IDC_AP_HEAD_LEFT || kHeaderIds[i] == IDC_AP_HEAD_MIDDLE;
        head.SetText(stub ? L" " : L"");
        // A text id of 0 leaves the heading as set above. Without air assist the flow heading
        // therefore stays empty.
        if (heads[i].text != 0) head.SetTextFromId(heads[i].text);
    }

    pens_ = Item(IDC_AP_PENS);
    ::SendMessageW(pens_, LB_RESETCONTENT, 0, 0);
    // The items hold empty strings because DrawPenRow paints their content. There are always
    // kPenRows of them; in material mode those past rowCount_ are drawn without content and
    // refused by RefreshSelection.
    for (int i = 0; i < kPenRows; ++i) ::SendMessageW(pens_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    // The list measured its items before the page could answer: eight rows fill it.
    RECT client = {};
    ::GetClientRect(pens_, &client);
    ::SendMessageW(pens_, LB_SETITEMHEIGHT, 0, MAKELPARAM((client.bottom - client.top) / kPenRows, 0));

    SetupSliders();

    const HFONT shared = sheetFont_ != nullptr ? *sheetFont_ : nullptr;
    // A label with text 0 borrows the heading at index head, so the label for the mode list reads
    // like heading 2 plus a colon. The flow label has no heading, and its -1 is never used because
    // it has a text of its own.
    const struct {
        int label;
        int head;
        uint32_t text;
    } labels[kComboLabels] = {{IDC_AP_MODE_LABEL, 2, 0},
                              {IDC_AP_Z_LABEL, 6, 0},
                              {IDC_AP_AIR_LABEL, 7, IDS_AP_FLOW},
                              {IDC_AP_LASER_LABEL, 8, 0},
                              {IDC_AP_FLOW_LABEL, -1, IDS_AP_FLOW_RATE}};
    for (int i = 0; i < kComboLabels; ++i) {
        TextLabel& label = comboLabels_[i];
        label.SetWindow(Item(labels[i].label));
        label.SetColours(kPageBlack, kLightDialogColour);
        const std::wstring text =
            (labels[i].text != 0 ? LibraryText(labels[i].text) : headers_[labels[i].head].Text()) + L":";
        label.SetText(text.c_str());
    }
    modeCombo_ = Item(IDC_AP_MODE);
    zCombo_ = Item(IDC_AP_Z);
    laserCombo_ = Item(IDC_AP_LASER);
    airCombo_ = Item(IDC_AP_AIR);
    flowCombo_ = Item(IDC_AP_FLOW);
    for (const HWND combo : {modeCombo_, zCombo_, laserCombo_, airCombo_, flowCombo_})
        ::SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(shared), FALSE);
    // Off must come first: the index is compared with 1 in OnZChoice and set from zEnabled_ in
    // RefreshSelection.
    AddStrings(zCombo_, {LibraryText(IDS_ZG_OFF), LibraryText(IDS_AP_ON)});

    set_.Attach(page, IDC_AP_SET);
    set_.SetBitmaps(kSetBitmaps);
    set_.SetFont(bigFont_);
    set_.SetCaption(IDS_AP_SET, nullptr);
    set_.SizeToBitmap();
    apply_.Attach(page, IDC_ZG_APPLY);
    apply_.SetBitmaps(kAdvancedButtonBitmaps);
    apply_.SetCaption(IDS_ZG_APPLY, nullptr);
    apply_.SizeToBitmap();
    ::EnableWindow(apply_.GetHandle(), FALSE);
    defaults_.Attach(page, IDC_AP_DEFAULTS);
    defaults_.SetBitmaps(kAdvancedButtonBitmaps);
    defaults_.SetCaption(IDS_AP_DEFAULTS, nullptr);
    defaults_.SizeToBitmap();

    SetupFrame();

    ShowIf(Item(IDC_AP_LASER_LABEL), laserColumn_ != 0);
    ShowIf(laserCombo_, laserColumn_ != 0);
    // The list index is stored directly as the pen's Laser, so the order of kLaserNames fixes the
    // meaning of 0, 1 and 2.
    if (laserColumn_ != 0)
        AddStrings(laserCombo_,
                   {LibraryText(kLaserNames[0]), LibraryText(kLaserNames[1]), LibraryText(kLaserNames[2])});
    for (const HWND window : {Item(IDC_AP_AIR_LABEL), airCombo_, Item(IDC_AP_FLOW_LABEL), flowCombo_})
        ShowIf(window, airAssist_ != 0);
    if (airAssist_ != 0) {
        // The index is the air kind kept in the pen, with 0 for off. The code that enables the
        // flow list relies on this.
        AddStrings(airCombo_, {LibraryText(IDS_ZG_OFF), LibraryText(IDS_ZG_AIR), LibraryText(IDS_ZG_GAS)});
        AddStrings(flowCombo_, {kFlowEntries[0], kFlowEntries[1], kFlowEntries[2], kFlowEntries[3]});
    }

    CreateMiniSheet();
    EnableEditors(false);
}

INT_PTR AdvancedPage::OnInitDialog(WPARAM wParam, LPARAM lParam) {
    PrinterPropPage::OnInitDialog(wParam, lParam);
    SetupControls();
    return 1;
}

INT_PTR AdvancedPage::OnCtlColorBtn(HDC, HWND window) {
    // The vertical captions get an empty brush so that their background is left unpainted, in line
    // with the transparent mode set in SetupSliders. Other buttons get the dark brush.
    for (const int id : kCaptionIds)
        if (window == Item(id)) return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
    return reinterpret_cast<INT_PTR>(GetDarkBrush());
}

INT_PTR AdvancedPage::OnCtlColorDlg(HDC, HWND) { return reinterpret_cast<INT_PTR>(GetLightBrush()); }

// Sizes a row so that kPenRows of them fill the list: a client height of 200 gives 25 pixels with
// eight rows. The list is looked up by id because pens_ is not set until SetupControls.
INT_PTR AdvancedPage::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (wParam != IDC_AP_PENS || item == nullptr) return 0;
    RECT client = {};
    ::GetClientRect(Item(IDC_AP_PENS), &client);
    item->itemWidth = static_cast<UINT>(client.right - client.left);
    item->itemHeight = static_cast<UINT>((client.bottom - client.top) / kPenRows);
    return 1;
}

INT_PTR AdvancedPage::OnMove(int, int) {
    PlaceMiniSheet();
    return 0;
}

// The page refreshes itself before the base class handles the same notification.
INT_PTR AdvancedPage::OnNotify(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == static_cast<UINT>(PSN_SETACTIVE)) OnSetActive();
    return PrinterPropPage::OnNotify(wParam, lParam);
}

// Brings the page in line with the block whenever it becomes active. The mini pages are refreshed
// first because the print mode used for the pens is read from the raster page, and rowCount_ is
// renewed before RefreshSelection tests rows against it.
void AdvancedPage::OnSetActive() {
    RefreshMiniPages();
    ApplyPrintModeToPens();
    rowCount_ = PenRowCount(block_->FromMaterial);
    DeselectAll();
    RefreshSelection();
}

void AdvancedPage::RefreshMiniPages() {
    rasterPage_.Refresh();
    vectorPage_.Refresh();
    efieldPage_.Refresh();
}

void AdvancedPage::DeselectAll() {
    ::SendMessageW(pens_, LB_SETSEL, FALSE, -1);
    ::InvalidateRect(pens_, nullptr, FALSE);
}

// Fills rows with at most capacity indices and returns how many were stored. An error from the
// list counts as no selection, so callers can loop over the result without a further test.
int AdvancedPage::SelectedRows(int* rows, int capacity) const {
    const LRESULT count =
        ::SendMessageW(pens_, LB_GETSELITEMS, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(rows));
    return count == LB_ERR ? 0 : static_cast<int>(count);
}

// Returns -1 when nothing is selected. The row may still lie past rowCount_, so callers test it
// before they ask for its pen.
int AdvancedPage::FirstSelectedRow() const {
    int row = -1;
    return SelectedRows(&row, 1) > 0 ? row : -1;
}

void AdvancedPage::EnableApply() {
    apply_.ClearHover();
    ::EnableWindow(apply_.GetHandle(), TRUE);
}

// Loads the editors from the current selection. With several rows selected the first row's pen is
// shown, and a later Set gives its values to the whole selection. With nothing selected the
// editors are cleared and disabled, but Apply is still enabled.
void AdvancedPage::RefreshSelection() {
    ::InvalidateRect(pens_, nullptr, FALSE);
    int rows[kPenRows] = {};
    const int selected = SelectedRows(rows, kPenRows);
    int s = selected > 0 ? rows[0] : -1;
    // An item past the table's rows selects nothing: with three rows, a
    // fourth item clears the whole selection.
    bool beyond = false;
    for (int i = 0; i < selected; ++i) beyond = beyond || rows[i] >= rowCount_;
    if (beyond) {
        DeselectAll();
        s = -1;
    } else {
        EnableApply();
    }
    // This must come before the refreshes below, because RefreshEdit writes a value just into an
    // enabled box and the flow list is filled in just when it is enabled.
    EnableEditors(s >= 0);
    if (s >= 0) {
        const PrinterSettingsPen& pen = PenOfRow(s);
        // The block holds values while the sliders hold positions, so each pen field is converted
        // on the way in. SetPens makes the opposite conversion with the same upper limits; the two
        // must use matching pairs of functions.
        SetSliderPosition(kPower, PositionOfValue(pen.Power, kPowerUpper));
        SetSliderPosition(kSpeed, PositionOfSpeed(pen.Speed));
        SetSliderPosition(kRate, PositionOfValue(pen.Rate, kRateUpper));
        SetSliderPosition(kZ, PositionOfValue(pen.ZDisp, SliderUpper(kZ)));
        for (LevelIndicator& level : levels_) level.Invalidate();
    }
    RefreshEdits();
    FillModeList(s);
    ::SendMessageW(zCombo_, CB_SETCURSEL, s >= 0 ? zEnabled_ : -1, 0);
    if (laserColumn_ != 0) ::SendMessageW(laserCombo_, CB_SETCURSEL, s >= 0 ? PenOfRow(s).Laser : -1, 0);
    ::SendMessageW(airCombo_, CB_SETCURSEL, s >= 0 ? AirKind(PenOfRow(s).AirAssist) : -1, 0);
    if (airAssist_ != 0) {
        const bool flow = s >= 0 && ::IsWindowEnabled(flowCombo_);
        ::SendMessageW(flowCombo_, CB_SETCURSEL, flow ? FlowListIndex(PenOfRow(s).AirAssist) : -1, 0);
    }
}

// The Z slider, its level and its box also need zEnabled_, so they stay off while Z is off even if
// a row is selected.
void AdvancedPage::EnableEditors(bool on) {
    for (int i = 0; i < kSliders; ++i) {
        const BOOL enable = on && (i != kZ || zEnabled_ != 0);
        ::EnableWindow(sliders_[i].Window(), enable);
        ::EnableWindow(levels_[i].Button().GetHandle(), enable);
        ::EnableWindow(edits_[i], enable);
        ::InvalidateRect(sliders_[i].Window(), nullptr, TRUE);
    }
    for (const HWND window : {modeCombo_, zCombo_, laserCombo_, airCombo_, set_.GetHandle()})
        ::EnableWindow(window, on);
    // Flow makes sense just when air or gas is on. The kind comes from the air list if it has a
    // choice, else from the first selected row's pen; with neither it stays 0 and the flow list is
    // disabled.
    int32_t kind = 0;
    const LRESULT air = ::SendMessageW(airCombo_, CB_GETCURSEL, 0, 0);
    const int row = FirstSelectedRow();
    if (air != CB_ERR)
        kind = static_cast<int32_t>(air);
    else if (row >= 0 && row < rowCount_)
        kind = AirKind(PenOfRow(row).AirAssist);
    ::EnableWindow(flowCombo_, on && kind != 0);
}

// While Z is off the cell says so instead of showing the stored height, which stays in the pen and
// reappears when Z is turned on.
std::wstring AdvancedPage::ZCellText(uint32_t mils) const {
    return zEnabled_ == 0 ? LibraryText(IDS_ZG_OFF) : PageWide(ZText(mils, Metric()));
}

// The text is made from the slider position, so a typed number comes back in the page's own
// format. A disabled box is emptied.
void AdvancedPage::RefreshEdit(int slider) {
    std::wstring text;
    if (::IsWindowEnabled(edits_[slider])) {
        const int position = SliderPosition(slider);
        switch (slider) {
        case kPower: text = PageWide(PowerText(ValueAtPosition(position, kPowerUpper))); break;
        case kSpeed: text = PageWide(SpeedText(SpeedAtPosition(position))); break;
        case kRate: text = std::to_wstring(ValueAtPosition(position, kRateUpper)); break;
        default: text = ZCellText(ValueAtPosition(position, SliderUpper(kZ))); break;
        }
    }
    ::SetWindowTextW(edits_[slider], text.c_str());
}

void AdvancedPage::RefreshEdits() {
    for (int i = 0; i < kSliders; ++i) RefreshEdit(i);
}

// Runs when an edit box loses the focus. A text the parser accepts moves the slider; a refused one
// leaves the position alone, and RefreshEdit then puts the old value back. In both cases the box
// ends up agreeing with the slider.
void AdvancedPage::TakeTypedValue(int slider) {
    wchar_t buffer[kEditChars] = L"";
    ::GetWindowTextW(edits_[slider], buffer, kEditChars);
    std::u16string text;
    for (const wchar_t* c = buffer; *c != 0; ++c) text += static_cast<char16_t>(*c);
    uint32_t value = 0;
    switch (slider) {
    case kPower:
        if (TypedPower(text, value)) SetSliderPosition(slider, PositionOfValue(value, kPowerUpper));
        break;
    case kSpeed:
        if (TypedSpeed(text, value)) SetSliderPosition(slider, PositionOfSpeed(value));
        break;
    case kRate:
        if (TypedRate(text, value)) SetSliderPosition(slider, PositionOfValue(value, kRateUpper));
        break;
    default:
        if (TypedZ(text, Metric(), SliderUpper(kZ), value))
            SetSliderPosition(slider, PositionOfValue(value, SliderUpper(kZ)));
        break;
    }
    RefreshEdit(slider);
    levels_[slider].Invalidate();
}

// Turns a scroll code into a new position. Tracking messages are ignored, so box and level change
// when the thumb is let go and not during the drag.
void AdvancedPage::StepSlider(int slider, int code) {
    if (code == kThumbTracking) return;
    int position = SliderPosition(slider);
    if (code == kThumbLetGo) {
        // The thumb let go: the slider's own position, kept within the range.
        const SliderCalls& calls = Sliders(GetInstance());
        // Just here is the library asked for its position, as the page did not follow the drag.
        // Without the library the page's own position is used.
        if (calls.loaded) position = calls.getPos(sliders_[slider].Window());
        position = PositionOfValue(ValueAtPosition(position, SliderUpper(slider)), SliderUpper(slider));
    } else {
        switch (slider) {
        case kPower: position = StepPower(code, position); break;
        case kSpeed: position = StepSpeed(code, position); break;
        case kRate: position = StepRate(code, position); break;
        default: position = StepZ(code, position, SliderUpper(kZ), Metric()); break;
        }
    }
    // The new position is sent back to the slider because the library has already made its own
    // step, which may differ from the page's.
    SetSliderPosition(slider, position);
    levels_[slider].Invalidate();
    RefreshEdit(slider);
    EnableApply();
}

INT_PTR AdvancedPage::OnVScroll(WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(lParam);
    for (int i = 0; i < kSliders; ++i)
        if (window != nullptr && window == sliders_[i].Window()) {
            StepSlider(i, LOWORD(wParam));
            return 1;
        }
    return 0;
}

// Offers the modes that fit this row and the current print mode. A row without a pen just clears
// the choice and leaves the old entries in the list.
void AdvancedPage::FillModeList(int row) {
    if (row < 0 || row >= rowCount_) {
        ::SendMessageW(modeCombo_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    const PrinterSettingsPen& pen = PenOfRow(row);
    ::SendMessageW(modeCombo_, CB_RESETCONTENT, 0, 0);
    int rows[kPenRows] = {};
    const int selected = SelectedRows(rows, kPenRows);
    // The last field is true when several rows are selected and the first of them is row 0: rows 0
    // and 3 give true, rows 2 and 3 give false, and row 0 alone gives false.
    const ModeListQuery query = {static_cast<uint32_t>(rasterPage_.CurrentPrintMode()), DriverMode(), row,
                                 selected > 1 && rows[0] == 0};
    const PenModeList list = OfferedPenModes(query, pen);
    for (int i = 0; i < list.count; ++i) {
        // The names are found by adding the mode to the first string's id, so these strings must
        // have consecutive ids in mode order.
        const std::wstring name = LibraryText(IDS_AP_RASTER_VECTOR + list.modes[i]);
        const LRESULT at =
            ::SendMessageW(modeCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ::SendMessageW(modeCombo_, CB_SETITEMDATA, static_cast<WPARAM>(at), list.modes[i]);
        // If the pen's mode is not offered, nothing is selected, and ChosenMode then reports
        // kNoPenMode.
        if (list.modes[i] == pen.Mode) ::SendMessageW(modeCombo_, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

// The mode is read from the item's data and not from its index, since the list may offer just some
// of the modes. The range test also turns an error answer into kNoPenMode.
int AdvancedPage::ChosenMode() const {
    const LRESULT at = ::SendMessageW(modeCombo_, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return kNoPenMode;
    const LRESULT mode = ::SendMessageW(modeCombo_, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return mode >= 0 && mode < static_cast<LRESULT>(kPenModes) ? static_cast<int>(mode) : kNoPenMode;
}

// Writes the editors' values to every selected pen, then clears the selection and the editors.
// With no row selected no pen changes, but the Z flag is still stored.
void AdvancedPage::SetPens() {
    int rows[kPenRows] = {};
    const int selected = SelectedRows(rows, kPenRows);
    const auto printMode = static_cast<uint32_t>(rasterPage_.CurrentPrintMode());
    const int chosen = ChosenMode();
    for (int i = 0; i < selected; ++i) {
        // Rows without a pen are passed over, so a selection that includes them cannot reach
        // outside the pen table.
        if (rows[i] < 0 || rows[i] >= rowCount_) continue;
        const int p = RowToPen(rows[i], block_->FromMaterial);
        PrinterSettingsPen& pen = block_->Pens[p];
        pen.Power = ValueAtPosition(SliderPosition(kPower), kPowerUpper);
        pen.Speed = SpeedAtPosition(SliderPosition(kSpeed));
        pen.Rate = ValueAtPosition(SliderPosition(kRate), kRateUpper);
        pen.ZDisp = ValueAtPosition(SliderPosition(kZ), SliderUpper(kZ));
        if (laserColumn_ != 0) {
            const LRESULT laser = ::SendMessageW(laserCombo_, CB_GETCURSEL, 0, 0);
            // With no choice in the list the pen keeps its laser. Models without the column get 0.
            if (laser != CB_ERR) pen.Laser = static_cast<int32_t>(laser);
        } else {
            pen.Laser = 0;
        }
        if (airAssist_ != 0) {
            const LRESULT air = ::SendMessageW(airCombo_, CB_GETCURSEL, 0, 0);
            // AirAssist packs the kind above the flow. A list without a choice keeps that part of
            // the pen's old value; otherwise entry 1 gives (1 + 1) * 250 = 500, that is 50%, which
            // is joined to the kind by the or below.
            const int32_t kind = air != CB_ERR ? static_cast<int32_t>(air) : AirKind(pen.AirAssist);
            int32_t flow = pen.AirAssist & kAirFlowMask;
            const LRESULT entry = ::SendMessageW(flowCombo_, CB_GETCURSEL, 0, 0);
            if (::IsWindowEnabled(flowCombo_) && entry != CB_ERR)
                flow = static_cast<int32_t>(entry + 1) * kFlowStep;
            pen.AirAssist = (kind << kAirKindShift) | flow;
        } else {
            pen.AirAssist = 0;
        }
        StoreChosenPenMode(pen, p, chosen, printMode, DriverMode());
    }
    if (block_->SendZPos != static_cast<uint32_t>(zEnabled_)) ::SendMessageW(pens_, LB_SETSEL, TRUE, -1);
    // SendZPos is one flag for the whole block and not a pen field, so a change of it alters the Z
    // cell of every pen row, whichever rows were selected.
    block_->SendZPos = static_cast<uint32_t>(zEnabled_);
    DeselectAll();
    // The editors are disabled before the refresh, which makes RefreshEdits empty the boxes. The
    // next edit needs a new selection, and that loads the pen's stored values.
    EnableEditors(false);
    RefreshEdits();
    FillModeList(-1);
    for (const HWND combo : {laserCombo_, zCombo_, airCombo_, flowCombo_})
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

uint32_t AdvancedPage::ApplyPrintModeToPens() {
    const auto printMode = static_cast<uint32_t>(rasterPage_.CurrentPrintMode());
    // The namespace is needed: inside the class the bare name finds this member, which takes no
    // arguments, and hides the free function.
    zrvgui::ApplyPrintModeToPens(*block_, printMode);
    return printMode;
}

// Stores everything shown on the page. The mini pages write their values before SetPens, which
// also drops the selection, so after Apply the user has to select rows again to go on editing.
void AdvancedPage::ApplyChanges() {
    block_->MaterialCode = 0;  // the block no longer claims to be a database material
    rasterPage_.StoreValues();
    vectorPage_.StoreValues();
    efieldPage_.StoreValues();
    SetPens();
    const int language = efieldPage_.SelectedLanguage();
    // A negative answer means no language is selected, and the block keeps the one it has.
    if (language >= 0) block_->Language = static_cast<uint32_t>(language);
    if (DriverMode()) WriteSettingAsControlPanelUser(kLangKey, static_cast<int32_t>(block_->Language));
    // A property sheet creates a page's window when the page is first shown. Until then there is
    // no check box to read, and the stored unit must not be overwritten.
    if (efieldPage_.Initialised()) block_->MetricPage = efieldPage_.MetricChecked() ? 1 : 0;
    if (DriverMode()) WriteSettingAsControlPanelUser(kMetricKey, static_cast<int32_t>(block_->MetricPage));
    ::EnableWindow(apply_.GetHandle(), FALSE);
}

// The block is changed at once, without waiting for Apply. RefreshSelection then enables Apply,
// although no row is selected any more.
void AdvancedPage::SetDefaults() {
    ApplyAdvancedDefaults(*block_);
    DeselectAll();
    RefreshSelection();
    RefreshMiniPages();
}

// The dialog works on the page's block, and its answer decides just whether Apply is enabled.
void AdvancedPage::OpenHiddenDialog() {
    HiddenDialog dialog(block_, kHiddenUnchanged);
    if (dialog.Show(GetHandle()) == kHiddenChanged) EnableApply();
}

void AdvancedPage::LoadFile() {
    // The file dialog reports success even when cancelled: refresh in every case.
    LoadSettingsFile(*block_);
    // Dropping the selection first keeps old slider positions from being written over the loaded
    // pens: Set then has no row to act on, and a new selection loads the new values.
    DeselectAll();
    RefreshSelection();
    RefreshMiniPages();
}

// Pending edits are applied first so that the file holds what the page shows. As with Apply, this
// clears the material code and the row selection.
void AdvancedPage::SaveFile() {
    ApplyChanges();
    SaveSettingsFile(*block_);
}

// Hides the controls that an open list would cover and shows them again when it closes. Up to two
// windows lie below a list; which ones depends on the laser column and on air assist.
void AdvancedPage::OnComboDropDown(int id, bool dropped) {
    HWND below[2] = {};
    switch (id) {
    case IDC_AP_MODE:
        // An empty mode list has nothing to drop over the controls below, so they stay as they
        // are.
        if (::SendMessageW(modeCombo_, CB_GETCOUNT, 0, 0) <= 0) return;
        below[0] = Item(laserColumn_ != 0 ? IDC_AP_LASER_LABEL : IDC_AP_Z_LABEL);
        below[1] = laserColumn_ != 0 ? laserCombo_ : zCombo_;
        break;
    case IDC_AP_LASER: below[0] = zCombo_; break;
    case IDC_AP_Z:
        // Without air assist the controls below are hidden for good, and closing the list must not
        // bring them back.
        if (airAssist_ == 0) return;
        below[0] = Item(IDC_AP_AIR_LABEL);
        below[1] = airCombo_;
        break;
    case IDC_AP_AIR:
        if (airAssist_ == 0) return;
        below[0] = Item(IDC_AP_FLOW_LABEL);
        below[1] = flowCombo_;
        break;
    case IDC_AP_FLOW: below[0] = set_.GetHandle(); break;
    default: return;
    }
    for (const HWND window : below)
        if (window != nullptr) ShowIf(window, !dropped);
}

// Choosing on or off changes the page's flag but not the block, which gets it from SetPens. The
// slider goes back to the first selected pen's stored height, so a Z value entered but not yet set
// is lost.
void AdvancedPage::OnZChoice() {
    zEnabled_ = ::SendMessageW(zCombo_, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
    const BOOL on = zEnabled_ != 0;
    ::EnableWindow(edits_[kZ], on);
    ::EnableWindow(sliders_[kZ].Window(), on);
    ::EnableWindow(levels_[kZ].Button().GetHandle(), on);
    const int row = FirstSelectedRow();
    if (row >= 0 && row < rowCount_)
        SetSliderPosition(kZ, PositionOfValue(PenOfRow(row).ZDisp, SliderUpper(kZ)));
    RefreshEdit(kZ);
    levels_[kZ].Invalidate();
}

// Off has index 0 and no choice gives -1, so the flow list is enabled for air and gas alone. Its
// entry is taken from the pen's stored flow, not from what was last picked.
void AdvancedPage::OnAirChoice() {
    if (airAssist_ == 0) return;
    ::EnableWindow(flowCombo_, ::SendMessageW(airCombo_, CB_GETCURSEL, 0, 0) > 0);
    const int row = FirstSelectedRow();
    const bool valid = row >= 0 && row < rowCount_;
    ::SendMessageW(flowCombo_, CB_SETCURSEL, valid ? FlowListIndex(PenOfRow(row).AirAssist) : -1, 0);
}

INT_PTR AdvancedPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDOK:
    // The changes are stored before the base class sees the command, so whatever it does with it
    // finds the block up to date.
    case IDC_ZG_APPLY: ApplyChanges(); return PrinterPropPage::OnCommand(wParam, lParam);
    case IDC_AP_DEFAULTS: SetDefaults(); return 1;
    case IDC_AP_PENS:
        if (code == LBN_SELCHANGE) RefreshSelection();
        return 1;
    case IDC_AP_POWER_EDIT:
    case IDC_AP_SPEED_EDIT:
    case IDC_AP_RATE_EDIT:
    case IDC_AP_Z_EDIT:
        // The value is taken when the focus leaves and not at each keystroke, since half-typed
        // text would be replaced by RefreshEdit. Other edit notifications are ignored.
        if (code == EN_KILLFOCUS)
            for (int i = 0; i < kSliders; ++i)
                if (kEditIds[i] == id) TakeTypedValue(i);
        return 1;
    case IDC_AP_MODE:
    case IDC_AP_Z:
    case IDC_AP_AIR:
    case IDC_AP_LASER:
    case IDC_AP_FLOW:
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) OnComboDropDown(id, code == CBN_DROPDOWN);
        if (code == CBN_SELENDOK && id == IDC_AP_Z) OnZChoice();
        if (code == CBN_SELENDOK && id == IDC_AP_AIR) OnAirChoice();
        return 1;
    case IDC_AP_SET: SetPens(); return 1;
    case IDC_AP_HIDDEN: OpenHiddenDialog(); return 1;
    case IDC_ZG_LOAD: LoadFile(); return 1;
    case IDC_ZG_SAVE: SaveFile(); return 1;
    default: return PrinterPropPage::OnCommand(wParam, lParam);
    }
}

// Sends each draw request to the object that owns the control id. Fixed ids are tried first, then
// the arrays, and an id found in neither goes to the base class.
INT_PTR AdvancedPage::OnDrawItem(UINT controlId, DRAWITEMSTRUCT* item) {
    const int id = static_cast<int>(controlId);
    switch (id) {
    case IDC_AP_DEFAULTS: defaults_.DrawItem(item, false); return 1;
    case IDC_AP_SET: set_.DrawItem(item, false); return 1;
    case IDC_ZG_APPLY: apply_.DrawItem(item, false); return 1;
    case IDC_AP_PENS: DrawPenRow(item); return 1;
    case IDC_AP_LINE_LEFT:
    case IDC_AP_LINE_MIDDLE: DrawEdgeV(item, kEdgeDark, kEdgeMid); return 1;
    // The right line has its two shades swapped, so it mirrors the left one.
    case IDC_AP_LINE_RIGHT: DrawEdgeV(item, kEdgeMid, kEdgeDark); return 1;
    case IDC_AP_LINE_BOTTOM: DrawEdgeH(item, kLightDialogColour, kEdgeMid); return 1;
    default: break;
    }
    for (int i = 0; i < kHeaders; ++i)
        if (kHeaderIds[i] == id) {
            headers_[i].Draw(item);
            return 1;
        }
    for (int i = 0; i < kComboLabels; ++i)
        if (kComboLabelIds[i] == id) {
            comboLabels_[i].Draw(item);
            return 1;
        }
    for (int i = 0; i < kSliders; ++i) {
        if (kCaptionIds[i] == id) {
            sliderCaptions_[i].Draw(item);
            return 1;
        }
        if (kLevelIds[i] == id) {
            levels_[i].Draw(item, IDB_AP_LEVEL);
            return 1;
        }
        if (kSliderIds[i] == id) {
            DrawSliderPart(item);
            // The slider sends its WM_DRAWITEM itself and reads the answer: a
            // dialog answers through its message result.
            ::SetWindowLongPtrW(GetHandle(), DWLP_MSGRESULT, 1);
            return 1;
        }
    }
    for (int i = 0; i < kFramePieces; ++i)
        if (kFrameIds[i] == id) {
            framePieces_[i].DrawItem(item, false);
            return 1;
        }
    return PrinterPropPage::OnDrawItem(controlId, item);
}

// The slider's parts are windows of the slider library: their bitmaps are
// this library's, so the page draws them itself rather than through the
// parts' own module.
void AdvancedPage::DrawSliderPart(const DRAWITEMSTRUCT* item) const {
    // CtlID is the part's number, from 0 for the body to 3 for the thumb, and indexes the array
    // below. Requests that do not ask for the entire part to be drawn are skipped.
    if (item == nullptr || item->CtlID >= 4 || (item->itemAction & ODA_DRAWENTIRE) == 0) return;
    const ButtonBitmaps* looks[4] = {&kBodyBitmaps, &kLowBitmaps, &kHighBitmaps, &kThumbBitmaps};
    const ButtonBitmaps& look = *looks[item->CtlID];
    // The first matching state wins, so a disabled part looks disabled even when it is also
    // pressed or under the mouse.
    const int id = (item->itemState & ODS_DISABLED) != 0   ? look.disabled
                   : (item->itemState & ODS_SELECTED) != 0 ? look.pressed
                   : (item->itemState & ODS_HOTLIGHT) != 0 ? look.hover
                                                           : look.normal;
    const auto bitmap = static_cast<HBITMAP>(
        ::LoadImageW(GetInstance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (bitmap == nullptr) return;
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof info, &info);
    const HDC source = ::CreateCompatibleDC(item->hDC);
    if (source != nullptr) {
        // The old bitmap is selected back before the clean-up, because a bitmap still selected
        // into a device context cannot be deleted.
        const HGDIOBJ old = ::SelectObject(source, bitmap);
        const RECT& r = item->rcItem;
        ::StretchBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, info.bmWidth,
                     info.bmHeight, SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
    }
    ::DeleteObject(bitmap);
}

// Paints the row into a memory canvas and copies it to the list in one step, so the background is
// not seen without its text. An item number of -1 stands for an empty list.
void AdvancedPage::DrawPenRow(const DRAWITEMSTRUCT* item) {
    if (item == nullptr || item->itemID == static_cast<UINT>(-1)) return;
    const int row = static_cast<int>(item->itemID);
    const RECT& r = item->rcItem;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // In clip art mode just row 0 is shown. The others are filled with the page's light brush,
    // even if they have a pen.
    if (rasterPage_.CurrentPrintMode() == static_cast<int>(kPrintClipArt) && row != 0) {
        ::FillRect(item->hDC, &r, GetLightBrush());
        return;
    }
    MemoryCanvas canvas(item->hDC, width, height);
    if (!canvas.Ready()) return;
    const HDC dc = canvas.Dc();
    // An error answer is negative and so counts as not selected.
    const bool selected = ::SendMessageW(pens_, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0;
    const COLORREF background = selected ? kSelectedRow : (row % 2 != 0 ? kOddRow : kLightDialogColour);
    const HBRUSH brush = ::CreateSolidBrush(background);
    const RECT all = {0, 0, width, height};
    if (brush != nullptr) {
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
    }
    // Rows past the count end up with the background alone. The test also guards the swatch and
    // name arrays: in material mode they have kMaterialPenRows entries, which rowCount_ must not
    // exceed.
    if (row < rowCount_) {
        const bool material = block_->FromMaterial != 0;
        const int swatch = material ? (selected ? kMaterialSelectedSwatches[row] : kMaterialSwatches[row])
                                    : (selected ? kSelectedSwatches[row] : kSwatches[row]);
        const auto bitmap = static_cast<HBITMAP>(
            ::LoadImageW(GetInstance(), MAKEINTRESOURCEW(swatch), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
        if (bitmap != nullptr) {
            BITMAP info = {};
            ::GetObjectW(bitmap, sizeof info, &info);
            const HDC source = ::CreateCompatibleDC(dc);
            if (source != nullptr) {
                const HGDIOBJ old = ::SelectObject(source, bitmap);
                ::BitBlt(dc, kSwatchLeft, (height - info.bmHeight) / 2, info.bmWidth, info.bmHeight, source,
                         0, 0, SRCCOPY);
                ::SelectObject(source, old);
                ::DeleteDC(source);
            }
            ::DeleteObject(bitmap);
        }
        const PrinterSettingsPen& pen = PenOfRow(row);
        const HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, selected ? kPageWhite : kPageBlack);
        // Takes a column's left and right from its heading's window, converted to the list's
        // coordinates, so the cells stay under their headings if these are moved. With quarterIn a
        // heading from 100 to 180 gives a cell that ends at 160.
        const auto cell = [&](int head, const std::wstring& text, UINT align, bool quarterIn) {
            if (text.empty()) return;
            RECT span = {};
            ::GetWindowRect(Item(head), &span);
            ::MapWindowPoints(nullptr, pens_, reinterpret_cast<POINT*>(&span), 2);
            RECT box = {span.left, 0, span.right, height};
            if (quarterIn) box.right -= (span.right - span.left) / 4;
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                        DT_SINGLELINE | DT_VCENTER | align);
        };
        cell(IDC_AP_HEAD_COLOR, LibraryText(material ? kMaterialPenNames[row] : kPenNames[row]), DT_LEFT,
             false);
        // A mode outside the known range gives an empty cell, since its number would lead to an
        // unrelated string.
        cell(IDC_AP_HEAD_MODE, pen.Mode < kPenModes ? LibraryText(IDS_AP_RASTER_VECTOR + pen.Mode) : L"",
             DT_LEFT, false);
        cell(IDC_AP_HEAD_POWER, PageWide(PowerText(pen.Power)), DT_RIGHT, false);
        cell(IDC_AP_HEAD_SPEED, PageWide(SpeedText(pen.Speed)), DT_RIGHT, true);
        cell(IDC_AP_HEAD_PPI, std::to_wstring(pen.Rate), DT_RIGHT, false);
        cell(IDC_AP_HEAD_Z, ZCellText(pen.ZDisp), DT_CENTER, false);
        if (airAssist_ != 0)
            cell(IDC_AP_HEAD_FLOW,
                 AirKind(pen.AirAssist) == 0 ? LibraryText(IDS_ZG_OFF) : PageWide(FlowText(pen.AirAssist)),
                 DT_CENTER, false);
        // The range test comes before the lookup because Laser is read from the block and
        // kLaserNames has three entries.
        if (laserColumn_ != 0 && pen.Laser >= 0 && pen.Laser < 3)
            cell(IDC_AP_HEAD_LASER, LibraryText(kLaserNames[pen.Laser]), DT_CENTER, false);
        ::SelectObject(dc, oldFont);
    }
    canvas.CopyTo(item->hDC, r.left, r.top);
}

}  // namespace klv::zrvgui
