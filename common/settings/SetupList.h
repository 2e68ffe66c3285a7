#pragma once
// Values of the engraver settings file are lists of fields separated by blanks
// (any character up to code 32). A field that itself holds separators, a quote
// or nothing at all is written in double quotes, with an inner quote doubled,
// so that names such as "SUPER WIDE" come back whole; unquoted fields read as
// they always have.
#include <cstddef>
#include <string>
#include <string_view>

namespace klv {

constexpr size_t kSetupValueLimit = 1023;  // characters of one value

// Field `index` (from 0) of `value`, unquoted, at most limit - 1 characters.
// false, with an empty field, when the value has fewer fields.
bool GetListField(std::u16string_view value, size_t index, size_t limit, std::u16string& field);

// The fields of a value in order, each as GetListField gives it, in one walk:
// a list read field by field walks the value from its start for every field.
class ListFieldWalk {
public:
    explicit ListFieldWalk(std::u16string_view value) : value_(value) {}
    // The next field (unquoted, at most limit - 1 characters); false, with an
    // empty field, past the last one.
    bool Next(size_t limit, std::u16string& field);

private:
    std::u16string_view value_;
    size_t at_ = 0;  // where the next field's search starts
};

// Replaces field `index` of `value` by `text` (taken as it is), or appends it
// when the value has exactly `index` fields. With fewer fields, or when the
// result would pass `limit` characters, the value stays as it was; false then.
bool SetListField(std::u16string& value, size_t index, std::u16string_view text,
                  size_t limit = kSetupValueLimit);

// Appends `text` after the last field: what SetListField(value, n, text,
// limit) does for a value of n fields, without walking the value to find
// them. false, with the value as it was, when the result would pass `limit`.
bool AppendListField(std::u16string& value, std::u16string_view text, size_t limit = kSetupValueLimit);

// The field form of a free text: quoted when it could not be read back as one field.
std::u16string QuoteListField(std::u16string_view text);

}  // namespace klv
