// Fuzz target of the control panel window's own messages: any bytes as a
// message number (0..31 above WM_APP), a wParam and an lParam (64-bit, as a
// 64-bit build receives them) and the sender's voucher, checked as the
// window procedure checks them, with the machine's limits of the bytes that
// follow. What is let through must be what its sending dialog could send.
#include <cstdlib>
#include <cstring>

#include "Control/panel/AppMessages.h"
#include "Control/panel/JobArrival.h"

namespace {

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
    T value = 0;
    const size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t message = klv::kWmApp + Take<uint8_t>(data, size) % 32;
    const uint64_t wParam = Take<uint64_t>(data, size);
    const uint64_t lParam = Take<uint64_t>(data, size);
    const bool own = (Take<uint8_t>(data, size) & 1) != 0;
    klv::MachineLimits limits;
    limits.fieldXMils = Take<int32_t>(data, size);
    limits.fieldYMils = Take<int32_t>(data, size);
    limits.zTravelMils = Take<int32_t>(data, size);

    const klv::MessageVerdict verdict = klv::CheckAppMessage(message, wParam, lParam, own);
    if (verdict == klv::MessageVerdict::kHandle) {
        if (klv::NeedsOwnSender(message) && !own) std::abort();
        if (message == klv::kMsgFireLaser) {
            const klv::FireRequest fire = klv::SplitFireRequest(wParam, lParam);
            if (fire.frequencyKHz == 0 || fire.powerTenths > klv::kFirePowerMax ||
                fire.timeMs > klv::kFireTimeMaxMs || fire.laser > klv::kFireLaserMax)
                std::abort();
        }
        if (message == klv::kMsgRunEvent && wParam >= klv::kRunEventCount) std::abort();
    }
    if (klv::GotoXYInRange(wParam, lParam, limits) &&
        (limits.fieldXMils <= 0 || wParam > static_cast<uint64_t>(limits.fieldXMils)))
        std::abort();
    klv::GotoZInRange(lParam, limits);

    const klv::ArrivalPlan plan = klv::PlanArrival(wParam, lParam);
    if (plan.take && (plan.port < 1 || plan.port > 4 || plan.stem.empty())) std::abort();
    return 0;
}
