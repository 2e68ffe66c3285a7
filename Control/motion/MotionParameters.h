#pragma once
// The motion constants of the control panel: per-model defaults, registry
// overrides and the motion flags that live beside them. One process-wide set
// (motion_parameters()); every operation also takes an explicit set so that
// tests and planners can work on their own copy.
#include <cstdint>
#include <string>

namespace klv {

class MotionRegistry;

struct MotionParameters {
    int32_t StepsPerMil = 8;
    double ZStepScale = 96.0;
    double MaxVelVect = 20.0;
    double MaxVelRast = 100.0;
    int32_t DmaxVX = 20000000;
    int32_t DmaxRX = 20000000;
    int32_t DmaxMX = 2000000;
    int32_t DmaxZ = 20000000;
    int32_t DmaxR = 20000000;
    int32_t DmaxRP = 2000000;
    double KSH = 0.9999;
    uint8_t SHPIX = 6, SHPIY = 4;
    uint8_t CPVX = 6, CPVY = 6;
    uint8_t RPVX = 6, RPVY = 6;
    uint8_t CPRX = 6, CPRXA = 6;
    uint8_t CPMX = 2, CPMY = 2;
    uint8_t CPRY = 7, CPRYA = 7;
    uint8_t CPVZ = 7;
    uint8_t RPRX = 6, RPRXA = 6, RPRY = 7, RPRYA = 7;
    int32_t ShortLength = 250;
    int32_t PenUpSpeedVect = 400;    // per mille of MaxVelVect
    int32_t PenUpDelayVect = 50000;  // us
    int32_t PenUpSpeedRast = 200;
    int32_t PenUpDelayRast = 50000;
    int32_t MinTimeToRampVect = 80, MinTimeToRampVectTE = 80, MinTimeToRampRast = 40, MinTimeToRampR = 40;
    int32_t MaxTimeToRampVect = 110, MaxTimeToRampVectTE = 150, MaxTimeToRampRast = 80, MaxTimeToRampR = 80;
    int32_t TimeToRampZ = 500;
    int32_t ManualXYRamp = 300;
    int32_t gHAP = 1;  // parameter of the next START command
    double RampFactorRast = 1.3, RampFactorVect = 1.0, RampFactorVectTE = 1.0, RampFactorR = 1.0;
    double ExponentVect = 2.0, ExponentVectTE = 2.0, ExponentRast = 2.0, ExponentZ = 2.0, ExponentR = 2.0;
    double PulseWidthFactor = 1.0;
    int32_t ManualSpeed = 150;  // per mille of MaxVelVect
    int32_t ZSpeed = 300;
    int32_t MinRastMargin = 10, MaxRastMargin = 1500;
    int32_t CurveSpeedMax = 160;
    int32_t VelocityTableSet = 3;
    double CurveDegree1 = 10.0, CurveDegree2 = 7.0;
    double KZ0 = 0.995, KZ1 = 0.999, KZ2 = 0.999;

    // Motion flags.
    int32_t VectorRampSlot = 0;  // 0 or 8 (two-beam vector ramp)
    bool PrintToFile = false;
    bool VectorCsvEnable = false;
    int32_t RasterPowerVariant = 0;  // 1 selects the A raster power indices
    bool JogRampsStale = false;
};

// Highest motor power index a move packet carries.
constexpr uint8_t kMaxPowerIndex = 7;

// The process-wide set.
MotionParameters& motion_parameters();

// Applies the defaults group of a model code; unknown codes change nothing.
void set_default_motion_parameters(MotionParameters& params, int32_t modelCode);

// "Software\KLV\NRQ\<model key name>", "Unknown" for codes without a name.
std::u16string motion_parameters_key(int32_t modelCode);

// Defaults, then every registry value that is present and in range.
void load_motion_parameters(MotionParameters& params, MotionRegistry& registry, int32_t modelCode);

// Writes every value under the model's key; a failed write does not stop the rest.
void save_motion_parameters(const MotionParameters& params, MotionRegistry& registry, int32_t modelCode);

// Fills count power index bytes per axis for a ramp of the slot; false
// (nothing written) for slot >= 9, count 0 or a null array.
bool fill_ramp_power_indices(const MotionParameters& params, int32_t slot, uint32_t count,
                             const uint32_t* dwells, uint8_t* xPower, uint8_t* yPower);

}  // namespace klv
