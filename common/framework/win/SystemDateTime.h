#pragma once
// Date text straight from a SYSTEMTIME.
#include <windows.h>

#include "common/framework/DateText.h"

namespace klv {

inline DateTime ToDateTime(const SYSTEMTIME& t) {
    return DateTime{t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace klv
