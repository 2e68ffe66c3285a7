#pragma once
// The alignment dialog's stored values under HKLM "Software\KLV\NRQ": the
// targets of each field size and the firing settings. Stored firing values
// are limited to what the dialog accepts when they are read.
#include <cstdint>

#include "Control/panel/align/AlignmentModel.h"

namespace klv::align {

struct AlignmentValues {
    Targets targets;
    FiringSettings firing;
};

// The opening grid and the defaults, replaced by what is stored.
void LoadAlignment(uint32_t width, uint32_t height, AlignmentValues& values);
// A failed write is not reported.
void SaveAlignment(uint32_t width, uint32_t height, const AlignmentValues& values);

}  // namespace klv::align
