/*
 * Turns a message request into one line of text and back, with the same field order on both sides:
 * owner, text, caption, flags. The reading helpers share one index into the line; each moves it
 * past what it accepts, so they must run in the order the fields were written.
 */
#include "common/settings/MessageCommandLine.h"

#include <cstdio>

#include "common/base/Utf16.h"

namespace klv {
namespace {

void AppendBracketed(std::u16string& line, std::u16string_view text, size_t limit) {
    line += u'[';
    // The limit counts characters before doubling, so the bracketed result can be longer than it:
    // "a]b" becomes "[a]]b]".
    for (char16_t c : text.substr(0, limit)) {
        if (c == u']') line += u']';
        line += c;
    }
    line += u']';
}

bool ReadNumber(std::u16string_view line, size_t& i, int64_t& value) {
    bool negative = false;
    if (i < line.size() && line[i] == u'-') {
        negative = true;
        ++i;
    }
    const size_t start = i;
    int64_t v = 0;
    while (i < line.size() && line[i] >= u'0' && line[i] <= u'9' && i - start < 19)
        v = v * 10 + (line[i++] - u'0');
    if (i == start) return false;
    value = negative ? -v : v;
    return true;
}

bool ReadBracketed(std::u16string_view line, size_t& i, std::u16string& text) {
    if (i >= line.size() || line[i] != u'[') return false;
    text.clear();
    for (++i; i < line.size(); ++i) {
        if (line[i] == u']') {
            // Two closing brackets in a row are one bracket of the text; a single one ends the
            // field, so "[a]]b]" gives "a]b".
            if (i + 1 < line.size() && line[i + 1] == u']') {
                text += u']';
                ++i;
                continue;
            }
            ++i;
            return true;
        }
        text += line[i];
    }
    return false;
}

bool Expect(std::u16string_view line, size_t& i, char16_t c) {
    if (i >= line.size() || line[i] != c) return false;
    ++i;
    return true;
}

}  // namespace

std::u16string FormatMessageCommandLine(const MessageRequest& request) {
    // Room for a 64-bit number's sign, 19 digits and the terminating null.
    char number[24];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(request.owner));
    std::u16string line = u"KLVMSG " + WidenAscii(number) + u" ";
    AppendBracketed(line, request.text, kMessageTextLimit);
    line += u' ';
    AppendBracketed(line, request.caption, kMessageCaptionLimit);
    std::snprintf(number, sizeof number, " %lu", static_cast<unsigned long>(request.flags));
    return line + WidenAscii(number);
}

bool ParseMessageCommandLine(std::u16string_view line, MessageRequest& request) {
    constexpr std::u16string_view kProgram = u"KLVMSG ";
    if (line.substr(0, kProgram.size()) != kProgram) return false;
    size_t i = kProgram.size();
    MessageRequest r;
    int64_t flags = 0;
    // Leftover characters refuse the line, and flags are checked as 64 bits, so -1 fails instead
    // of wrapping when narrowed.
    if (!ReadNumber(line, i, r.owner) || !Expect(line, i, u' ') || !ReadBracketed(line, i, r.text) ||
        !Expect(line, i, u' ') || !ReadBracketed(line, i, r.caption) || !Expect(line, i, u' ') ||
        !ReadNumber(line, i, flags) || i != line.size() || flags < 0 || flags > UINT32_MAX)
        return false;
    r.flags = static_cast<uint32_t>(flags);
    // The caller's request changes only once the whole line has parsed.
    request = std::move(r);
    return true;
}

}  // namespace klv
