#pragma once
// How the job run and the estimate read a token record's text out of the
// session's transfer buffer.
#include <cstdint>

#include "common/jobstream/JobRecords.h"

namespace klv {

// Offset of a token record's keyword text: right after its head.
constexpr uint32_t kTokenTextOffset = sizeof(TokenRecordHead);
// The image density letter '0' is density index 0.
constexpr int32_t kDensityDigitZero = '0';

}  // namespace klv
