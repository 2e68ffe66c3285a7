#pragma once
// The open and save file dialog with its localised filter list and title.
#include <windows.h>
#include <commdlg.h>
#include <cderr.h>

#include <cstdint>

#include "common/framework/StringSource.h"

namespace klv {

struct FileDialogRequest {
    wchar_t file[MAX_PATH];    // in: initial name (may be empty or a pattern); out: the chosen path
    const wchar_t* extension;  // default extension without the dot, e.g. L"emf"
    uint32_t filterTextId;     // description of the main filter
    uint32_t titleId;          // dialog title
    uint32_t allFilesTextId;   // description of a second "*.*" filter, or 0 for none
};

// The system calls the dialog makes; tests replace them.
struct FileDialogCalls {
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEW*);
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*);
    DWORD(WINAPI* extendedError)();
};
const FileDialogCalls& SystemFileDialogCalls();

// True when the user chose a file (its path is then in request.file). A save
// whose initial name the dialog rejects is shown once more on "temp." + the
// extension.
bool ShowFileDialog(HWND owner, FileDialogRequest& request, bool save, const StringSource& strings,
                    const FileDialogCalls& calls = SystemFileDialogCalls());

}  // namespace klv
