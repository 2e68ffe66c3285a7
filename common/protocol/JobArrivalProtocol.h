#pragma once
// The job-arrival protocol between the port monitor, the signal program and
// the control panel: where a finished job's spool file lies, how its arrival
// is announced and how the control panel acknowledges it. Every side includes
// this one header so that the numbers cannot drift apart.
#include <cstdint>
#include <string>

namespace klv::protocol {

// WM_APP + 1: wParam the port number 1..4, lParam the tag.
constexpr uint32_t kJobArrivedMessage = 0x8000 + 1;

// Marks the message as coming from this monitor generation; any other lParam
// is ignored by the control panel.
constexpr int32_t JobSignalTag = 0x4B4C5631;

// The older monitor generation's tag: its job is in the spool file "NRQ.TMP".
// The control panel still takes it; this monitor never sends it.
constexpr int32_t OlderJobSignalTag = 0x4E525131;

// The control panel's top-level window class.
constexpr char16_t kPanelWindowClass[] = u"ZRVPANEL";

// The control panel's program, found by the start of its module name.
constexpr char16_t kPanelProgramPrefix[] = u"zrvcontrol";

// The signal program: %PROGRAMFILES% + kProgramFolder + kSignalProgram.
constexpr char16_t kProgramFolder[] = u"\\KLV";
constexpr char16_t kSignalProgram[] = u"\\zrvsignal.exe";

// The spool folder below the common application data folder.
constexpr char16_t kSpoolFolder[] = u"\\KLVZRV\\";

// XcvData command with one input byte, the port number.
constexpr char16_t kAcknowledgeCommand[] = u"Acknowledge";

constexpr int kPortCount = 4;

inline std::u16string Decimal(int64_t value) {
    std::u16string digits;
    const bool negative = value < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    return negative ? u"-" + digits : digits;
}

// "KLVPRINTFILE-<n>.TMP", the spool file of port n.
inline std::u16string SpoolFileName(unsigned port) { return u"KLVPRINTFILE-" + Decimal(port) + u".TMP"; }

// "ZRV-<n>", the name of port n.
inline std::u16string PortName(unsigned port) { return u"ZRV-" + Decimal(port); }

// "zrvsignal <message> <port> <tag>".
inline std::u16string SignalCommandLine(unsigned port) {
    return u"zrvsignal " + Decimal(kJobArrivedMessage) + u" " + Decimal(port) + u" " + Decimal(JobSignalTag);
}

}  // namespace klv::protocol
