/*
 * Joins a registered folder and a bare file name into a full path, refusing input that would leave
 * the result relative or move it to another folder.
 */
#include "driver/ui/LibraryPath.h"

namespace klv {

// "C:\" alone passes, but "C:name" does not, because Windows resolves it against that drive's
// current folder. Forward slashes are not accepted as separators here.
bool IsFullFolderPath(std::u16string_view folder) {
    if (folder.size() >= 3 && folder[1] == u':' && folder[2] == u'\\') {
        const char16_t drive = folder[0];
        return (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
    }
    return folder.size() > 2 && folder[0] == u'\\' && folder[1] == u'\\' && folder[2] != u'\\';
}

bool LibraryPathInFolder(std::u16string_view folder, std::u16string_view file, char16_t* path,
                         size_t capacity) {
    if (path == nullptr || capacity == 0) return false;
    path[0] = u'\0';
    if (!IsFullFolderPath(folder) || file.empty()) return false;
    for (char16_t c : file) {
        if (c == u'\\' || c == u'/' || c == u':') return false;
    }
    while (folder.size() > 3 && folder.back() == u'\\') folder.remove_suffix(1);
    // Trimming stops at three characters, so "C:\" keeps its root backslash and needs no
    // separator, while "C:\A\" was cut to "C:\A" and needs one.
    const bool separator = folder.back() != u'\\';
    const size_t length = folder.size() + (separator ? 1 : 0) + file.size();
    // The size is checked before any copying, so a failure leaves the path empty rather than cut
    // short.
    if (length + 1 > capacity) return false;
    size_t at = 0;
    for (char16_t c : folder) path[at++] = c;
    if (separator) path[at++] = u'\\';
    for (char16_t c : file) path[at++] = c;
    path[at] = u'\0';
    return true;
}

}  // namespace klv
