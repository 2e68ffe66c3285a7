/*
 * Fills the format in a single pass from left to right. Inserted texts are not scanned again, so a
 * "%s" inside a name stays as it is.
 */
#include "settingsui/core/MessageText.h"

namespace klv::zrvgui {

std::u16string FillMessage(std::u16string_view format, std::initializer_list<std::u16string_view> texts) {
    std::u16string message;
    const std::u16string_view* next = texts.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        // Zero after the last character, so a "%" at the end is copied.
        const char16_t following = i + 1 < format.size() ? format[i + 1] : u'\0';
        if (c == u'%' && following == u'%') {
            message += u'%';
            ++i;
        } else if (c == u'%' && following == u's' && next != texts.end()) {
            message += *next++;
            ++i;
        } else {
            message += c;
        }
    }
    return message;
}

}  // namespace klv::zrvgui
