#pragma once
// A printer's default settings record for a model of the table.
#include "common/settings/DevModeSettings.h"
#include "common/settings/tests/FakeDevModeHost.h"

namespace klv::test {

inline EngraverDevMode RecordFor(const char16_t* model) {
    FakeDevModeHost host;
    host.driverName = model;
    EngraverDevMode record;
    SetDefaultDevMode(host, SomePrinter(), &record);
    return record;
}

}  // namespace klv::test
