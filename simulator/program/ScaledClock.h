#pragma once
// The engraver's moves in real time sped up by a factor: a thread advances
// the simulator's own clock by the real time that passed times the factor,
// so that every move still takes its dwell, only on a faster clock. Nothing
// else about the engraver changes.
#include <windows.h>

#include "common/base/Thread.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
class EngraverSimulator;
}

namespace klv::sim {

class ScaledClock {
public:
    ScaledClock() = default;
    ~ScaledClock() { Stop(); }
    ScaledClock(const ScaledClock&) = delete;
    ScaledClock& operator=(const ScaledClock&) = delete;

    // Puts the engraver on its manual clock and starts advancing it; false
    // when the factor is not positive or no thread starts.
    bool Start(EngraverSimulator& engraver, double factor);
    void Stop();

private:
    void Run(EngraverSimulator& engraver, double factor);

    UniqueHandle stop_;
    Thread thread_;
};

}  // namespace klv::sim
