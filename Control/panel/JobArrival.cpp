/*
 * Turns an arrival message into a spool file name and an outcome into its answer, touching no
 * files itself. PlanArrival checks port and tag before it sets take. Its stem serves both
 * SpoolFilePath and KeptFileName, and AnswerArrival looks up the reply once the outcome is known.
 */
#include "Control/panel/JobArrival.h"

#include "Control/panel/PanelStrings.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {

ArrivalPlan PlanArrival(uint64_t wParam, uint64_t lParam) {
    ArrivalPlan plan;
    // Tested at full width, before the cast to unsigned could wrap a large value into 1..4.
    if (wParam < 1 || wParam > static_cast<uint64_t>(protocol::kPortCount)) return plan;
    // The tag travels as a 32-bit value; a 64-bit build may see it sign-extended.
    const uint32_t tag = static_cast<uint32_t>(lParam);
    const uint64_t high = lParam >> 32;
    // The upper half must be zero or a true sign extension: 0xFFFFFFFF80000001 passes,
    // 0xFFFFFFFF00000001 does not.
    if (high != 0 && !(high == 0xFFFFFFFFull && (tag & 0x80000000u) != 0)) return plan;
    plan.port = static_cast<unsigned>(wParam);
    if (tag == static_cast<uint32_t>(protocol::JobSignalTag)) {
        plan.stem = u"KLVPRINTFILE-" + protocol::Decimal(plan.port);
    } else if (tag == static_cast<uint32_t>(protocol::OlderJobSignalTag)) {
        plan.stem = u"NRQ";
    } else {
        // A fresh plan drops the port already stored.
        return ArrivalPlan{};
    }
    plan.take = true;
    return plan;
}

std::u16string SpoolFilePath(const std::u16string& folder, const std::u16string& stem) {
    return folder + u"\\" + stem + u".TMP";
}

std::u16string KeptFileName(const std::u16string& stem, unsigned n) {
    return u"NOTQUEUED-" + stem + u"-" + protocol::Decimal(n) + u".TMP";
}

ArrivalAnswer AnswerArrival(ArrivalOutcome outcome) {
    switch (outcome) {
    case ArrivalOutcome::kQueued: return {true, false, true, kStrReceived, false};
    case ArrivalOutcome::kNoSpoolFile: return {true, false, false, 0, false};
    case ArrivalOutcome::kNotQueued: return {false, true, false, 0, true};
    case ArrivalOutcome::kFolderUnknown:
    default: return {true, false, false, 0, true};
    }
}

}  // namespace klv
