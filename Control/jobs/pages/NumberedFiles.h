#pragma once
// Families of numbered files that share a stem: file n is stem + "_" + n +
// extension (a job's page thumbnails "job.TMP_1.BMP", "job.TMP_2.BMP", ...).
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

// The name up to the last occurrence of the extension when that occurrence
// starts after the first character; otherwise the whole name.
std::u16string NumberedFileStem(std::u16string_view name, std::u16string_view extension);
std::u16string NumberedFileName(std::u16string_view stem, uint32_t number, std::u16string_view extension);

// The file operations the family helpers need; failures are not reported.
class NumberedFileSystem {
public:
    virtual bool Exists(const std::u16string& path) = 0;
    virtual void Copy(const std::u16string& from, const std::u16string& to) = 0;  // overwrites
    virtual void Delete(const std::u16string& path) = 0;

protected:
    ~NumberedFileSystem() = default;
};

// Copies source's family to target's, number by number, stopping at the
// first number without a source file.
void CopyNumberedFiles(std::u16string_view source, std::u16string_view target, std::u16string_view extension,
                       NumberedFileSystem& files);

// Deletes the family, stopping at the first number without a file.
void DeleteNumberedFiles(std::u16string_view name, std::u16string_view extension, NumberedFileSystem& files);

}  // namespace klv
