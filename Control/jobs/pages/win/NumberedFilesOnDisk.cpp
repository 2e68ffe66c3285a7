/*
 * Connects the numbered-file routines to the Windows file system. The wide-string entry points
 * turn their arguments into UTF-16 views and pass them, with a stateless SystemFiles object, to
 * the overloads that take a file system.
 */
#include "Control/jobs/pages/win/NumberedFilesOnDisk.h"

#include <windows.h>

#include "Control/jobs/pages/NumberedFiles.h"

namespace klv {
namespace {

// Relies on wchar_t being 16 bits, as on Windows; the pointer lives only as long as the string.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string_view U(const wchar_t* text) {
    // Borrows the caller's characters, which must be non-null and terminated for wcslen.
    return std::u16string_view(reinterpret_cast<const char16_t*>(text), wcslen(text));
}

class SystemFiles : public NumberedFileSystem {
public:
    bool Exists(const std::u16string& path) override {
        return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES;
    }
    void Copy(const std::u16string& from, const std::u16string& to) override {
        // FALSE lets the copy replace an existing target.
        CopyFileW(W(from), W(to), FALSE);
    }
    void Delete(const std::u16string& path) override { DeleteFileW(W(path)); }
};

}  // namespace

void CopyNumberedFiles(const wchar_t* source, const wchar_t* target, const wchar_t* extension) {
    SystemFiles files;
    // The extra argument selects the file-system overload, so this is no recursion.
    CopyNumberedFiles(U(source), U(target), U(extension), files);
}

void DeleteNumberedFiles(const wchar_t* name, const wchar_t* extension) {
    SystemFiles files;
    DeleteNumberedFiles(U(name), U(extension), files);
}

}  // namespace klv
