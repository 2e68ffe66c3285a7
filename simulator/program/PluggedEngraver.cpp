#include "simulator/program/PluggedEngraver.h"

#include "simulator/program/DeviceNotice.h"

namespace klv::sim {
namespace {

// A window gets this long to handle a notice, ms: a removal makes the
// control panel wait for its machine thread (up to 10 s while a job runs).
constexpr DWORD kNoticeWaitMs = 15000;
// Status byte C: no rotary fixture attached.
constexpr uint8_t kNoRotaryBit = 1 << 3;
// Connect report flags: the engraver needs no homing at connect.
constexpr uint8_t kSkipHomingBit = 1 << 5;
// The engraver's position counts per mil of X and Y travel.
constexpr int32_t kCountsPerMil = 8;

}  // namespace

bool PluggedEngraver::Plug(const PlugOptions& options, std::string& error) {
    Unplug();
    if (options.homed && options.fieldWidthMils <= 0)
        return error = "a homed engraver stands at its home, the right end of its travel: give its width",
               false;
    options_ = options;
    if (!engraver_.Start(options.device)) return error = "the engraver's pipes cannot be served", false;
    if (options.modelCode != 0)
        engraver_.EditConnectReport(
            [&](ConnectReport& r) { r.modelCode = static_cast<uint8_t>(options.modelCode); });
    if (options.homed) {
        engraver_.EditConnectReport([](ConnectReport& r) { r.flags |= kSkipHomingBit; });
        // Its X home switch at the right end, its Y home switch at the top.
        const int32_t homeX = options.fieldWidthMils * kCountsPerMil;
        engraver_.SetHomePosition(homeX, 0);
        engraver_.SetHeadPosition(homeX, 0, 0, 0);
    }
    if (!options.rotaryFixture) engraver_.EditStatus([](StatusPacket& s) { s.statusC |= kNoRotaryBit; });
    if (options.speed > 0 && !clock_.Start(engraver_, options.speed)) {
        engraver_.Stop();
        return error = "the engraver's clock does not start", false;
    }
    if (!requests_.Start(engraver_, options.device.prefix)) {
        clock_.Stop();
        engraver_.Stop();
        return error = "the engraver's device requests cannot be served", false;
    }
    plugged_ = true;
    arrivalAnswers_ =
        AnnounceDevice(true, DeviceInterfaceName(options.device.productId, options.device.instanceId),
                       options.watchers, kNoticeWaitMs);
    return true;
}

int PluggedEngraver::Unplug() {
    if (!plugged_) return 0;
    plugged_ = false;
    requests_.Stop();
    clock_.Stop();
    engraver_.Stop();
    if (options_.device.writeRegistry)
        RemoveDeviceRegistration(options_.device.productId, options_.device.instanceId);
    return AnnounceDevice(false, DeviceInterfaceName(options_.device.productId, options_.device.instanceId),
                          options_.watchers, kNoticeWaitMs);
}

}  // namespace klv::sim
