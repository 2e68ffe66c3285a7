// The per-model defaults of the motion parameters: one row per defaults
// group, one column per field. A column written kKeep is left as it is: the
// program-start value, or what an earlier model, the registry or the
// engineering dialog left there.
#include <optional>

#include "Control/motion/MotionParameters.h"

namespace klv {
namespace {

// An engaged value is written to the parameter, an empty one is skipped. Zero counts as engaged:
// .RasterPowerVariant = 0 in a row really writes 0, while kKeep would let a 1 from an earlier
// setting stand.
template <typename T>
using Set = std::optional<T>;
// A column the group leaves as it is.
constexpr std::nullopt_t kKeep = std::nullopt;

// The columns, in the order of MotionParameters, with their units.
struct MotionDefaults {
    // The rows fill these members by designated initializers, which must follow the order of
    // declaration, so a member moved here has to move in each row too. A member a row leaves out
    // starts empty and acts like kKeep.
    Set<int32_t> StepsPerMil;                               // X/Y motor steps per mil
    Set<double> ZStepScale;                                 // Z motor steps per mil
    // MaxVelVect is also the base of the per mille speeds further down, so changing it moves those
    // as well: a ManualSpeed of 100 is 2 in/s in group B with its 20 in/s, but 1 in/s in group D
    // with its 10 in/s.
    Set<double> MaxVelVect, MaxVelRast;                     // in/s
    // A dwell is the time of one step, so these are the slowest steps allowed. The rows use
    // 20000000 ns, which is 20 ms; the dialog works in microseconds and shows the same limit as
    // 20000.
    Set<int32_t> DmaxVX, DmaxRX, DmaxZ, DmaxR;              // ns, longest dwells
    // The rows give 2000000 ns, or 2 ms, a tenth of the other dwell limits.
    Set<int32_t> DmaxRP;                                    // ns, raster pen-up dwell
    Set<double> KSH;                                        // stored only
    // The power columns are uint8_t because Take needs exactly the type of the parameter. An index
    // of 6 is what the dialog lists as TBL6.
    Set<uint8_t> SHPIX, SHPIY;                              // motor power indices 0..7 from here on
    Set<uint8_t> CPVX, CPVY, RPVX, RPVY;                    //   vectors at speed, vectors ramping
    Set<uint8_t> CPRX, CPRXA, CPMX, CPMY;                   //   raster X at speed (A variant), manual moves
    Set<uint8_t> CPRY, CPRYA, CPVZ;                         //   raster Y at speed (A variant), Z moves
    Set<uint8_t> RPRX, RPRXA, RPRY, RPRYA;                  //   raster ramping, plain and A
    Set<int32_t> ShortLength;                               // mils, stored only
    // Both are shares of the vector maximum, the raster one included, not of MaxVelRast. In groups
    // A to C 800 of 20 in/s gives 16 in/s; in D and E 600 of 10 in/s gives 6 in/s.
    Set<int32_t> PenUpSpeedVect, PenUpSpeedRast;            // per mille of MaxVelVect
    // A value of 20000 appears in the dialog as 20 ms. Groups D and E write a real 0 for the
    // raster delay, so the 20000 of an earlier model does not survive the change.
    Set<int32_t> PenUpDelayVect, PenUpDelayRast;            // us
    // In each pair of ramp times the minimum must not exceed the maximum, because the dialog
    // limits one by the other. Equal values are allowed, as with the 40 and 40 ms for R in group
    // A.
    Set<int32_t> MinTimeToRampVect, MaxTimeToRampVect;      // ms
    // A row sets both of these or keeps both. Keeping just one would pair it with a value from
    // another model, and the minimum could then end up above the maximum.
    Set<int32_t> MinTimeToRampVectTE, MaxTimeToRampVectTE;  // ms, two-beam vector ramp
    Set<int32_t> MinTimeToRampRast, MaxTimeToRampRast;      // ms
    Set<int32_t> MinTimeToRampR, MaxTimeToRampR;            // ms
    Set<int32_t> TimeToRampZ;                               // ms
    // Groups D and E keep this one, so its value depends on what came before: 300 ms after model
    // 12, 500 ms after model 38.
    Set<int32_t> ManualXYRamp;                              // ms
    Set<double> RampFactorRast, RampFactorVect, RampFactorVectTE, RampFactorR;     // ramp time factors
    Set<double> ExponentVect, ExponentVectTE, ExponentRast, ExponentZ, ExponentR;  // S-ramp exponents
    Set<double> PulseWidthFactor;                                                  // stored only
    Set<int32_t> ManualSpeed, ZSpeed;                                              // per mille of MaxVelVect
    // A thousand mils are one inch, so group A allows 0.25 to 2.5 in and group D 0.1 to 0.75 in.
    // The largest row value, 2500, stays below the 3000 mils the dialog accepts.
    Set<int32_t> MinRastMargin, MaxRastMargin;                                     // mils of raster overscan
    Set<int32_t> CurveSpeedMax;                                                    // stored only
    // Groups B and C share set 3; A uses 1, D uses 2 and E uses 4.
    Set<int32_t> VelocityTableSet;    // 1..4, the vector velocity table
    // Groups B and C write 0 here. The other groups keep the column, so an 8 set elsewhere
    // outlives a change to one of their models.
    Set<int32_t> VectorRampSlot;      // 0 or 8 (two-beam vector ramp)
    Set<int32_t> RasterPowerVariant;  // 1 selects the A raster power indices
};

// Joins one row of values to the models that use it. The codes are held by a bare pointer without
// a length, so the closing 0 is what stops the search; a list without it would be read past its
// end.
struct DefaultsGroup {
    const int32_t* codes;  // the model codes that take this row, ended by 0
    MotionDefaults values;
};

// Groups A to E by their model codes.
constexpr int32_t kGroupA[] = {12, 21, 23, 25, 0};
constexpr int32_t kGroupB[] = {38, 0};
// Group C repeats the row of group B except for longer vector ramps: the maximum is 110 instead of
// 90 ms, and the two-beam range is 70 to 130 instead of 65 to 110 ms.
constexpr int32_t kGroupC[] = {40, 0};
constexpr int32_t kGroupD[] = {50, 51, 65, 0};
// Group E differs from group D in the step scales, 8 instead of 4 steps per mil for X/Y and 96
// instead of 153.6 for Z, and in the velocity table set.
constexpr int32_t kGroupE[] = {60, 62, 64, 0};

// clang-format off
const DefaultsGroup kDefaultsGroups[] = {
    {kGroupA, {.StepsPerMil = 8, .ZStepScale = 96.0, .MaxVelVect = 20.0, .MaxVelRast = 100.0,
               .DmaxVX = 20000000, .DmaxRX = 20000000, .DmaxZ = 20000000, .DmaxR = 20000000, .DmaxRP = 2000000,
               .KSH = 0.9999, .SHPIX = 2, .SHPIY = 3,
               .CPVX = 4, .CPVY = 6, .RPVX = 4, .RPVY = 6,
               .CPRX = 6, .CPRXA = 6, .CPMX = 4, .CPMY = 6,
               .CPRY = 6, .CPRYA = 6, .CPVZ = 3,
               .RPRX = 6, .RPRXA = 6, .RPRY = 6, .RPRYA = 6,
               .ShortLength = 50, .PenUpSpeedVect = 800, .PenUpSpeedRast = 800,
               .PenUpDelayVect = 20000, .PenUpDelayRast = 20000,
               .MinTimeToRampVect = 40, .MaxTimeToRampVect = 70,
               .MinTimeToRampVectTE = kKeep, .MaxTimeToRampVectTE = kKeep,
               .MinTimeToRampRast = 60, .MaxTimeToRampRast = 100,
               .MinTimeToRampR = 40, .MaxTimeToRampR = 40, .TimeToRampZ = 500, .ManualXYRamp = 300,
               .RampFactorRast = 1.3, .RampFactorVect = 2.0, .RampFactorVectTE = kKeep, .RampFactorR = 1.0,
               .ExponentVect = 1.75, .ExponentVectTE = kKeep, .ExponentRast = 2.0, .ExponentZ = 2.0, .ExponentR = 2.0,
               .PulseWidthFactor = 1.0, .ManualSpeed = 200, .ZSpeed = 200,
               .MinRastMargin = 250, .MaxRastMargin = 2500, .CurveSpeedMax = 100,
               .VelocityTableSet = 1, .VectorRampSlot = kKeep, .RasterPowerVariant = 0}},
    {kGroupB, {.StepsPerMil = 8, .ZStepScale = 128.0, .MaxVelVect = 20.0, .MaxVelRast = 70.0,
               .DmaxVX = 20000000, .DmaxRX = 20000000, .DmaxZ = 20000000, .DmaxR = 20000000, .DmaxRP = 2000000,
               .KSH = 0.9999, .SHPIX = 2, .SHPIY = 3,
               .CPVX = 6, .CPVY = 5, .RPVX = 6, .RPVY = 5,
               .CPRX = 6, .CPRXA = 6, .CPMX = 2, .CPMY = 2,
               .CPRY = 4, .CPRYA = 4, .CPVZ = 5,
               .RPRX = 6, .RPRXA = 6, .RPRY = 4, .RPRYA = 4,
               .ShortLength = 50, .PenUpSpeedVect = 800, .PenUpSpeedRast = 800,
               .PenUpDelayVect = 20000, .PenUpDelayRast = 20000,
               .MinTimeToRampVect = 65, .MaxTimeToRampVect = 90,
               .MinTimeToRampVectTE = 65, .MaxTimeToRampVectTE = 110,
               .MinTimeToRampRast = 20, .MaxTimeToRampRast = 80,
               .MinTimeToRampR = 60, .MaxTimeToRampR = 150, .TimeToRampZ = 500, .ManualXYRamp = 500,
               .RampFactorRast = 1.0, .RampFactorVect = 1.25, .RampFactorVectTE = 1.25, .RampFactorR = 1.0,
               .ExponentVect = 1.5, .ExponentVectTE = 1.5, .ExponentRast = 2.0, .ExponentZ = 2.0, .ExponentR = 1.3,
               .PulseWidthFactor = 1.0, .ManualSpeed = 100, .ZSpeed = 200,
               .MinRastMargin = 10, .MaxRastMargin = 2150, .CurveSpeedMax = kKeep,
               .VelocityTableSet = 3, .VectorRampSlot = 0, .RasterPowerVariant = 0}},
    {kGroupC, {.StepsPerMil = 8, .ZStepScale = 128.0, .MaxVelVect = 20.0, .MaxVelRast = 70.0,
               .DmaxVX = 20000000, .DmaxRX = 20000000, .DmaxZ = 20000000, .DmaxR = 20000000, .DmaxRP = 2000000,
               .KSH = 0.9999, .SHPIX = 2, .SHPIY = 3,
               .CPVX = 6, .CPVY = 5, .RPVX = 6, .RPVY = 5,
               .CPRX = 6, .CPRXA = 6, .CPMX = 2, .CPMY = 2,
               .CPRY = 4, .CPRYA = 4, .CPVZ = 5,
               .RPRX = 6, .RPRXA = 6, .RPRY = 4, .RPRYA = 4,
               .ShortLength = 50, .PenUpSpeedVect = 800, .PenUpSpeedRast = 800,
               .PenUpDelayVect = 20000, .PenUpDelayRast = 20000,
               .MinTimeToRampVect = 65, .MaxTimeToRampVect = 110,
               .MinTimeToRampVectTE = 70, .MaxTimeToRampVectTE = 130,
               .MinTimeToRampRast = 20, .MaxTimeToRampRast = 80,
               .MinTimeToRampR = 60, .MaxTimeToRampR = 150, .TimeToRampZ = 500, .ManualXYRamp = 500,
               .RampFactorRast = 1.0, .RampFactorVect = 1.25, .RampFactorVectTE = 1.25, .RampFactorR = 1.0,
               .ExponentVect = 1.5, .ExponentVectTE = 1.5, .ExponentRast = 2.0, .ExponentZ = 2.0, .ExponentR = 1.3,
               .PulseWidthFactor = 1.0, .ManualSpeed = 100, .ZSpeed = 200,
               .MinRastMargin = 10, .MaxRastMargin = 2150, .CurveSpeedMax = kKeep,
               .VelocityTableSet = 3, .VectorRampSlot = 0, .RasterPowerVariant = 0}},
    {kGroupD, {.StepsPerMil = 4, .ZStepScale = 153.6, .MaxVelVect = 10.0, .MaxVelRast = 50.0,
               .DmaxVX = 20000000, .DmaxRX = 20000000, .DmaxZ = 20000000, .DmaxR = 20000000, .DmaxRP = 2000000,
               .KSH = 0.9999, .SHPIX = 3, .SHPIY = 3,
               .CPVX = 7, .CPVY = 6, .RPVX = 3, .RPVY = 6,
               .CPRX = 6, .CPRXA = 6, .CPMX = 3, .CPMY = 3,
               .CPRY = 7, .CPRYA = 7, .CPVZ = 7,
               .RPRX = 6, .RPRXA = 6, .RPRY = 7, .RPRYA = 7,
               .ShortLength = 50, .PenUpSpeedVect = 600, .PenUpSpeedRast = 600,
               .PenUpDelayVect = 20000, .PenUpDelayRast = 0,
               .MinTimeToRampVect = 40, .MaxTimeToRampVect = 80,
               .MinTimeToRampVectTE = kKeep, .MaxTimeToRampVectTE = kKeep,
               .MinTimeToRampRast = 30, .MaxTimeToRampRast = 50,
               .MinTimeToRampR = 40, .MaxTimeToRampR = 80, .TimeToRampZ = 500, .ManualXYRamp = kKeep,
               .RampFactorRast = 1.0, .RampFactorVect = 1.0, .RampFactorVectTE = kKeep, .RampFactorR = 1.0,
               .ExponentVect = 2.0, .ExponentVectTE = kKeep, .ExponentRast = 2.0, .ExponentZ = 2.0, .ExponentR = 2.0,
               .PulseWidthFactor = 1.0, .ManualSpeed = 100, .ZSpeed = 300,
               .MinRastMargin = 100, .MaxRastMargin = 750, .CurveSpeedMax = 160,
               .VelocityTableSet = 2, .VectorRampSlot = kKeep, .RasterPowerVariant = 0}},
    {kGroupE, {.StepsPerMil = 8, .ZStepScale = 96.0, .MaxVelVect = 10.0, .MaxVelRast = 50.0,
               .DmaxVX = 20000000, .DmaxRX = 20000000, .DmaxZ = 20000000, .DmaxR = 20000000, .DmaxRP = 2000000,
               .KSH = 0.9999, .SHPIX = 3, .SHPIY = 3,
               .CPVX = 7, .CPVY = 6, .RPVX = 3, .RPVY = 6,
               .CPRX = 6, .CPRXA = 6, .CPMX = 3, .CPMY = 3,
               .CPRY = 7, .CPRYA = 7, .CPVZ = 7,
               .RPRX = 6, .RPRXA = 6, .RPRY = 7, .RPRYA = 7,
               .ShortLength = 50, .PenUpSpeedVect = 600, .PenUpSpeedRast = 600,
               .PenUpDelayVect = 20000, .PenUpDelayRast = 0,
               .MinTimeToRampVect = 40, .MaxTimeToRampVect = 80,
               .MinTimeToRampVectTE = kKeep, .MaxTimeToRampVectTE = kKeep,
               .MinTimeToRampRast = 30, .MaxTimeToRampRast = 50,
               .MinTimeToRampR = 40, .MaxTimeToRampR = 80, .TimeToRampZ = 500, .ManualXYRamp = kKeep,
               .RampFactorRast = 1.0, .RampFactorVect = 1.0, .RampFactorVectTE = kKeep, .RampFactorR = 1.0,
               .ExponentVect = 2.0, .ExponentVectTE = kKeep, .ExponentRast = 2.0, .ExponentZ = 2.0, .ExponentR = 2.0,
               .PulseWidthFactor = 1.0, .ManualSpeed = 100, .ZSpeed = 300,
               .MinRastMargin = 100, .MaxRastMargin = 750, .CurveSpeedMax = 160,
               .VelocityTableSet = 4, .VectorRampSlot = kKeep, .RasterPowerVariant = 0}},
};
// clang-format on

template <typename T>
void Take(T& field, const Set<T>& value) {
    // T is deduced from both arguments, so a column whose type differs from its parameter does not
    // compile instead of being converted silently.
    if (value) field = *value;
}

// Copies the columns one by one. A new column needs its own line here, or its row values never
// reach the parameters. Parameters without a column, such as DmaxMX, the KZ values or PrintToFile,
// are left alone by a change of model.
void Apply(const MotionDefaults& d, MotionParameters& p) {
    Take(p.StepsPerMil, d.StepsPerMil);
    Take(p.ZStepScale, d.ZStepScale);
    Take(p.MaxVelVect, d.MaxVelVect);
    Take(p.MaxVelRast, d.MaxVelRast);
    Take(p.DmaxVX, d.DmaxVX);
    Take(p.DmaxRX, d.DmaxRX);
    Take(p.DmaxZ, d.DmaxZ);
    Take(p.DmaxR, d.DmaxR);
    Take(p.DmaxRP, d.DmaxRP);
    Take(p.KSH, d.KSH);
    Take(p.SHPIX, d.SHPIX);
    Take(p.SHPIY, d.SHPIY);
    Take(p.CPVX, d.CPVX);
    Take(p.CPVY, d.CPVY);
    Take(p.RPVX, d.RPVX);
    Take(p.RPVY, d.RPVY);
    Take(p.CPRX, d.CPRX);
    Take(p.CPRXA, d.CPRXA);
    Take(p.CPMX, d.CPMX);
    Take(p.CPMY, d.CPMY);
    Take(p.CPRY, d.CPRY);
    Take(p.CPRYA, d.CPRYA);
    Take(p.CPVZ, d.CPVZ);
    Take(p.RPRX, d.RPRX);
    Take(p.RPRXA, d.RPRXA);
    Take(p.RPRY, d.RPRY);
    Take(p.RPRYA, d.RPRYA);
    Take(p.ShortLength, d.ShortLength);
    Take(p.PenUpSpeedVect, d.PenUpSpeedVect);
    Take(p.PenUpSpeedRast, d.PenUpSpeedRast);
    Take(p.PenUpDelayVect, d.PenUpDelayVect);
    Take(p.PenUpDelayRast, d.PenUpDelayRast);
    Take(p.MinTimeToRampVect, d.MinTimeToRampVect);
    Take(p.MaxTimeToRampVect, d.MaxTimeToRampVect);
    Take(p.MinTimeToRampVectTE, d.MinTimeToRampVectTE);
    Take(p.MaxTimeToRampVectTE, d.MaxTimeToRampVectTE);
    Take(p.MinTimeToRampRast, d.MinTimeToRampRast);
    Take(p.MaxTimeToRampRast, d.MaxTimeToRampRast);
    Take(p.MinTimeToRampR, d.MinTimeToRampR);
    Take(p.MaxTimeToRampR, d.MaxTimeToRampR);
    Take(p.TimeToRampZ, d.TimeToRampZ);
    Take(p.ManualXYRamp, d.ManualXYRamp);
    Take(p.RampFactorRast, d.RampFactorRast);
    Take(p.RampFactorVect, d.RampFactorVect);
    Take(p.RampFactorVectTE, d.RampFactorVectTE);
    Take(p.RampFactorR, d.RampFactorR);
    Take(p.ExponentVect, d.ExponentVect);
    Take(p.ExponentVectTE, d.ExponentVectTE);
    Take(p.ExponentRast, d.ExponentRast);
    Take(p.ExponentZ, d.ExponentZ);
    Take(p.ExponentR, d.ExponentR);
    Take(p.PulseWidthFactor, d.PulseWidthFactor);
    Take(p.ManualSpeed, d.ManualSpeed);
    Take(p.ZSpeed, d.ZSpeed);
    Take(p.MinRastMargin, d.MinRastMargin);
    Take(p.MaxRastMargin, d.MaxRastMargin);
    Take(p.CurveSpeedMax, d.CurveSpeedMax);
    Take(p.VelocityTableSet, d.VelocityTableSet);
    Take(p.VectorRampSlot, d.VectorRampSlot);
    Take(p.RasterPowerVariant, d.RasterPowerVariant);
}

}  // namespace

// Looks for the model code group by group and applies the first row that lists it. An unknown code
// changes nothing, and neither does 0, since the end mark is never compared. Because of the kept
// columns the result is not a full reset: calling this for model 38 and then 50 leaves the
// two-beam ramp times of group B in place.
void set_default_motion_parameters(MotionParameters& params, int32_t modelCode) {
    for (const DefaultsGroup& group : kDefaultsGroups) {
        for (const int32_t* code = group.codes; *code != 0; ++code) {
            if (*code == modelCode) {
                Apply(group.values, params);
                // Stops at the first match, so a code entered in two groups would take the earlier
                // row. At present no code appears twice.
                return;
            }
        }
    }
}

}  // namespace klv
