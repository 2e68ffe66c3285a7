/*
 * Turns a command name and its raw input bytes into a checked request. The name selects a branch,
 * which records the command, checks the input size and then reads the bytes as a port name, a
 * configuration record or a single port number. The command is set before its input is checked, so
 * the request's contents count only when the result is kXcvSuccess.
 */
#include "PortMon/mon/XcvRequest.h"

#include <cstring>

#include "common/base/Utf16.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {
namespace {

// The UTF-16 text in `size` bytes of input, up to its first NUL.
std::u16string InputText(const uint8_t* input, size_t size) {
    // An odd last byte is dropped by the division.
    std::u16string text(size / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), input, text.size() * sizeof(char16_t));
    // Without a NUL, find returns npos and the whole text is kept.
    return text.substr(0, text.find(u'\0'));
}

bool StartsWithZrv(std::u16string_view text) {
    return text.size() >= 3 && EqualsNoCase(text.substr(0, 3), u"ZRV");
}

uint32_t PortNameInput(const uint8_t* input, size_t size, XcvRequest& request) {
    request.portName = InputText(input, size);
    return StartsWithZrv(request.portName) ? kXcvSuccess : kXcvInvalidParameter;
}

uint32_t ConfigInput(const uint8_t* input, size_t size, XcvRequest& request) {
    // Longer input is accepted, but only the record's own bytes are copied.
    if (size < sizeof(PortConfig)) return kXcvInvalidParameter;
    std::memcpy(&request.config, input, sizeof(PortConfig));
    const PortConfig& config = request.config;
    if (config.cbSize != kPortConfigSize || config.index >= protocol::kPortCount ||
        !HasTerminatedNetworkId(config))
        return kXcvInvalidParameter;
    return kXcvSuccess;
}

}  // namespace

uint32_t ParseXcvRequest(std::u16string_view command, const uint8_t* input, size_t inputSize,
                         XcvRequest& request) {
    // Clears what an earlier parse left in the caller's request.
    request = XcvRequest{};
    if (command == u"MonitorUI") {
        request.command = XcvCommand::MonitorUi;
        return kXcvSuccess;
    }
    if (input == nullptr) return kXcvInvalidParameter;
    if (command == u"AddPort") {
        request.command = XcvCommand::Add;
        if (inputSize != kXcvAddPortInput) return kXcvInvalidParameter;
        // The name is checked but not kept; portName stays empty.
        return StartsWithZrv(InputText(input, inputSize)) ? kXcvSuccess : kXcvInvalidParameter;
    }
    if (command == u"DeletePort") {
        request.command = XcvCommand::Delete;
        // Shorter names are accepted here, while GetPort needs the exact size.
        if (inputSize > kXcvPortNameInput) return kXcvInvalidParameter;
        return PortNameInput(input, inputSize, request);
    }
    if (command == u"GetPort") {
        request.command = XcvCommand::Get;
        if (inputSize != kXcvPortNameInput) return kXcvInvalidParameter;
        return PortNameInput(input, inputSize, request);
    }
    if (command == u"SetPort") {
        request.command = XcvCommand::Set;
        return ConfigInput(input, inputSize, request);
    }
    if (command == protocol::kAcknowledgeCommand) {
        request.command = XcvCommand::Acknowledge;
        // The size test comes first, so input[0] is read only when that byte exists.
        if (inputSize != kXcvAcknowledgeInput || input[0] < 1 || input[0] > protocol::kPortCount)
            return kXcvInvalidParameter;
        request.portNumber = input[0];
        return kXcvSuccess;
    }
    return kXcvInvalidParameter;
}

}  // namespace klv
