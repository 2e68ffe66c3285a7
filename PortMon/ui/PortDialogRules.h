#pragma once
// What the port dialog decides without a window: which language block its
// texts come from, the network ids it offers, and which address text it takes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace klv::portui {

// One language's block of string ids: the block's first id holds the
// language's name, the dialog's texts follow at the offsets below. These
// blocks are the port dialog's own (the control panel numbers its languages
// otherwise).
struct UiLanguage {
    const char16_t* name;
    uint32_t base;
};

// By the value "Language" under HKLM "Software\KLV\NRQ".
constexpr std::array<UiLanguage, 9> kUiLanguages{{
    {u"ENGLISH", 2000},
    {u"ESPANOL", 4000},
    {u"FRANCAIS", 6000},
    {u"NEDERLAND", 10000},
    {u"DEUTSCH", 8000},
    {u"ITALIANO", 12000},
    {u"JAPANESE", 18000},
    {u"POLSKI", 14000},
    {u"PORTUGUES", 16000},
}};

constexpr uint32_t kEnglishBase = 2000;

// Offsets of the dialog's texts within a language block.
enum TextOffset : uint32_t {
    kTitleText = 1,            // "Configure ZRV Port"
    kConnectionGroupText = 2,  // "Connection Type"
    kDhcpText = 3,             // "DHCP"
    kIpAddressText = 4,        // "IP Address"
    kNetworkGroupText = 5,     // "Printer Network ID"
    kAddressGroupText = 6,     // "Printer IP Address"
    kOkText = 7,               // "OK"
    kCancelText = 8,           // "Cancel"
    kUsbText = 9,              // "USB"
};

// The block for a stored language value; a missing value, or one past the
// table, means English.
uint32_t LanguageBase(std::optional<uint32_t> storedValue);

// "ZRV", then ZRV01 to ZRV20: the network ids an engraver can be given.
std::vector<std::u16string> NetworkIdChoices();

// Reads "a.b.c.d" as the address a | b << 8 | c << 16 | d << 24: four
// decimal numbers below 256 between dots, blanks allowed before each number
// and anything after the fourth. Nothing otherwise.
std::optional<uint32_t> ParseAddressText(std::u16string_view text);

}  // namespace klv::portui
