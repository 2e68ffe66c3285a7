#pragma once
// The driver's answers to an application's capability queries, from the
// settings record the query is answered for. Portable: the output is written
// as the query defines it (16-bit words, 32-bit pairs, UTF-16 names).
#include <cstdint>

#include "common/settings/EngraverDevMode.h"

namespace klv {

// The answer to capability `capability` (the DC_ codes); output, when given,
// receives the capability's data. 0xFFFFFFFF for the codes left unanswered.
uint32_t AnswerDeviceCapability(const EngraverDevMode& record, uint16_t capability, void* output);

constexpr uint32_t kCapabilityUnanswered = 0xFFFFFFFFu;
constexpr int kPaperNameCapacity = 64;  // characters per paper name

}  // namespace klv
