#pragma once
// How the field view page prints its "Focus File": the GDI calls on the
// engraver's own printer, gathered in one table. A program that cannot give
// a printer device context of the graphics driver (the test bed under Wine)
// supplies its own table by exporting "KlvFocusPrintCalls" from its main
// module; every other program prints through GDI.
#include <windows.h>

namespace klv {

struct FocusPrintCalls {
    HDC(WINAPI* createDC)(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* settings);
    int(WINAPI* startDoc)(HDC dc, const DOCINFOW* document);
    int(WINAPI* extEscape)(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);
    int(WINAPI* startPage)(HDC dc);
    int(WINAPI* endPage)(HDC dc);
    int(WINAPI* endDoc)(HDC dc);
    BOOL(WINAPI* deleteDC)(HDC dc);
};

// What the program's main module exports to print instead of GDI.
// A C function (no stdcall decoration), so one name serves both widths.
using FocusPrintCallsExport = const FocusPrintCalls* (*)();
constexpr char kFocusPrintCallsExport[] = "KlvFocusPrintCalls";

// The program's table, else GDI's.
const FocusPrintCalls& CurrentFocusPrintCalls();

}  // namespace klv
