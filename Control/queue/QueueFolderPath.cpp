/*
 * Builds the path of a numbered file from a folder and a position, and decides from the text
 * alone, without touching the disk, whether a path lies directly inside a folder.
 */
#include "Control/queue/QueueFolderPath.h"

#include <cstdio>

#include "common/base/Utf16.h"

namespace klv {

std::u16string InfoFileName(std::u16string_view folder, uint32_t position) {
    char name[24];
    std::snprintf(name, sizeof name, "\\~KLV%03u.DAT", static_cast<unsigned>(position));
    return std::u16string(folder) + WidenAscii(name);
}

bool IsFileInFolder(std::u16string_view folder, std::u16string_view path) {
    // The 2 stands for the backslash and at least one name character; it also keeps
    // path[folder.size()] in range.
    if (folder.empty() || path.size() < folder.size() + 2) return false;
    if (!EqualsNoCase(path.substr(0, folder.size()), folder) || path[folder.size()] != u'\\') return false;
    const std::u16string_view name = path.substr(folder.size() + 1);
    if (name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c < 0x20) return false;
    return true;
}

}  // namespace klv
