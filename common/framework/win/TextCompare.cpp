#include "common/framework/win/TextCompare.h"

#include <windows.h>

namespace klv {

// CompareStringW answers 1, 2, 3 for less, equal, greater and 0 on failure.
static int Compare(DWORD flags, const wchar_t* a, const wchar_t* b, int length) {
    return CompareStringW(LOCALE_USER_DEFAULT, flags, a, length, b, length) - 2;
}

int CompareText(const wchar_t* a, const wchar_t* b, int length) { return Compare(0, a, b, length); }
int CompareNoCase(const wchar_t* a, const wchar_t* b, int length) {
    return Compare(NORM_IGNORECASE, a, b, length);
}

}  // namespace klv
