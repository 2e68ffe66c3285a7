#pragma once
// A queued job's pen (PenParam, 40 bytes, the settings library's layout) as
// the job processor's pen settings (108 bytes, the driver's layout). The one
// place where the two meet: the job run and the estimate set every pen
// through it.
#include <cstdint>

#include "Control/queue/PenParam.h"
#include "common/settings/EngraverDevMode.h"

namespace klv {

class PJP;

// The pen settings `streamPen` (the pen as the job stream announced it)
// with the values of `pen`: speed and power per mille, rate in pulses per
// inch, Z in mils, the three modes, the air-assist word and the pen command
// byte (the driver's last word) taken as they are; the colour becomes the
// pen colour of the job's colour index in both byte orders. The name stays
// the stream's: a job record carries none.
PenSettings ProcessorPenFromPenParam(const PenParam& pen, const PenSettings& streamPen);

// Sets pen n of the processor to the job's pen; false when the processor
// has no such pen (n not below the stream's pen count).
bool SetProcessorPen(PJP& processor, uint32_t n, const PenParam& pen);

}  // namespace klv
