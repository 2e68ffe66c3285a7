#pragma once
// The manual focus position rows of the BRX and ZRV system pages: where the
// head goes when the lens is focused, X and Y in the current units, each
// with a spinner of one mil. Nothing is stored until the page applies.
#include <windows.h>

#include <cstdint>

#include "Control/panel/sheet/win/SheetContext.h"

namespace klv {

class ManualFocusRows {
public:
    // Captions and fonts, then both values shown.
    void Init(HWND page, const SheetContext& context);
    // The edits' texts back in mils (the shown units).
    int32_t ReadX() const;
    int32_t ReadY() const;
    void Show(int32_t xMils, int32_t yMils) const;
    // EN_KILLFOCUS of an edit and a spinner's step; true when the control was one of these rows'.
    bool OnEditLeft(int id) const;
    bool OnSpin(int spinnerId, bool up) const;
    // Stores a changed pair that lies within the table; true when it did
    // (the caller announces it). The pair is shown again either way.
    bool Apply() const;
    // Enabled with the engraver; values shown again when they come back.
    void Enable(bool ready) const;
    // Read before the units change, shown after.
    void ReadBoth(int32_t& x, int32_t& y) const;

private:
    int32_t LimitX() const;
    int32_t LimitY() const;
    HWND Item(int id) const { return ::GetDlgItem(page_, id); }

    HWND page_ = nullptr;
    PanelState* state_ = nullptr;
};

}  // namespace klv
