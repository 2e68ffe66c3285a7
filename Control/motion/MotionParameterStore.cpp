// Registry overrides of the motion parameters. Every value read back is
// range-checked: a dwell limit or ramp time of zero would divide by zero in the
// ramp builders, a power index above what a move packet carries would
// corrupt the packet, and a speed beyond 1000 per mille would ask a ramp for
// more than its maximum velocity; such values are ignored and the default
// stays.
#include <cmath>
#include <cstring>

#include "Control/motion/MotionParameters.h"
#include "Control/motion/MotionRegistry.h"

namespace klv {
namespace {

// The rule a stored integer must pass before it replaces the default; None takes the 32 bits as
// they come. PowerIndex appears in no table: the load passes it itself for the byte fields.
enum class Check { None, Positive, RampTimeMs, PowerIndex, PerMilleSpeed };

// Ramp times are stored in nanoseconds as 32 bits once multiplied by 10^6.
constexpr uint32_t kLongestRampTimeMs = 4294;
// Speeds given per mille of a maximum velocity: a stop is no speed.
constexpr int32_t kSlowestPerMilleSpeed = 1;
// Both ends are accepted: 1 and 1000 pass, 0 and 1001 are refused.
constexpr int32_t kFullPerMilleSpeed = 1000;

// Ties a registry value name to an int32_t member through a pointer to member, so one loop serves
// a whole table. The check matters only to the load; the save does not look at it.
struct IntValue {
    const char16_t* name;
    int32_t MotionParameters::*field;
    Check check;
};

// Byte members need their own row type because a pointer to an int32_t member cannot refer to
// them. There is no check column, since the load applies PowerIndex to every row.
struct ByteValue {
    const char16_t* name;
    uint8_t MotionParameters::*field;
};

// Reals carry no check column either: being finite is the one condition the load sets for them.
struct RealValue {
    const char16_t* name;
    double MotionParameters::*field;
};

using P = MotionParameters;

// In the order they are read; the load and the save share these tables.
const IntValue kDwellLimits[] = {
    {u"DmaxVX", &P::DmaxVX, Check::Positive}, {u"DmaxRX", &P::DmaxRX, Check::Positive},
    {u"DmaxMX", &P::DmaxMX, Check::Positive}, {u"DmaxZ", &P::DmaxZ, Check::Positive},
    {u"DmaxR", &P::DmaxR, Check::Positive},   {u"DmaxRP", &P::DmaxRP, Check::Positive},
};

// Each index is one byte in the parameters but a whole DWORD in the registry, so the load narrows
// it and the save widens it.
const ByteValue kPowerIndices[] = {
    {u"SHPIX", &P::SHPIX}, {u"SHPIY", &P::SHPIY}, {u"CPVX", &P::CPVX}, {u"CPVY", &P::CPVY},
    {u"RPVX", &P::RPVX},   {u"RPVY", &P::RPVY},   {u"CPRX", &P::CPRX}, {u"CPRXA", &P::CPRXA},
    {u"CPRY", &P::CPRY},   {u"CPRYA", &P::CPRYA}, {u"RPRX", &P::RPRX}, {u"RPRXA", &P::RPRXA},
    {u"RPRY", &P::RPRY},   {u"RPRYA", &P::RPRYA}, {u"CPMX", &P::CPMX}, {u"CPMY", &P::CPMY},
    {u"CPVZ", &P::CPVZ},
};

// A row added here is both loaded and saved. Its check has to suit the way the field is used,
// because None lets zero and negative values through.
const IntValue kSpeedsAndTimes[] = {
    {u"ShortLength", &P::ShortLength, Check::None},
    {u"PenUpSpeedVect", &P::PenUpSpeedVect, Check::PerMilleSpeed},
    {u"PenUpDelayVect", &P::PenUpDelayVect, Check::None},
    {u"PenUpSpeedRast", &P::PenUpSpeedRast, Check::PerMilleSpeed},
    {u"PenUpDelayRast", &P::PenUpDelayRast, Check::None},
    {u"ManualSpeed", &P::ManualSpeed, Check::PerMilleSpeed},
    {u"ZSpeed", &P::ZSpeed, Check::PerMilleSpeed},
    {u"MinTimeToRampVect", &P::MinTimeToRampVect, Check::RampTimeMs},
    {u"MaxTimeToRampVect", &P::MaxTimeToRampVect, Check::RampTimeMs},
    {u"MinTimeToRampVectTE", &P::MinTimeToRampVectTE, Check::RampTimeMs},
    {u"MaxTimeToRampVectTE", &P::MaxTimeToRampVectTE, Check::RampTimeMs},
    {u"MinTimeToRampRast", &P::MinTimeToRampRast, Check::RampTimeMs},
    {u"MaxTimeToRampRast", &P::MaxTimeToRampRast, Check::RampTimeMs},
    {u"TimeToRampZ", &P::TimeToRampZ, Check::RampTimeMs},
    {u"ManualXYRamp", &P::ManualXYRamp, Check::RampTimeMs},
    {u"MinTimeToRampR", &P::MinTimeToRampR, Check::RampTimeMs},
    {u"MaxTimeToRampR", &P::MaxTimeToRampR, Check::RampTimeMs},
};

// KSH is a double too, but it is handled by itself so that it keeps its place between the dwell
// limits and the power indices.
const RealValue kFactors[] = {
    {u"RampFactorRast", &P::RampFactorRast},
    {u"RampFactorVect", &P::RampFactorVect},
    {u"RampFactorVectTE", &P::RampFactorVectTE},
    {u"RampFactorR", &P::RampFactorR},
    {u"ExponentVect", &P::ExponentVect},
    {u"ExponentVectTE", &P::ExponentVectTE},
    {u"ExponentRast", &P::ExponentRast},
    {u"ExponentZ", &P::ExponentZ},
    {u"ExponentR", &P::ExponentR},
    {u"PulseWidthFactor", &P::PulseWidthFactor},
};

// A table of its own, because the margins are read and written after the factors.
const IntValue kMargins[] = {
    {u"MinRastMargin", &P::MinRastMargin, Check::None},
    {u"MaxRastMargin", &P::MaxRastMargin, Check::None},
};

const RealValue kZFactors[] = {{u"KZ0", &P::KZ0}, {u"KZ1", &P::KZ1}, {u"KZ2", &P::KZ2}};

// Positive and PerMilleSpeed judge the value as signed, so a stored 0xFFFFFFFF counts as -1 and is
// refused.
bool accepted(uint32_t raw, Check check) {
    const int32_t value = static_cast<int32_t>(raw);
    switch (check) {
    case Check::None: return true;
    case Check::Positive: return value > 0;
    // Compared unsigned, so values with the top bit set are refused as too large. 4294 ms gives
    // 4,294,000,000 ns, which fits below 4,294,967,295; 4295 ms would not.
    case Check::RampTimeMs: return raw >= 1 && raw <= kLongestRampTimeMs;
    // Only the low byte is tested because only the low byte is stored: 0x0107 passes and becomes
    // 7, while 0x0008 is refused.
    case Check::PowerIndex: return (raw & 0xFF) <= kMaxPowerIndex;
    case Check::PerMilleSpeed: return value >= kSlowestPerMilleSpeed && value <= kFullPerMilleSpeed;
    }
    // Reached only by a value that is none of the enumerators; refusing it keeps the default.
    return false;
}

// N is deduced from the table, so rows can be added without keeping a count. A field is written
// only when the read succeeds and the check passes, so p must already hold its defaults.
template <size_t N>
void read_ints(P& p, MotionRegistry& reg, const std::u16string& key, const IntValue (&values)[N]) {
    for (const IntValue& v : values) {
        uint32_t raw = 0;
        if (reg.ReadDword(key, v.name, raw) && accepted(raw, v.check)) p.*v.field = static_cast<int32_t>(raw);
    }
}

template <size_t N>
void read_reals(P& p, MotionRegistry& reg, const std::u16string& key, const RealValue (&values)[N]) {
    for (const RealValue& v : values) {
        double value = 0;
        // The bytes go into a local first, so a failed read or a value that is not finite leaves
        // the field untouched.
        if (reg.ReadBinary(key, v.name, &value, sizeof value) && std::isfinite(value)) p.*v.field = value;
    }
}

// The cast keeps the bit pattern: -1 is written as 0xFFFFFFFF, and the cast in read_ints turns it
// back into -1. Write results are not looked at, so the loop goes on after a failure.
template <size_t N>
void write_ints(const P& p, MotionRegistry& reg, const std::u16string& key, const IntValue (&values)[N]) {
    for (const IntValue& v : values) reg.WriteDword(key, v.name, static_cast<uint32_t>(p.*v.field));
}

// Stores the double's own bytes, with the same size the load asks for.
void write_real(MotionRegistry& reg, const std::u16string& key, const char16_t* name, double value) {
    reg.WriteBinary(key, name, &value, sizeof value);
}

template <size_t N>
void write_reals(const P& p, MotionRegistry& reg, const std::u16string& key, const RealValue (&values)[N]) {
    for (const RealValue& v : values) write_real(reg, key, v.name, p.*v.field);
}

}  // namespace

void load_motion_parameters(MotionParameters& p, MotionRegistry& reg, int32_t code) {
    // Has to come first: the reads below only replace single fields, so whatever is absent or
    // refused keeps the value set here.
    set_default_motion_parameters(p, code);
    const std::u16string key = motion_parameters_key(code);
    read_ints(p, reg, key, kDwellLimits);
    double ksh = 0;
    // A stored real that is not a number or infinite would reach the ramp
    // builders' conversions to integers: the default stays instead.
    if (reg.ReadBinary(key, u"KSH", &ksh, sizeof ksh) && std::isfinite(ksh)) p.KSH = ksh;
    // Narrowing to a byte is done after the check, which looks at the same low byte.
    for (const ByteValue& v : kPowerIndices) {
        uint32_t raw = 0;
        if (reg.ReadDword(key, v.name, raw) && accepted(raw, Check::PowerIndex))
            p.*v.field = static_cast<uint8_t>(raw & 0xFF);
    }
    read_ints(p, reg, key, kSpeedsAndTimes);
    read_reals(p, reg, key, kFactors);
    read_ints(p, reg, key, kMargins);
    read_reals(p, reg, key, kZFactors);
    // Any non-zero DWORD counts as true; when the value is absent the flag stays as it was.
    uint32_t printToFile = 0;
    if (reg.ReadDword(key, u"PrintToFile", printToFile)) p.PrintToFile = printToFile != 0;
}

// Shares the key and the tables with the load, so those names cannot drift apart. Names spelled
// out in both functions, such as KSH and PrintToFile, have to be kept equal by hand.
void save_motion_parameters(const MotionParameters& p, MotionRegistry& reg, int32_t code) {
    const std::u16string key = motion_parameters_key(code);
    write_ints(p, reg, key, kDwellLimits);
    write_real(reg, key, u"KSH", p.KSH);
    for (const ByteValue& v : kPowerIndices) reg.WriteDword(key, v.name, p.*v.field);
    write_ints(p, reg, key, kSpeedsAndTimes);
    write_reals(p, reg, key, kFactors);
    write_ints(p, reg, key, kMargins);
    write_reals(p, reg, key, kZFactors);
    reg.WriteDword(key, u"PrintToFile", p.PrintToFile ? 1 : 0);
    reg.WriteDword(key, u"CurveSpeedMax", static_cast<uint32_t>(p.CurveSpeedMax));
    write_real(reg, key, u"CurveDegree1", p.CurveDegree1);
    write_real(reg, key, u"CurveDegree2", p.CurveDegree2);
}

}  // namespace klv
