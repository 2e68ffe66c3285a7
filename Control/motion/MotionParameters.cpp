#include "Control/motion/MotionParameters.h"

namespace klv {

MotionParameters& motion_parameters() {
    static MotionParameters params;
    return params;
}

namespace {

void apply_group_a(MotionParameters& p) {
    p.StepsPerMil = 8;
    p.ZStepScale = 96.0;
    p.MaxVelVect = 20.0;
    p.MaxVelRast = 100.0;
    p.SHPIX = 2;
    p.SHPIY = 3;
    p.CPVX = 4;
    p.CPVY = 6;
    p.RPVX = 4;
    p.RPVY = 6;
    p.CPRX = 6;
    p.CPRXA = 6;
    p.CPRY = 6;
    p.CPRYA = 6;
    p.RPRX = 6;
    p.RPRXA = 6;
    p.RPRY = 6;
    p.RPRYA = 6;
    p.CPMX = 4;
    p.CPMY = 6;
    p.CPVZ = 3;
    p.PenUpDelayVect = 20000;
    p.PenUpDelayRast = 20000;
    p.MinTimeToRampVect = 40;
    p.MaxTimeToRampVect = 70;
    p.MinTimeToRampRast = 60;
    p.MaxTimeToRampRast = 100;
    p.MinTimeToRampR = 40;
    p.MaxTimeToRampR = 40;
    p.ManualXYRamp = 300;
    p.RampFactorRast = 1.3;
    p.RampFactorVect = 2.0;
    p.ExponentVect = 1.75;
    p.ExponentR = 2.0;
    p.ManualSpeed = 200;
    p.ZSpeed = 200;
    p.MinRastMargin = 250;
    p.MaxRastMargin = 2500;
    p.CurveSpeedMax = 100;
    p.VelocityTableSet = 1;
}

void apply_group_b(MotionParameters& p) {
    p.StepsPerMil = 8;
    p.ZStepScale = 128.0;
    p.MaxVelVect = 20.0;
    p.MaxVelRast = 70.0;
    p.SHPIX = 2;
    p.SHPIY = 3;
    p.CPVX = 6;
    p.CPVY = 5;
    p.RPVX = 6;
    p.RPVY = 5;
    p.CPRX = 6;
    p.CPRXA = 6;
    p.CPRY = 4;
    p.CPRYA = 4;
    p.RPRX = 6;
    p.RPRXA = 6;
    p.RPRY = 4;
    p.RPRYA = 4;
    p.CPMX = 2;
    p.CPMY = 2;
    p.CPVZ = 5;
    p.PenUpDelayVect = 20000;
    p.PenUpDelayRast = 20000;
    p.MinTimeToRampVect = 65;
    p.MaxTimeToRampVect = 90;
    p.MinTimeToRampVectTE = 65;
    p.MaxTimeToRampVectTE = 110;
    p.MinTimeToRampRast = 20;
    p.MaxTimeToRampRast = 80;
    p.MinTimeToRampR = 60;
    p.MaxTimeToRampR = 150;
    p.ManualXYRamp = 500;
    p.RampFactorRast = 1.0;
    p.RampFactorVect = 1.25;
    p.RampFactorVectTE = 1.25;
    p.ExponentVect = 1.5;
    p.ExponentVectTE = 1.5;
    p.ExponentR = 1.3;
    p.ManualSpeed = 100;
    p.ZSpeed = 200;
    p.MinRastMargin = 10;
    p.MaxRastMargin = 2150;
    p.VelocityTableSet = 3;
    p.VectorRampSlot = 0;
}

void apply_group_d(MotionParameters& p) {
    p.StepsPerMil = 4;
    p.ZStepScale = 153.6;
    p.MaxVelVect = 10.0;
    p.MaxVelRast = 50.0;
    p.SHPIX = 3;
    p.SHPIY = 3;
    p.CPVX = 7;
    p.CPVY = 6;
    p.RPVX = 3;
    p.RPVY = 6;
    p.CPRX = 6;
    p.CPRXA = 6;
    p.CPRY = 7;
    p.CPRYA = 7;
    p.RPRX = 6;
    p.RPRXA = 6;
    p.RPRY = 7;
    p.RPRYA = 7;
    p.CPMX = 3;
    p.CPMY = 3;
    p.CPVZ = 7;
    p.PenUpSpeedVect = 600;
    p.PenUpSpeedRast = 600;
    p.PenUpDelayVect = 20000;
    p.PenUpDelayRast = 0;
    p.MinTimeToRampVect = 40;
    p.MaxTimeToRampVect = 80;
    p.MinTimeToRampRast = 30;
    p.MaxTimeToRampRast = 50;
    p.MinTimeToRampR = 40;
    p.MaxTimeToRampR = 80;
    p.RampFactorRast = 1.0;
    p.RampFactorVect = 1.0;
    p.ExponentVect = 2.0;
    p.ExponentR = 2.0;
    p.ManualSpeed = 100;
    p.ZSpeed = 300;
    p.MinRastMargin = 100;
    p.MaxRastMargin = 750;
    p.CurveSpeedMax = 160;
    p.VelocityTableSet = 2;
}

// Values every group sets alike.
void apply_common(MotionParameters& p) {
    p.DmaxVX = p.DmaxRX = p.DmaxZ = p.DmaxR = 20000000;
    p.DmaxRP = 2000000;
    p.KSH = 0.9999;
    p.ShortLength = 50;
    p.TimeToRampZ = 500;
    p.RampFactorR = 1.0;
    p.ExponentRast = 2.0;
    p.ExponentZ = 2.0;
    p.PulseWidthFactor = 1.0;
    p.RasterPowerVariant = 0;
}

}  // namespace

void set_default_motion_parameters(MotionParameters& p, int32_t code) {
    switch (code) {
    case 12:
    case 21:
    case 23:
    case 25:
        apply_common(p);
        apply_group_a(p);
        p.PenUpSpeedVect = 800;
        p.PenUpSpeedRast = 800;
        break;
    case 38:
    case 40:
        apply_common(p);
        apply_group_b(p);
        p.PenUpSpeedVect = 800;
        p.PenUpSpeedRast = 800;
        if (code == 40) {
            p.MinTimeToRampVect = 65;
            p.MaxTimeToRampVect = 110;
            p.MinTimeToRampVectTE = 70;
            p.MaxTimeToRampVectTE = 130;
            p.VectorRampSlot = 0;
        }
        break;
    case 50:
    case 51:
    case 65:
    case 60:
    case 62:
    case 64:
        apply_common(p);
        apply_group_d(p);
        if (code == 60 || code == 62 || code == 64) {
            p.ZStepScale = 96.0;
            p.StepsPerMil = 8;
            p.VelocityTableSet = 4;
            p.MaxVelVect = 10.0;
        }
        break;
    default: break;
    }
}

std::u16string motion_parameters_key(int32_t code) {
    const char16_t* name = u"Unknown";
    switch (code) {
    case 12: name = u"Model12"; break;
    case 21: name = u"Model21"; break;
    case 23:
    case 25: name = u"Model23"; break;
    case 38: name = u"Model38"; break;
    case 40: name = u"Model40"; break;
    case 50: name = u"Model50"; break;
    case 51: name = u"Model51"; break;
    case 60: name = u"Model60"; break;
    case 62: name = u"Model62"; break;
    case 64: name = u"Model64"; break;
    default: break;
    }
    return std::u16string(u"Software\\KLV\\NRQ\\") + name;
}

bool fill_ramp_power_indices(const MotionParameters& p, int32_t slot, uint32_t count, const uint32_t* dwells,
                             uint8_t* xPower, uint8_t* yPower) {
    if (slot < 0 || slot >= 9 || count == 0 || !dwells || !xPower || !yPower) return false;
    uint8_t x = p.RPVX, y = p.RPVY;
    if (slot == 1) {
        const bool variant = p.RasterPowerVariant == 1;
        x = variant ? p.RPRXA : p.RPRX;
        y = variant ? p.RPRYA : p.RPRY;
    }
    for (uint32_t i = 0; i < count; ++i) {
        xPower[i] = x;
        yPower[i] = y;
    }
    return true;
}

}  // namespace klv
