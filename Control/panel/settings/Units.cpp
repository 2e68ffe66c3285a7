#include "Control/panel/settings/Units.h"

#include <atomic>

#include "Control/panel/settings/SettingsFile.h"

namespace klv {
namespace {

// Written on the user-interface thread, read by worker threads of the pages.
std::atomic<int32_t> unitsFlag{kUnitsInches};

}  // namespace

int32_t GetUnitsFlag() { return unitsFlag.load(std::memory_order_relaxed); }

int32_t ReadMetricSetting(int32_t& value) { return ReadSetting(kMetricKey, value); }

bool WriteMetricSetting(int32_t value) { return WriteSetting(kMetricKey, value); }

void LoadMetricSetting() {
    int32_t value = GetUnitsFlag();
    unitsFlag.store(ReadMetricSetting(value), std::memory_order_relaxed);
}

bool SetMetric(int32_t value) {
    unitsFlag.store(value, std::memory_order_relaxed);
    return WriteMetricSetting(value);
}

}  // namespace klv
