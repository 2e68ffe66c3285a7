/*
 * Opens a port's configuration channel through the print spooler, sends one command that carries
 * the port number, and closes the channel. The sender keeps no state, so callers share one
 * instance.
 */
#include "Control/panel/win/PortAcknowledger.h"

#include <winspool.h>

#include <string>

#include "common/protocol/JobArrivalProtocol.h"

namespace klv {
namespace {

class SpoolerAcknowledger final : public PortAcknowledger {
public:
    void Acknowledge(unsigned port) override {
        const std::u16string name = u",XcvPort " + protocol::PortName(port);
        // OpenPrinterW takes a non-const name, so the text is copied into a writable wide string.
        std::wstring object(name.begin(), name.end());
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        HANDLE channel = nullptr;
        if (!OpenPrinterW(object.data(), &channel, &defaults)) return;
        BYTE number = static_cast<BYTE>(port);
        DWORD needed = 0;
        DWORD status = 0;
        XcvDataW(channel, reinterpret_cast<const wchar_t*>(protocol::kAcknowledgeCommand), &number, 1,
                 nullptr, 0, &needed, &status);
        ClosePrinter(channel);
    }
};

}  // namespace

PortAcknowledger& SpoolerPortAcknowledger() {
    static SpoolerAcknowledger acknowledger;
    return acknowledger;
}

}  // namespace klv
