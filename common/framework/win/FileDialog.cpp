/*
 * Shows the system's open or save dialog for a request and leaves the chosen path in the request's
 * own buffer. The filter list and title come from the string source, and the system calls go
 * through a table of function pointers. A save can show the dialog twice, an open only once.
 */
#include "common/framework/win/FileDialog.h"

#include <cwchar>
#include <string>

#include "common/framework/FileDialogFilter.h"

namespace klv {

#ifndef _WIN64
static_assert(sizeof(OPENFILENAMEW) == 88, "the full-size OPENFILENAMEW");
#endif

const FileDialogCalls& SystemFileDialogCalls() {
    static const FileDialogCalls calls = {GetSaveFileNameW, GetOpenFileNameW, CommDlgExtendedError};
    return calls;
}

static std::u16string AsU16(const wchar_t* text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), wcslen(text));
}

bool ShowFileDialog(HWND owner, FileDialogRequest& request, bool save, const StringSource& strings,
                    const FileDialogCalls& calls) {
    // The dialog structure only points to the filter and title, so both locals have to live until
    // the last call below.
    const std::u16string filter = BuildFileDialogFilter(strings, request.filterTextId,
                                                        AsU16(request.extension), request.allFilesTextId);
    char16_t title[256] = {};
    strings.Load(request.titleId, title, 256);

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(OPENFILENAMEW);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = reinterpret_cast<const wchar_t*>(filter.c_str());
    dialog.lpstrFile = request.file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = reinterpret_cast<const wchar_t*>(title);
    dialog.lpstrDefExt = request.extension;
    dialog.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST)
                        : (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);

    if (!save) return calls.getOpenFileName(&dialog) != FALSE;
    // Cancelling also returns FALSE, but then the extended error is 0, so only a rejected initial
    // name goes on to the retry.
    if (calls.getSaveFileName(&dialog)) return true;
    if (calls.extendedError() != FNERR_INVALIDFILENAME) return false;
    const std::wstring retryName = std::wstring(L"temp.") + request.extension;
    // The structure already points to this buffer, so overwriting it changes the initial name of
    // the second dialog: with the extension "emf" it becomes "temp.emf".
    wcsncpy(request.file, retryName.c_str(), MAX_PATH - 1);
    request.file[MAX_PATH - 1] = L'\0';
    return calls.getSaveFileName(&dialog) != FALSE;
}

}  // namespace klv
