// Fuzz target of the port monitor's administration commands as they arrive
// through the spooler's transceive channel: the first byte picks the command
// name, the rest is the caller's input. The same bytes, as UTF-16 text, are
// also read as a port's stored configuration value.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "PortMon/mon/PortConfig.h"
#include "PortMon/mon/XcvRequest.h"
#include "common/base/Utf16.h"

namespace {

// The six commands, one name that differs only in case, and an unknown one.
constexpr const char16_t* kCommands[] = {u"AddPort", u"DeletePort",  u"MonitorUI", u"GetPort",
                                         u"SetPort", u"Acknowledge", u"addport",   u"Reboot"};
constexpr size_t kPortNameChars = klv::kXcvPortNameInput / sizeof(char16_t);  // at most, unterminated

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char16_t* command = kCommands[data[0] % std::size(kCommands)];
    const uint8_t* input = size > 1 ? data + 1 : nullptr;
    klv::XcvRequest request;
    if (klv::ParseXcvRequest(command, input, size - 1, request) == klv::kXcvSuccess) {
        switch (request.command) {
        case klv::XcvCommand::Delete:
        case klv::XcvCommand::Get:
            if (request.portName.size() > kPortNameChars ||
                !klv::EqualsNoCase(request.portName.substr(0, 3), u"ZRV"))
                std::abort();
            break;
        case klv::XcvCommand::Set:
            if (request.config.cbSize != klv::kPortConfigSize || request.config.index >= 4 ||
                !klv::HasTerminatedNetworkId(request.config))
                std::abort();
            klv::DescribePort(request.config, u"Unconfigured");
            break;
        case klv::XcvCommand::Acknowledge:
            if (request.portNumber < 1 || request.portNumber > 4) std::abort();
            break;
        default: break;
        }
    }

    // A stored value is profile text: it ends at its first NUL.
    std::u16string stored((size - 1) / 2, u'\0');
    if (!stored.empty()) std::memcpy(stored.data(), data + 1, stored.size() * 2);
    stored.resize(std::u16string_view(stored.c_str()).size());
    klv::PortConfig config = {};
    if (klv::ParsePortProfileValue(stored, config)) {
        if (!klv::HasTerminatedNetworkId(config)) std::abort();
        // What is stored reads back the same.
        klv::PortConfig again = {};
        if (!klv::ParsePortProfileValue(klv::FormatPortProfileValue(config), again) ||
            std::memcmp(&again, &config, sizeof config) != 0)
            std::abort();
    }
    return 0;
}
