/*
 * Assembles the dialog's filter list in one string with embedded NULs. Because of these, its
 * length must come from size(), not from a search for the first NUL.
 */
#include "common/framework/FileDialogFilter.h"

#include <vector>

#include "common/base/Utf16.h"

namespace klv {

static void AppendLoaded(std::u16string& list, const StringSource& strings, uint32_t id, int capacity) {
    std::vector<char16_t> buffer(static_cast<size_t>(capacity), u'\0');
    strings.Load(id, buffer.data(), capacity);
    list.append(buffer.data(), BoundedLength(buffer.data(), buffer.size()));
    list += u'\0';
}

std::u16string BuildFileDialogFilter(const StringSource& strings, uint32_t filterTextId,
                                     std::u16string_view extension, uint32_t allFilesTextId) {
    std::u16string list;
    AppendLoaded(list, strings, filterTextId, kFilterTextCapacity);
    // Appending a literal leaves out its terminator, so each NUL is added by hand. For "bmp" the
    // pattern becomes "*.bmp" and one NUL.
    list += u"*.";
    list += extension;
    list += u'\0';
    if (allFilesTextId != 0) {
        AppendLoaded(list, strings, allFilesTextId, kAllFilesTextCapacity);
        list += u"*.*";
        list += u'\0';
    }
    list += u'\0';
    return list;
}

}  // namespace klv
