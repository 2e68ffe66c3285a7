// Pulse values of a vector plan: the pen's pulses per inch spaced along the
// path (closer in unit steps where a diagonal covers more distance per step),
// each pulse lasting its share of the pulse period by the pen's power, plus a
// boost for long periods. Budgets and dwells are nanoseconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "Control/jobs/processor/ExecutionLimits.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"

namespace klv {
namespace {

using execution::kRotaryFixture;
constexpr double kMilsPerInch = 1000.0;
// A pen rate of 0 (or less) runs at the lowest rate there is.
constexpr int32_t kLowestRate = 1;
constexpr double kFullPowerPercent = 100.0;
// Up to 2^21 dwells of 32 bits add up below 2^53: their sum in doubles is
// exact at every step.
constexpr size_t kExactDwellTerms = size_t{1} << 21;

// "Boost.txt": lines of at most this many characters; the first four count.
constexpr size_t kLongestBoostLine = 128;
constexpr int kBoostLines = 4;
constexpr size_t kLargestBoostFile = 64 * 1024;
// Sound values: thresholds up to a second, boosts up to a millisecond.
constexpr double kLongestBoostThreshold = 1e9;
constexpr double kLargestBoost = 1e6;

// The second word of a line as a whole decimal number; false when the line
// has no second word or it is anything else.
bool BoostValue(std::string_view line, double& value) {
    if (line.size() > kLongestBoostLine) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    while (at < line.size() && !blank(line[at])) ++at;
    while (at < line.size() && blank(line[at])) ++at;
    size_t end = at;
    while (end < line.size() && !blank(line[end])) ++end;
    const std::string_view word = line.substr(at, end - at);
    if (word.empty() || word.size() > 10) return false;
    double number = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    value = number;
    return true;
}

}  // namespace

bool ParseBoostText(std::string_view text, BoostSettings& boost) {
    double values[kBoostLines] = {boost.low, boost.high, boost.base, boost.gain};
    const double limits[kBoostLines] = {kLongestBoostThreshold, kLongestBoostThreshold, kLargestBoost,
                                        kLargestBoost};
    bool applied = false;
    size_t at = 0;
    for (int line = 0; line < kBoostLines && at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(at, end - at);
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        at = end + 1;
        double value = 0;
        if (BoostValue(row, value) && value <= limits[line]) {
            values[line] = value;
            applied = true;
        }
    }
    // Thresholds that do not bound a range keep their values.
    if (values[0] < values[1]) {
        boost.low = values[0];
        boost.high = values[1];
    }
    boost.base = values[2];
    boost.gain = values[3];
    return applied;
}

bool PJP::ReadBoostFile() {
    std::FILE* file = std::fopen(boostFile.c_str(), "rb");
    if (file == nullptr) return false;
    std::string text(kLargestBoostFile, '\0');
    const size_t read = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    text.resize(read);
    return ParseBoostText(text, boost);
}

double PJP::DwellSum(uint32_t start, uint32_t n, double within) const {
    double sum = 0;
    const std::vector<uint32_t>& dwell = steps.dwell;
    size_t end = std::min<size_t>(n, dwell.size());
    // (A span of 0 or less, or NaN, has such a ceiling too.)
    if (start >= end || !(within > 0)) return sum;
    if (within < double(end - start)) end = start + static_cast<size_t>(within);
    if (end - start <= kExactDwellTerms) {
        // Every partial sum is a whole number below 2^53, which a double
        // holds exactly: the integer sum is the double sum, without the
        // chain of dependent floating-point additions.
        uint64_t whole = 0;
        for (size_t j = start; j < end; ++j) whole += dwell[j];
        return double(whole);
    }
    for (size_t j = start; j < end; ++j) sum += dwell[j];
    return sum;
}

double PeriodBoost(const BoostSettings& boost, double periodNs, const RampSummary* segment,
                   uint32_t position) {
    if (periodNs > boost.low && periodNs < boost.high) return boost.base;
    if (periodNs <= boost.high || segment == nullptr) return 0;
    // Long periods are slow motion: the ramps get more, fading towards cruise.
    const double up = segment->rampUp;
    const double cruise = segment->constant;
    const double down = segment->rampDown;
    double f;
    if (position < up)
        f = (up - position) / up;
    else if (position <= up + cruise)
        return 0;
    else
        f = position / (up + cruise + down);
    return boost.base + boost.gain * std::min(f, 1.0);
}

double PJP::BoostPulse(uint32_t segment, uint32_t position, uint32_t start, uint32_t n, double within) const {
    const std::vector<RampSummary>& summary = steps.rampSummary;
    return PeriodBoost(boost, DwellSum(start, n, within),
                       segment < summary.size() ? &summary[segment] : nullptr, position);
}

void PJP::ComputePulses(uint32_t n, uint32_t start, const VectorPen& vectorPen) {
    std::vector<int32_t>& pulses = steps.pulses;
    // Steps no pulse reaches are zero. They are cleared as the pass goes
    // (below `cleared` every step is written or zero), not in a pass of
    // their own over the whole array first.
    pulses.resize(n);
    int32_t* const pulse = pulses.data();
    size_t cleared = 0;
    const auto put = [&](size_t j, int32_t value) {
        if (j >= cleared) {
            std::fill(pulse + cleared, pulse + j, 0);
            cleared = j + 1;
        }
        pulse[j] = value;
    };
    const MotionParameters& params = *planning.params;
    const std::vector<double>& factors = steps.velocityFactors;
    const auto entry = [&](size_t index) { return index < factors.size() ? factors[index] : 0.0; };

    // Segments as the velocity factors list them: factor and step count.
    int64_t remaining = factors.empty() ? 0 : static_cast<int64_t>(std::min(entry(0), 1e9));
    uint32_t segment;
    if (start < 2) {
        segment = 0;
        remaining -= 1;
    } else {
        segment = 1;  // the pen-up move carries no pulses
        remaining -= 3;
    }
    double factor = 1;
    double segmentSteps = 1;
    if (!factors.empty()) {
        factor = entry(1 + 2 * size_t{segment});
        segmentSteps = entry(2 + 2 * size_t{segment});
        remaining -= 2;
        planner_trace("Index %d Factor %lf \n", static_cast<int>(segment), factor);
    } else {
        segmentSteps = double(n);
    }

    const double stepsPerMil = params.StepsPerMil;
    const int32_t rate = std::max(vectorPen.ppi, kLowestRate);
    const double speed = std::max(vectorPen.speedPercent, execution::kSlowestSpeedPercent);
    double between = kMilsPerInch * stepsPerMil / rate;
    double budget = (1000000.0 / (speed * params.MaxVelVect / 100)) / stepsPerMil *
                    (vectorPen.powerPercent * between / 100);
    if (settings.fixtureType == kRotaryFixture) {
        between /= stepsPerMil;
        budget /= stepsPerMil;
    }
    if (!(budget > 0)) budget = 0;  // a damaged negative power fires nothing
    planner_trace(
        "NumMoves %d CurrentMove %d PW %lf PPI factor %2.3lf SegNum %lf DistBetweenPulses %lf NumSteps %lf\n",
        static_cast<int>(n), static_cast<int>(start), budget, factor, double(segment), between, segmentSteps);

    // Each period's dwell sum covers the steps from its first while they lie
    // less than `between` steps on: a whole number d of steps is less than
    // `between` exactly when it is less than its ceiling, found once here.
    const double within = std::ceil(between);
    uint32_t current = start;
    while (current < n) {
        factor = std::max(factor, 1.0);
        // One pulse period per q steps; never more than one pulse per step.
        const double q = std::max(between / factor, 1.0);
        const uint32_t segmentStart = current;
        const double stepsHere = std::clamp(std::trunc(segmentSteps), 0.0, double(n - current));
        const uint32_t segmentEnd = segmentStart + static_cast<uint32_t>(stepsHere);
        for (uint64_t k = 0;; ++k) {
            const double a = double(k) * q;
            if (a >= stepsHere) break;
            const uint32_t from = segmentStart + static_cast<uint32_t>(a);
            const uint32_t to = std::min<uint32_t>(
                segmentStart + static_cast<uint32_t>(std::min(a + q, stepsHere)), segmentEnd);
            const double boostNs =
                budget > 0 ? BoostPulse(segment, static_cast<uint32_t>(a), from, n, within) : 0;
            // At full power the laser stays on through the whole period.
            if (vectorPen.powerPercent >= kFullPowerPercent) budget = DwellSum(from, n, within);
            double left = budget + boostNs;
            for (uint32_t j = from; j < std::max(to, from + 1) && j < n; ++j) {
                if (steps.dwell[j] >= left) {
                    put(j, execution::PulseField(std::trunc(left)));
                    // The pulse is spent: the period's other steps keep the
                    // zero they were given, and no earlier period reached them.
                    break;
                } else {
                    put(j, execution::PulseField(double(steps.dwell[j])));
                    left -= steps.dwell[j];
                }
            }
        }
        current = segmentEnd;
        if (current >= n) break;
        if (remaining > 0) {
            ++segment;
            factor = entry(1 + 2 * size_t{segment});
            segmentSteps = entry(2 + 2 * size_t{segment});
            remaining -= 2;
        } else {
            // No segment left: the last factor runs to the end.
            segmentSteps = double(n - current);
        }
        if (!(segmentSteps > 0) && remaining <= 0) segmentSteps = double(n - current);
    }
    std::fill(pulse + cleared, pulse + n, 0);
    planner_trace("NumMoves %d CurrentMove %d n %lf NumSegMoves %lf \n", static_cast<int>(n),
                  static_cast<int>(current), double(segment), segmentSteps);
}

}  // namespace klv
