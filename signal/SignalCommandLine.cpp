/*
 * Parses the line with one index that only moves forward, through the word and then the three
 * numbers, so each read starts where the last one stopped.
 */
#include "signal/SignalCommandLine.h"

namespace klv {
namespace {

constexpr size_t kWordLimit = 259;

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

void SkipBlanks(std::u16string_view line, size_t& i) {
    while (i < line.size() && IsBlank(line[i])) ++i;
}

bool ReadNumber(std::u16string_view line, size_t& i, int32_t& value) {
    SkipBlanks(line, i);
    bool negative = false;
    if (i < line.size() && (line[i] == u'-' || line[i] == u'+')) negative = line[i++] == u'-';
    const size_t start = i;
    int64_t v = 0;
    while (i < line.size() && line[i] >= u'0' && line[i] <= u'9') {
        v = v * 10 + (line[i++] - u'0');
        // Leaving here keeps v from overflowing on long digit runs. 2147483648 itself must pass,
        // since -2147483648 is first read without its sign.
        if (v > INT64_C(0x80000000)) return false;
    }
    if (i == start) return false;
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

bool ParseSignalCommandLine(std::u16string_view line, SignalRequest& request) {
    size_t i = 0;
    SkipBlanks(line, i);
    const size_t word = i;
    while (i < line.size() && !IsBlank(line[i]) && i - word < kWordLimit) ++i;
    if (i == word) return false;
    int32_t message = 0;
    SignalRequest r;
    if (!ReadNumber(line, i, message) || !ReadNumber(line, i, r.wParam) || !ReadNumber(line, i, r.lParam))
        return false;
    r.message = static_cast<uint32_t>(message);
    // Copied only once all three numbers are read, so a failed parse leaves the caller's request
    // untouched.
    request = r;
    return true;
}

}  // namespace klv
