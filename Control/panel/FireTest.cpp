/*
 * Copies the dialog's four words one for one into the session's fire test, narrowing the laser
 * choice to a byte.
 */
#include "Control/panel/FireTest.h"

namespace klv {

FireTestSettings FireTestFromRequest(const FireRequest& request) {
    FireTestSettings test;
    test.firePeriod = request.timeMs;
    test.fireOnTime = request.frequencyKHz;
    test.firePower = request.powerTenths;
    test.fireCount = static_cast<uint8_t>(request.laser);
    return test;
}

}  // namespace klv
