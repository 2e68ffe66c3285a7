#include "harness/e2e/SampleEngrave.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/link/ByteOrder.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "Control/motion/tests/FakeMotionRegistry.h"
#include "Control/session/tests/win/SessionProbe.h"
#include "Control/session/win/MachineSession.h"
#include "harness/e2e/BurnComparison.h"
#include "simulator/EngraverSimulator.h"

namespace klv::e2e {

namespace {

// The engraver the page is engraved on: model 12, a 24 x 12 inch field.
constexpr int32_t kEngraverModel = 12;
// The session's time, which also runs the engraver's queued moves.
class EngraveClock final : public LinkClock {
public:
    explicit EngraveClock(EngraverSimulator& engraver) : engraver_(engraver) {}
    DWORD Ticks() override { return now_.load(); }
    DWORD Sleep(DWORD ms, bool alertable) override {
        now_ += ms;
        engraver_.AdvanceClock(ms);
        // A plain sleep has nothing left to wait for on this clock (each
        // call to the system costs the run); an alertable one still runs the
        // completions that are due.
        return alertable ? SleepEx(0, TRUE) : 0;
    }

private:
    EngraverSimulator& engraver_;
    std::atomic<DWORD> now_{1000};
};

}  // namespace

bool EngravePage(const std::string& jobFile, uint64_t offset, uint64_t length,
                 const picture::PageLevels& levels, int32_t dpi, const std::string& burntPng, EngraveRun& run,
                 std::string& error) {
    // The page's millions of moves are drawn as the laser runs them, not kept
    // (the map outlives the engraver, whose threads run moves to the end).
    picture::BurnMap burns = picture::EmptyBurnMap(levels.width, levels.height);
    const int32_t countsPerPixel = CountsPerPixel(dpi);
    EngraverSimulator engraver;
    SimulatorOptions options;
    options.prefix = L"klvengrave" + std::to_wstring(GetCurrentProcessId());
    options.productId = L"00a5";
    options.connecting = false;
    if (!engraver.Start(options)) return error = "the engraver simulator does not start", false;
    engraver.EditStatus([](StatusPacket& s) { s.statusC |= 0x08; });  // no rotary fixture
    engraver.SetMoveTiming(MoveTiming::kManualClock);
    engraver.SetMoveSink([&](const SimMove& m) {
        if (m.closing) return;
        ++run.movePackets;
        run.plannedSeconds += GetBe16(m.packet.dwell) / kDwellUnitsPerSecond;
        if (m.laserOn)
            picture::AddBurn(burns, {m.x, m.y, GetBe32(m.packet.pulse1), GetBe16(m.packet.dwell)},
                             countsPerPixel);
    });

    PJP job(jobFile, nullptr, 0);
    if (!job.MapJobFile(length, offset) || !job.ParseHeader())
        return error = "the job processor cannot read the page", false;
    PJP* current = &job;
    EngraveClock clock(engraver);
    FakeMotionRegistry registry;
    set_planner_traces(false);
    load_motion_parameters(motion_parameters(), registry, kEngraverModel);
    if (!build_all_ramps(ramp_table(), motion_parameters()))
        return error = "no ramps for the engraver", false;
    {
        MachineSession session(&current, clock, &registry);
        if (!session.PipesOpen()) return error = "the machine session cannot open the engraver", false;
        SessionProbe probe(session);
        probe.SetMaxRealWait(0);  // the clock runs as fast as the engraver answers
        probe.SetModelCode(kEngraverModel);
        probe.SetModelConstants(kEngraverModel);
        probe.TakeReport();
        const DWORD began = GetTickCount();
        const DWORD clockBegan = clock.Ticks();
        run.finalState = probe.RunJob();
        run.wallSeconds = (GetTickCount() - began) / 1000.0;
        run.clockSeconds = (clock.Ticks() - clockBegan) / 1000.0;
    }
    job.UnmapJobFile();
    set_planner_traces(true);

    engraver.Stop();
    if (run.finalState != kStateIdle)
        return error = "the run ended in state " + std::to_string(run.finalState), false;
    // The engraver refuses what a real one would: the run sent none of it.
    const std::vector<SimRefusal> refusals = engraver.Refusals();
    if (!refusals.empty())
        return error = "the engraver refused " + std::to_string(refusals.size()) + " time(s), first " +
                       std::to_string(refusals[0].command.opcode) + ": " + refusals[0].reason,
               false;

    return DrawAndCompareBurns(burns, levels, SkippedPens(job), burntPng, run.agreement, error);
}

}  // namespace klv::e2e
