#pragma once
// The library's messages with names put into their localised formats.
#include <initializer_list>
#include <string>
#include <string_view>

namespace klv::zrvgui {

// The format with each "%s" replaced, in order, by the next of the texts and
// "%%" by "%". A "%s" beyond the texts and any other "%" stay as they stand.
// The formats are the string table's (every language writes "%s"), so they
// are filled here rather than by the C library, whose wide printf reads "%s"
// as a narrow text in some runtimes and would show one letter of each name.
std::u16string FillMessage(std::u16string_view format, std::initializer_list<std::u16string_view> texts);

}  // namespace klv::zrvgui
