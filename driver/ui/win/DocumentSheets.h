#pragma once
// The sheets' reasons and save callbacks (the exports call these).
#include <windows.h>
#include <compstui.h>

namespace klv {

struct PrinterInfo;

// One reason of a document or printer sheet: INIT builds the pages of the
// record's user-interface class (the first page carrying `save`), the info
// header titles the sheet, SET_RESULT keeps the result, DESTROY frees the
// sheet state.
LONG DocumentPropSheetUI(PROPSHEETUI_INFO* sheetInfo, LPARAM lParam, PrinterInfo* info, _CPSUICALLBACK save,
                         const wchar_t* title);

// The document sheets' save: an edited record is handed to the caller and
// stored, without its dirty flag.
LONG CALLBACK DPCallback(CPSUICBPARAM* param);

// The printer sheet's Apply: the printer is published again.
LONG CALLBACK DeviceSheetCallback(CPSUICBPARAM* param);

}  // namespace klv
