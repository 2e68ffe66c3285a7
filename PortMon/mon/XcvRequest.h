#pragma once
// The port administration commands as they arrive through the spooler's
// transceive channel: which command it is and whether its input has the form
// that command takes. What a command then does to the port table is the
// monitor's own business; this part only reads the caller's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PortMon/mon/PortConfig.h"

namespace klv {

// The commands by their names on the channel: "AddPort", "DeletePort",
// "MonitorUI", "GetPort", "SetPort" and the acknowledgement. (Named apart
// from the names windows.h turns into macros.)
enum class XcvCommand { Add, Delete, MonitorUi, Get, Set, Acknowledge };

// The Win32 codes the commands answer with.
constexpr uint32_t kXcvSuccess = 0;               // ERROR_SUCCESS
constexpr uint32_t kXcvInvalidParameter = 87;     // ERROR_INVALID_PARAMETER
constexpr uint32_t kXcvInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER

// Input sizes, in bytes.
constexpr size_t kXcvAddPortInput = 8;    // "ZRV" (any case) and its NUL in UTF-16
constexpr size_t kXcvPortNameInput = 12;  // a port name of up to five characters and its NUL
constexpr size_t kXcvAcknowledgeInput = 1;

struct XcvRequest {
    XcvCommand command = XcvCommand::MonitorUi;
    std::u16string portName;  // DeletePort, GetPort: the name up to its first NUL
    PortConfig config = {};   // SetPort
    int portNumber = 0;       // Acknowledge: 1..protocol::kPortCount
};

// kXcvSuccess with the request filled in; kXcvInvalidParameter for a command
// name that is none of the six (compared case-sensitively) and for an input
// the command refuses: missing, of the wrong size, a port name that does not
// begin with "ZRV" in any case, a configuration record with another size
// field, a slot beyond the table or an unterminated network id, a port number
// outside 1..4. "MonitorUI" does not look at its input.
uint32_t ParseXcvRequest(std::u16string_view command, const uint8_t* input, size_t inputSize,
                         XcvRequest& request);

}  // namespace klv
