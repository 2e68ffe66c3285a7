#pragma once
// What the stand-in engraver's laser did, kept in a file for whoever draws
// it: every move packet it ran with the laser on (where the head got to,
// the beam's on-time and the step's dwell) and the totals of all it ran.
// Little-endian: "KLVBURN1", u64 move packets run, u64 dwell units of
// them, u64 burn count, then per burn i32 x, i32 y (position counts),
// u32 pulse, u32 dwell (dwell units, 1/48,000,000 s).
#include <cstdint>
#include <string>
#include <vector>

namespace klv::sim {

struct Burn {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t pulse = 0;
    uint32_t dwell = 0;
};

struct BurnRecord {
    uint64_t movePackets = 0;  // every packet run, the closing ones left out
    uint64_t dwellUnits = 0;   // the engraver's time for them
    std::vector<Burn> burns;
};

bool WriteBurnRecord(const std::wstring& path, const BurnRecord& record);
// False when the file is missing, cut short or not such a record.
bool ReadBurnRecord(const std::wstring& path, BurnRecord& record);

}  // namespace klv::sim
