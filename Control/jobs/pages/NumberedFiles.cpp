/*
 * Forms the names of a numbered file family and walks the family by probing numbers upward from 1.
 * Copying and deleting first reduce the given name to its stem, then rebuild a member's name from
 * stem, number and extension. No directory is listed, so members behind a gap are not reached.
 */
#include "Control/jobs/pages/NumberedFiles.h"

#include "common/base/Utf16.h"

namespace klv {

std::u16string NumberedFileStem(std::u16string_view name, std::u16string_view extension) {
    const size_t at = extension.empty() ? std::u16string_view::npos : name.rfind(extension);
    // A match at 0 would leave an empty stem, so ".BMP" stays whole.
    if (at == std::u16string_view::npos || at == 0) return std::u16string(name);
    return std::u16string(name.substr(0, at));
}

std::u16string NumberedFileName(std::u16string_view stem, uint32_t number, std::u16string_view extension) {
    std::u16string name(stem);
    name += u'_';
    name += WidenAscii(std::to_string(number));
    name += extension;
    return name;
}

void CopyNumberedFiles(std::u16string_view source, std::u16string_view target, std::u16string_view extension,
                       NumberedFileSystem& files) {
    const std::u16string from = NumberedFileStem(source, extension);
    const std::u16string to = NumberedFileStem(target, extension);
    // n wraps to 0 after the largest uint32_t, which ends the loop instead of starting the family
    // again.
    for (uint32_t n = 1; n != 0; ++n) {
        const std::u16string file = NumberedFileName(from, n, extension);
        if (!files.Exists(file)) return;
        files.Copy(file, NumberedFileName(to, n, extension));
    }
}

void DeleteNumberedFiles(std::u16string_view name, std::u16string_view extension, NumberedFileSystem& files) {
    const std::u16string stem = NumberedFileStem(name, extension);
    for (uint32_t n = 1; n != 0; ++n) {
        const std::u16string file = NumberedFileName(stem, n, extension);
        if (!files.Exists(file)) return;
        files.Delete(file);
    }
}

}  // namespace klv
