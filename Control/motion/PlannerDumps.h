#pragma once
// The planners' diagnostic dumps: tab-separated text files of the last plan,
// for checking motion plans by hand. Each write creates its file anew under a
// fixed name in the current folder, so a file always shows the last plan of
// its kind. The callers write them only while PrintToFile is on.
//
// Lines end with a line feed; moves are signed, dwells, pulses, indexes and
// power index bytes unsigned decimal. A file that cannot be created or
// written is skipped: planning never depends on a dump.
#include <cstdint>

namespace klv {

// "DwellValues.txt": the header "Dwell\tnumEntries\t", then "dwell\ti" per step.
void dump_dwell_values(const uint32_t* dwells, uint32_t count);

// "Moves-Dwells-CurrentIndexes.txt", no header: "X\tY\tdwell\tPIX\tPIY" per
// step; powerBytes holds the X and Y power index of each step in turn.
void dump_moves_dwells_indexes(const int32_t* moveX, const int32_t* moveY, const uint32_t* dwells,
                               const uint8_t* powerBytes, uint32_t count);

// "AllMoveData.txt" of a planned vector: the header "X\tY\tDwell\tPulse\tPIX\tPIY\tIndex",
// then "X\tY\tdwell\tpulse\tPIX\tPIY\ti" per step.
void dump_vector_move_data(const int32_t* moveX, const int32_t* moveY, const uint32_t* dwells,
                           const uint8_t* xPower, const uint8_t* yPower, const uint32_t* pulses,
                           uint32_t count);

// "AllMoveData.txt" of a prepared raster line: as for vectors when the power
// index pairs are given (X and Y per step in turn), else without the PIX and
// PIY columns ("X\tY\tDwell\tPulse\tIndex").
void dump_raster_move_data(const int32_t* moveX, const int32_t* moveY, const uint32_t* dwells,
                           const uint8_t* powerPairs, const uint32_t* pulses, uint32_t count);

}  // namespace klv
