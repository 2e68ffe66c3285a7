#include "common/settings/SetupList.h"

namespace klv {
namespace {

bool IsSeparator(char16_t c) { return c <= 32; }

struct FieldSpan {
    size_t begin;  // first character of the field as stored (the quote when quoted)
    size_t end;    // one past its last character
};

// The end of the field starting at `begin`: a quoted field runs to its closing
// quote (a doubled quote is part of the text), a plain one to the next separator.
size_t FieldEnd(std::u16string_view value, size_t begin) {
    size_t i = begin;
    if (value[i] == u'"') {
        ++i;
        while (i < value.size()) {
            if (value[i] == u'"') {
                if (i + 1 < value.size() && value[i + 1] == u'"') {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return i;  // unterminated: the rest of the value
    }
    while (i < value.size() && !IsSeparator(value[i])) ++i;
    return i;
}

// The field whose search starts at `from` (separators first); false when
// only separators are left.
bool NextField(std::u16string_view value, size_t from, FieldSpan& span) {
    size_t i = from;
    while (i < value.size() && IsSeparator(value[i])) ++i;
    if (i >= value.size()) return false;
    span = {i, FieldEnd(value, i)};
    return true;
}

// Finds field `index`; false when the value has fewer fields, with their
// number in `fields`.
bool FindField(std::u16string_view value, size_t index, FieldSpan& span, size_t* fields = nullptr) {
    size_t from = 0;
    for (size_t n = 0;; ++n) {
        if (!NextField(value, from, span)) {
            if (fields != nullptr) *fields = n;
            return false;
        }
        if (n == index) return true;
        from = span.end;
    }
}

std::u16string Unquote(std::u16string_view field) {
    if (field.empty() || field[0] != u'"') return std::u16string(field);
    std::u16string text;
    for (size_t i = 1; i < field.size(); ++i) {
        if (field[i] == u'"') {
            if (i + 1 < field.size() && field[i + 1] == u'"') {
                text += u'"';
                ++i;
                continue;
            }
            break;
        }
        text += field[i];
    }
    return text;
}

}  // namespace

bool GetListField(std::u16string_view value, size_t index, size_t limit, std::u16string& field) {
    field.clear();
    FieldSpan span{};
    if (limit == 0 || !FindField(value, index, span)) return false;
    field = Unquote(value.substr(span.begin, span.end - span.begin));
    if (field.size() > limit - 1) field.resize(limit - 1);
    return true;
}

bool ListFieldWalk::Next(size_t limit, std::u16string& field) {
    field.clear();
    FieldSpan span{};
    if (limit == 0 || !NextField(value_, at_, span)) return false;
    at_ = span.end;
    field = Unquote(value_.substr(span.begin, span.end - span.begin));
    if (field.size() > limit - 1) field.resize(limit - 1);
    return true;
}

bool SetListField(std::u16string& value, size_t index, std::u16string_view text, size_t limit) {
    // Sizes are checked before the value changes, so that a refused field
    // leaves it as it was without a copy to fall back on.
    FieldSpan span{};
    size_t fields = 0;
    if (FindField(value, index, span, &fields)) {
        const size_t length = span.end - span.begin;
        if (value.size() - length + text.size() > limit) return false;
        value.replace(span.begin, length, text);
        return true;
    }
    // Appending is allowed only directly after field index - 1.
    if (fields != index) return false;
    return AppendListField(value, text, limit);
}

bool AppendListField(std::u16string& value, std::u16string_view text, size_t limit) {
    const bool separate = !value.empty() && !IsSeparator(value.back());
    if (value.size() + (separate ? 1 : 0) + text.size() > limit) return false;
    if (separate) value += u' ';
    value += text;
    return true;
}

std::u16string QuoteListField(std::u16string_view text) {
    bool plain = !text.empty() && text[0] != u'"';
    for (char16_t c : text) plain = plain && !IsSeparator(c);
    if (plain) return std::u16string(text);
    std::u16string quoted = u"\"";
    for (char16_t c : text) {
        if (c == u'"') quoted += u'"';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

}  // namespace klv
