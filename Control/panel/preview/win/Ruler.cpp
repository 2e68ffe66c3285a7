/*
 * Paints black ruler bands above and to the left of a plot rectangle, with ticks, numbers and
 * halves in white, and a separate units label. Draw fills the bands and lets ComputeRulerUnits
 * choose the spacing; MarkRuler then turns each axis into ticks and labels, and the code here only
 * places them with GDI calls. Drawing state that Draw changes for the marks is undone through a
 * saved device context, while pens and fonts live in small scopes that restore and delete them.
 */
#include "Control/panel/preview/win/Ruler.h"

#include <string>

#include "Control/localisation/win/ModuleStrings.h"
#include "Control/panel/preview/PreviewGeometry.h"
#include "Control/panel/preview/RulerMarks.h"

namespace klv {

namespace {

constexpr COLORREF kBandColour = RGB(0, 0, 0);
constexpr COLORREF kEdgeColour = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kMarkColour = RGB(0xFF, 0xFF, 0xFF);
// Fonts (pixels): the numbers and "1/2" along X; rotated along Y (height x width).
constexpr int kNumberHeight = 15, kHalfHeight = 11;
constexpr int kRotatedNumberHeight = 12, kRotatedNumberWidth = 5;
constexpr int kRotatedHalfHeight = 9, kRotatedHalfWidth = 4;
constexpr int kRotated = 900;  // tenths of a degree
constexpr int kLabelHeight = 13;
// Text placement in the bands.
constexpr int kHalfLabelDown = 7;
constexpr int kVerticalNumberIn = 12;
// The rotated text is right-aligned, so it hangs down from its anchor. Raising the anchor 3 pixels
// per character roughly centres it on the tick: a four-character number starts 12 pixels above.
constexpr int kVerticalCharacterStep = 3;
constexpr int kVerticalHalfIn = 20, kVerticalHalfUp = 6;
constexpr int kLabelChars = 64;

// A GDI object selected into a device context for a scope.
class Selected {
public:
    // Takes ownership of the object, so pass only one made for this use, not a stock or shared
    // one. A null object selects nothing and leaves the current one in place.
    Selected(HDC dc, HGDIOBJ object)
        : dc_(dc)
        , object_(object)
        , old_(object ? ::SelectObject(dc, object) : nullptr) {}
    ~Selected() {
        // The old object goes back first, because a pen or font must not be deleted while it is
        // selected.
        if (old_ != nullptr) ::SelectObject(dc_, old_);
        if (object_ != nullptr) ::DeleteObject(object_);
    }
    // A copy would restore and delete the same object twice.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ old_;
};

// The angle serves as both escapement and orientation, so characters turn with their line. A width
// of 0 lets GDI pick the natural one. The caller owns the font and here hands it to Selected.
HFONT MakeFont(int height, int width, int angle) {
    return ::CreateFontW(-height, width, angle, angle, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, nullptr);
}

// LineTo leaves out the end point, so a tick of length 5 covers exactly 5 pixels.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
}

void Text(HDC dc, int x, int y, const std::u16string& text) {
    ::TextOutW(dc, x, y, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
}

}  // namespace

// The plot extended by both bands, not the plot alone; Draw uses it as its clip.
RECT Ruler::GetPlotRect() const {
    return {plot_.left - kRulerBand, plot_.top - kRulerBand, plot_.right, plot_.bottom};
}

void Ruler::Draw(const RECT& shown, double xScale, double yScale, int32_t unitsPerInchX,
                 int32_t unitsPerInchY) {
    const int bandTop = plot_.top - kRulerBand, bandLeft = plot_.left - kRulerBand;
    const HBRUSH band = ::CreateSolidBrush(kBandColour);
    // Each band stops a pixel short of the plot to leave room for the grey edge. With the plot's
    // top at 40, the band fills rows up to 38 and the edge lies on row 39.
    const RECT top = {bandLeft, bandTop, plot_.right, plot_.top - 1};
    const RECT left = {bandLeft, bandTop, plot_.left - 1, plot_.bottom};
    if (band != nullptr) {
        ::FillRect(dc_, &top, band);
        ::FillRect(dc_, &left, band);
        ::DeleteObject(band);
    }
    {
        // The block ends the pen's life here, before the state is saved below.
        Selected edge(dc_, ::CreatePen(PS_SOLID, 1, kEdgeColour));
        ::MoveToEx(dc_, plot_.right, plot_.top - 1, nullptr);
        ::LineTo(dc_, plot_.left - 1, plot_.top - 1);
        ::LineTo(dc_, plot_.left - 1, plot_.bottom);
    }
    // Covers the clip, text colours and alignment set from here on. The clip keeps labels near the
    // ends of an axis from spilling outside the ruler and plot.
    const int saved = ::SaveDC(dc_);
    const RECT clip = GetPlotRect();
    ::IntersectClipRect(dc_, clip.left, clip.top, clip.right, clip.bottom);

    RulerUnits units;
    // Without usable units the bands and edge remain, just unmarked. Converting to double before
    // subtracting avoids integer overflow on extreme rectangles.
    if (ComputeRulerUnits(static_cast<double>(shown.right) - shown.left,
                          static_cast<double>(shown.bottom) - shown.top, plot_.right - plot_.left,
                          plot_.bottom - plot_.top, unitsPerInchX, unitsPerInchY, metric_, units)) {
        Selected pen(dc_, ::CreatePen(PS_SOLID, 1, kMarkColour));
        ::SetTextColor(dc_, kMarkColour);
        ::SetBkColor(dc_, kBandColour);
        ::SetBkMode(dc_, OPAQUE);

        RulerAxis x;
        x.shownLow = shown.left;
        x.shownHigh = shown.right;
        x.scale = xScale;
        x.plotLow = plot_.left;
        x.plotHigh = plot_.right;
        const RulerMarks across = MarkRuler(x, units.unit, units.pixelsPerUnitX, metric_);
        for (const RulerTick& t : across.ticks)
            Line(dc_, t.at, bandTop + t.from, t.at, bandTop + t.from + t.length);
        {
            ::SetTextAlign(dc_, TA_CENTER | TA_TOP);
            // Numbers and halves are drawn in separate passes, so each font is created and
            // selected once per axis.
            Selected numbers(dc_, MakeFont(kNumberHeight, 0, 0));
            for (const RulerLabel& l : across.labels)
                if (!l.half) Text(dc_, l.at, bandTop, l.text);
        }
        {
            Selected halves(dc_, MakeFont(kHalfHeight, 0, 0));
            for (const RulerLabel& l : across.labels)
                if (l.half) Text(dc_, l.at, bandTop + kHalfLabelDown, l.text);
        }

        RulerAxis y;
        y.shownLow = shown.top;
        y.shownHigh = shown.bottom;
        y.scale = yScale;
        y.plotLow = plot_.top;
        y.plotHigh = plot_.bottom;
        y.vertical = true;
        // The vertical axis has its own unit and pixel spacing, since the scales of the two axes
        // can differ.
        const RulerMarks down = MarkRuler(y, units.unitY, units.pixelsPerUnitY, metric_);
        for (const RulerTick& t : down.ticks)
            Line(dc_, bandLeft + t.from, t.at, bandLeft + t.from + t.length, t.at);
        ::SetTextAlign(dc_, TA_BASELINE | TA_RIGHT);
        {
            Selected numbers(dc_, MakeFont(kRotatedNumberHeight, kRotatedNumberWidth, kRotated));
            for (const RulerLabel& l : down.labels)
                if (!l.half)
                    Text(dc_, bandLeft + kVerticalNumberIn,
                         l.at - kVerticalCharacterStep * static_cast<int>(l.text.size()), l.text);
        }
        {
            Selected halves(dc_, MakeFont(kRotatedHalfHeight, kRotatedHalfWidth, kRotated));
            for (const RulerLabel& l : down.labels)
                if (l.half) Text(dc_, bandLeft + kVerticalHalfIn, l.at - kVerticalHalfUp, l.text);
        }
    }
    ::RestoreDC(dc_, saved);
}

// Draws nothing when PlaceUnitsLabel finds no place for the label. It runs outside Draw's clip, so
// the text is not cut at the ruler's edges.
void Ruler::DrawUnitsLabel() {
    const UnitsLabel label = PlaceUnitsLabel(plot_.left, plot_.top, plot_.right, metric_);
    if (!label.shown) return;
    // Zeroed, so the length taken below is 0 if the loader writes nothing.
    wchar_t text[kLabelChars] = {};
    LoadLocalizedString(static_cast<UINT>(label.stringId), text, kLabelChars);
    Selected font(dc_, MakeFont(kLabelHeight, 0, 0));
    ::SetTextColor(dc_, kMarkColour);
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextAlign(dc_, label.rightAligned ? (TA_RIGHT | TA_TOP) : (TA_CENTER | TA_BASELINE));
    ::TextOutW(dc_, label.x, label.y, text, static_cast<int>(wcslen(text)));
}

}  // namespace klv
