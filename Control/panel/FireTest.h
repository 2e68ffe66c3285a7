#pragma once
// The alignment dialog's fire request as the machine session's fire test
// takes it: the one place where the dialog's four words meet the session's
// fields.
#include "Control/panel/AppMessages.h"
#include "Control/session/SessionState.h"

namespace klv {

// The test's length in ms, the pulse frequency in kHz, the power in per mille
// (tenths of a percent are per mille) and the laser choice (0 both, 1 top,
// 2 bottom) as the pen command byte sent before the pulses.
FireTestSettings FireTestFromRequest(const FireRequest& request);

}  // namespace klv
