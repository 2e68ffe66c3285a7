#pragma once
// What the moves outside jobs (go-to, jog, Z) send with the stream command
// (215) and START: one set of values for every such move.
#include <cstdint>

namespace klv {

// Stream modes of command 215 for X/Y and for Z moves.
constexpr uint32_t kStreamModeXY = 0;
constexpr uint32_t kStreamModeZ = 1;
// START parameter of an X/Y jog.
constexpr int32_t kGhapXYJog = 8;

}  // namespace klv
