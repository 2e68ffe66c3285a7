#include "simulator/program/ScaledClock.h"

#include "simulator/EngraverSimulator.h"

namespace klv::sim {
namespace {

// How often the clock moves on, ms of real time: fine enough that a move is
// never late by more than this times the factor.
constexpr DWORD kTickMs = 1;

double NowMs() {
    LARGE_INTEGER frequency{}, count{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

bool ScaledClock::Start(EngraverSimulator& engraver, double factor) {
    Stop();
    if (!(factor > 0)) return false;
    stop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop_) return false;
    engraver.SetMoveTiming(MoveTiming::kManualClock);
    return thread_.Start([this, &engraver, factor] { Run(engraver, factor); });
}

void ScaledClock::Stop() {
    if (stop_) SetEvent(stop_.Get());
    thread_.Join();
    stop_.Reset();
}

void ScaledClock::Run(EngraverSimulator& engraver, double factor) {
    double last = NowMs();
    while (WaitForSingleObject(stop_.Get(), kTickMs) == WAIT_TIMEOUT) {
        const double now = NowMs();
        engraver.AdvanceClock((now - last) * factor);
        last = now;
    }
}

}  // namespace klv::sim
