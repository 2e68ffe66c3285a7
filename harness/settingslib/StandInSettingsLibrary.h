#pragma once
// The test's side of the stand-in printer settings library (ZRVGUI.DLL). A
// test loads the same file the control panel loads (one module in the
// process), plans what the library does and reads what it received. The
// library itself exports "_LaunchPrinterUI@8" as the real one does.
//
// A launch checks Size (any other value: result 2 at once), records the block
// and opens its sheet, a top-level window titled "KLVGUI PROPSHEET" with a
// Cancel button (IDCANCEL), on the calling thread, with its own message loop.
// While it is open the test commits (each commit copies the planned values
// into the caller's block and sends WM_COMMAND IDOK to the parent) and closes
// it (IDCANCEL, or StandInClose). The launch returns 1 when anything was
// committed, else 2; a planned result overrides that.
//
// A test in another process (the end-to-end runs, where the control panel
// loads the library) edits as an operator would: it sends the sheet
// WM_COPYDATA of kind kStandInEditPenPower carrying a StandInPenPower, and
// the sheet commits the caller's block with that one pen's power changed
// (the send answers 1 once the caller has taken the commit, 0 when the pen
// or the data is wrong or no launch is under way).
#include <windows.h>

#include "common/settings/PrinterSettings.h"

namespace klv::test {

constexpr wchar_t kStandInSheetTitle[] = L"KLVGUI PROPSHEET";
constexpr int kStandInKeepResult = -1;
// WM_COPYDATA's dwData for a pen's power edited from another process.
constexpr ULONG_PTR kStandInEditPenPower = 0x4B50454E;
struct StandInPenPower {
    uint32_t pen;    // 0..7
    uint32_t power;  // tenths of a percent, as the block's pens
};

// The stand-in's controls, as its exports.
struct StandInSettingsLibrary {
    // Loads the file and finds the exports; false when anything is missing.
    bool Load(const wchar_t* path);
    ~StandInSettingsLibrary();

    // What the next commits copy into the caller's block (whole).
    void (*PlanCommit)(const PrinterSettings* values) = nullptr;
    // The result of the next launches (kStandInKeepResult: 1 or 2 as above;
    // 0 returns at once without a sheet, as a broken library would).
    void (*PlanResult)(int result) = nullptr;
    // The sheet of the launch under way, or none.
    HWND (*Sheet)() = nullptr;
    // Commits once (from the sheet's own thread); false when no sheet is open.
    BOOL (*Commit)() = nullptr;
    // Closes the sheet as its Cancel button does.
    BOOL (*Close)() = nullptr;
    // Launches so far, and a copy of the last block received.
    int (*Received)(PrinterSettings* last) = nullptr;
    // Forgets the launches and plans.
    void (*Reset)() = nullptr;

    HMODULE module = nullptr;
};

}  // namespace klv::test
