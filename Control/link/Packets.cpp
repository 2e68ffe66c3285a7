/*
 * Converts command packets to and from their wire bytes and prepares the status buffer for its
 * next read. A command is either a bare 10-byte header with two parameters or a header followed by
 * up to 28 data bytes.
 */
#include "Control/link/Packets.h"

#include <cstring>

namespace klv {

size_t EncodeCommand(CommandPacket& packet, uint8_t opcode, uint8_t length, uint32_t param1, uint32_t param2,
                     const uint8_t* data, size_t n) {
    if (data != nullptr && n > kCommandMaxData) return 0;
    packet.opcode = opcode;
    packet.length = length;
    PutBe32(packet.param1, param1);
    PutBe32(packet.param2, param2);
    if (data == nullptr || n == 0) return kCommandHeaderBytes;
    // The data form overrides the caller's length and parameters.
    packet.length = static_cast<uint8_t>(n);
    PutBe32(packet.param1, 0);
    PutBe32(packet.param2, 0);
    std::memcpy(packet.data, data, n);
    return kCommandHeaderBytes + n;
}

bool DecodeCommand(const uint8_t* bytes, size_t count, DecodedCommand& out) {
    if (bytes == nullptr || count < kCommandHeaderBytes) return false;
    out = DecodedCommand{};
    out.opcode = bytes[0];
    out.length = bytes[1];
    out.param1 = GetBe32(bytes + 2);
    out.param2 = GetBe32(bytes + 6);
    // In a bare header the length byte is a parameter's width, so it is not checked against the
    // byte count.
    if (count == kCommandHeaderBytes) return true;
    if (count != kCommandHeaderBytes + out.length || out.length > kCommandMaxData) return false;
    // Points into the caller's buffer, which must outlive the decoded command.
    out.data = bytes + kCommandHeaderBytes;
    out.dataBytes = out.length;
    return true;
}

void ClearStatusForRead(StatusPacket& packet) {
    auto* bytes = reinterpret_cast<uint8_t*>(&packet);
    bytes[0] = 0;
    bytes[1] = 0;
    // Four axis positions and the reply value; status bytes 2-6 keep their last contents.
    std::memset(bytes + 7, 0, 20);
    bytes[27] &= static_cast<uint8_t>(~3u);
    std::memset(bytes + 34, 0, 12);
}

}  // namespace klv
