/*
 * Turns the two product version words into four parts and prints them as dotted text, the fourth
 * only when it is not zero.
 */
#include "Control/panel/VersionText.h"

#include "common/protocol/JobArrivalProtocol.h"

namespace klv {

VersionQuad VersionFromProductWords(uint32_t ms, uint32_t ls) {
    return {static_cast<uint16_t>(ms & 0xFFFF), static_cast<uint16_t>(ls >> 16),
            static_cast<uint16_t>(ls & 0xFFFF), static_cast<uint16_t>(ms >> 16)};
}

std::u16string FormatVersionText(const VersionQuad& v) {
    using protocol::Decimal;
    std::u16string text = Decimal(v.first) + u"." + Decimal(v.second) + u"." + Decimal(v.third);
    if (v.fourth != 0) text += u"." + Decimal(v.fourth);
    return text;
}

}  // namespace klv
