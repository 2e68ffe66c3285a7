// Fuzz target of the engraver's reports: the first byte picks the model
// family (family 5 reads 33-byte status reports, the others 64), the rest is
// what the engraver sent, read as a status report into a buffer cleared for
// the read and as a connect report, then decoded as the machine session
// decodes them: flags, doors, lens type, the front panel's message and the
// numbers it reads again between decodes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Control/link/Reports.h"
#include "Control/session/ModelTables.h"

namespace {

constexpr int32_t kFamilies = 7;  // 0 for codes outside the table, 1..6
constexpr int32_t kMaxLensType = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t family = data[0] % kFamilies;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;

    // The buffer keeps what the previous report left where a short one ends.
    static klv::StatusPacket packet = {};
    klv::ClearStatusForRead(packet);
    const size_t readLength = family == 5 ? klv::kShortStatusReportBytes : klv::kStatusReportBytes;
    std::memcpy(&packet, bytes, std::min(count, readLength));
    const klv::StatusReport report = klv::ReadStatusReport(packet);
    // The session's reads between decodes agree with the full decode.
    if (klv::ReadReplyValue(packet) != report.replyValue || klv::ReadZCount(packet) != report.posZ)
        std::abort();

    klv::DoorState doors;
    doors.Decode(report.doorByte, report.word.raw);
    doors.AllClosed();
    doors.OnlyTopOpen();
    const int32_t lens = klv::LensTypeFromStatus(family, static_cast<uint8_t>(report.word.raw >> 8));
    if (lens < 0 || lens > kMaxLensType) std::abort();
    const bool key = report.message.code >= klv::kFirstPanelKey && report.message.code <= klv::kLastPanelKey;
    if (key != (report.message.Kind() == klv::DeviceMessageKind::Key)) std::abort();

    klv::ConnectReport connect = {};
    std::memcpy(&connect, bytes, std::min(count, sizeof connect));
    const klv::ConnectInfo info = klv::ReadConnectReport(connect);
    klv::LensTypeFromStatus(family, static_cast<uint8_t>(info.word.raw >> 8));
    return 0;
}
