#pragma once
// Units the settings library's rules share.
#include <cstdint>

namespace klv::zrvgui {

inline constexpr double kMicronsPerMil = 25.4;   // thickness: micrometres in the database, mils in the block
inline constexpr double kTenthMmPerMil = 0.254;  // lengths shown in tenths of a millimetre
inline constexpr int32_t kAirKindShift = 16;     // a pen's AirAssist: the kind above the flow
inline constexpr int32_t kAirFlowMask = 0xFFFF;  // the flow, tenths of a percent

}  // namespace klv::zrvgui
