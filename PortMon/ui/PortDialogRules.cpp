/*
 * Turns a stored language value into a string block, builds the list of network ids and reads an
 * address typed as text. The functions share no state and touch no window or registry, so they can
 * be tested alone. ParseAddressText walks one position through the text, and ReadOctet moves it
 * past each number.
 */
#include "PortMon/ui/PortDialogRules.h"

namespace klv::portui {
namespace {

constexpr unsigned kNumberedNetworkIds = 20;
constexpr uint32_t kOctetLimit = 256;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One number at `at` (after blanks), below 256; `at` moves past it.
std::optional<uint32_t> ReadOctet(std::u16string_view text, size_t& at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == u'+') ++at;
    if (at == text.size() || !IsDigit(text[at])) return std::nullopt;
    uint32_t value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        value = value * 10 + (text[at] - u'0');
        // Checked at each digit, so a long number cannot overflow: the value is at most 255 before
        // the next step, which gives 2559 at most.
        if (value >= kOctetLimit) return std::nullopt;
        ++at;
    }
    return value;
}

}  // namespace

uint32_t LanguageBase(std::optional<uint32_t> storedValue) {
    if (!storedValue || *storedValue >= kUiLanguages.size()) return kEnglishBase;
    return kUiLanguages[*storedValue].base;
}

std::vector<std::u16string> NetworkIdChoices() {
    std::vector<std::u16string> ids{u"ZRV"};
    for (unsigned n = 1; n <= kNumberedNetworkIds; ++n) {
        ids.push_back(u"ZRV");
        ids.back() += static_cast<char16_t>(u'0' + n / 10);
        ids.back() += static_cast<char16_t>(u'0' + n % 10);
    }
    return ids;
}

std::optional<uint32_t> ParseAddressText(std::u16string_view text) {
    size_t at = 0;
    uint32_t address = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            // The dot must follow the number directly, as blanks are skipped only before a number.
            if (at == text.size() || text[at] != u'.') return std::nullopt;
            ++at;
        }
        const std::optional<uint32_t> value = ReadOctet(text, at);
        if (!value) return std::nullopt;
        address |= *value << (8 * octet);
    }
    return address;
}

}  // namespace klv::portui
