#pragma once
// The command line of the message program that shows a message box on the
// user's desktop: "KLVMSG <owner> [<text>] [<caption>] <flags>". A closing
// bracket inside the text or caption is doubled, so that any text comes back
// whole; texts without one read exactly as before.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {

constexpr size_t kMessageTextLimit = 1023;
constexpr size_t kMessageCaptionLimit = 255;

struct MessageRequest {
    int64_t owner = 0;  // window handle as a decimal number
    std::u16string text;
    std::u16string caption;
    uint32_t flags = 0;  // message-box flags
};

// Text and caption are cut to their limits before the brackets are doubled.
std::u16string FormatMessageCommandLine(const MessageRequest& request);

// The reverse, for the message program; false when the line is not of that form.
bool ParseMessageCommandLine(std::u16string_view line, MessageRequest& request);

}  // namespace klv
