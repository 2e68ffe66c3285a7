/*
 * Picks the table of print calls for a focus job: the one the main module exports when its
 * function returns a table, otherwise the GDI functions listed here.
 */
#include "driver/ui/win/FocusPrint.h"

namespace klv {
namespace {

const FocusPrintCalls kGdiFocusPrint = {CreateDCW, StartDocW, ExtEscape, StartPage,
                                        EndPage,   EndDoc,    DeleteDC};

}  // namespace

const FocusPrintCalls& CurrentFocusPrintCalls() {
    const auto exported = reinterpret_cast<FocusPrintCallsExport>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), kFocusPrintCallsExport)));
    const FocusPrintCalls* calls = exported ? exported() : nullptr;
    return calls ? *calls : kGdiFocusPrint;
}

}  // namespace klv
