#pragma once
// The signal program's command line: a first word (not used) and three signed
// decimal numbers, the message, its wParam and its lParam.
#include <cstdint>
#include <string_view>

namespace klv {

struct SignalRequest {
    uint32_t message = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
};

// Reads the line the way "%s %d %d %d" does (the word at most 259 characters);
// true only when all four fields were read. A number beyond 32 bits is not read.
bool ParseSignalCommandLine(std::u16string_view line, SignalRequest& request);

}  // namespace klv
