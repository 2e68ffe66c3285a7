#pragma once
// Locale-aware comparisons of wide texts in the user's default locale.
namespace klv {

// -1, 0 or 1 for less, equal, greater over the first length characters of
// each text (-1: the whole zero-terminated texts); -2 when the system call
// fails. Callers that test for a match treat any non-zero result as unequal.
int CompareText(const wchar_t* a, const wchar_t* b, int length);

// As CompareText, ignoring the case of letters.
int CompareNoCase(const wchar_t* a, const wchar_t* b, int length);

}  // namespace klv
