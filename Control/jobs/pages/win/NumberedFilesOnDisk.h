#pragma once
// The numbered-file family helpers on the real file system.
namespace klv {

// Copies (overwriting) source stem_1.ext, _2, ... to the target's stem,
// stopping at the first missing source file; failures are not reported.
void CopyNumberedFiles(const wchar_t* source, const wchar_t* target, const wchar_t* extension);

// Deletes stem_1.ext, _2, ..., stopping at the first missing file.
void DeleteNumberedFiles(const wchar_t* name, const wchar_t* extension);

}  // namespace klv
