#pragma once
// The engraver model table: one constant row per supported model. The printer's
// driver name is the model's name; its row is copied into the device settings
// and every limit, resolution and generation is read from that copy.
// The column names are the ones the driver user interface and the settings
// library use; the driver's own earlier names are noted where they differ
// (RotaryMax/Min/Nominal are the rotary overlap's bounds and default,
// PulsedLaser the YAG models).
#include <cstdint>

#include "common/base/StorageLayout.h"

namespace klv {

#pragma pack(push, 4)
struct MachineModel {
    char16_t Name[32];
    int32_t DualHeadMaxSpeed;  // 1/100 inch per second with two heads; 0 when none
    int32_t MaxSpeed;          // 1/100 inch per second
    int32_t MinSpeed;
    int32_t SpeedFineStep;
    int32_t FieldHeight;  // 0.1 mm
    int32_t FieldWidth;   // 0.1 mm; half the width in a dual-head row
    int32_t FieldHeightMils;
    int32_t FieldWidthMils;
    int32_t StepsPerInchX;
    int32_t StepsPerInchY;
    int32_t MachineID;  // low 8 bits are sent to the engraver; 255 for the oldest models
    int32_t FlagA;
    int32_t ResolutionCombo;
    int32_t OverrideOff;  // 1: Override defaults to 0
    int32_t MetricDefault;
    int32_t PowerTenths;
    int32_t AirAssist;
    int32_t DualHeadRow;    // row of the dual-head alternate, 0 = none
    int32_t RotaryMax;      // rotary overlap, upper bound
    int32_t RotaryMin;      // lower bound
    int32_t RotaryNominal;  // default
    int32_t FlagC;
    int32_t PulsedLaser;  // a YAG (pulsed) laser
    int32_t Family;       // 0..6
    int32_t TwoBeam;
    int32_t Generation;  // protocol generation 2..8
    int32_t UiClass;     // driver UI page set 2..12
    int32_t MaxZMils;
    char16_t SettingsLibrary[16];  // settings library of UI class 12, else empty
};
#pragma pack(pop)

KLV_ASSERT_SIZE(MachineModel, 208);
KLV_ASSERT_OFFSET(MachineModel, DualHeadMaxSpeed, 64);
KLV_ASSERT_OFFSET(MachineModel, MaxSpeed, 68);
KLV_ASSERT_OFFSET(MachineModel, MinSpeed, 72);
KLV_ASSERT_OFFSET(MachineModel, SpeedFineStep, 76);
KLV_ASSERT_OFFSET(MachineModel, FieldHeight, 80);
KLV_ASSERT_OFFSET(MachineModel, FieldWidth, 84);
KLV_ASSERT_OFFSET(MachineModel, FieldHeightMils, 88);
KLV_ASSERT_OFFSET(MachineModel, FieldWidthMils, 92);
KLV_ASSERT_OFFSET(MachineModel, StepsPerInchX, 96);
KLV_ASSERT_OFFSET(MachineModel, StepsPerInchY, 100);
KLV_ASSERT_OFFSET(MachineModel, MachineID, 104);
KLV_ASSERT_OFFSET(MachineModel, FlagA, 108);
KLV_ASSERT_OFFSET(MachineModel, ResolutionCombo, 112);
KLV_ASSERT_OFFSET(MachineModel, OverrideOff, 116);
KLV_ASSERT_OFFSET(MachineModel, MetricDefault, 120);
KLV_ASSERT_OFFSET(MachineModel, PowerTenths, 124);
KLV_ASSERT_OFFSET(MachineModel, AirAssist, 128);
KLV_ASSERT_OFFSET(MachineModel, DualHeadRow, 132);
KLV_ASSERT_OFFSET(MachineModel, RotaryMax, 136);
KLV_ASSERT_OFFSET(MachineModel, RotaryMin, 140);
KLV_ASSERT_OFFSET(MachineModel, RotaryNominal, 144);
KLV_ASSERT_OFFSET(MachineModel, FlagC, 148);
KLV_ASSERT_OFFSET(MachineModel, PulsedLaser, 152);
KLV_ASSERT_OFFSET(MachineModel, Family, 156);
KLV_ASSERT_OFFSET(MachineModel, TwoBeam, 160);
KLV_ASSERT_OFFSET(MachineModel, Generation, 164);
KLV_ASSERT_OFFSET(MachineModel, UiClass, 168);
KLV_ASSERT_OFFSET(MachineModel, MaxZMils, 172);
KLV_ASSERT_OFFSET(MachineModel, SettingsLibrary, 176);

constexpr int kMachineModelCount = 100;
constexpr int kUiClassMaterialDatabase = 11;  // the driver runs the materials program before the job
constexpr int kUiClassSettingsLibrary = 12;   // settings come from the printer settings library

extern const MachineModel MachineModelTable[kMachineModelCount];

// Finds the row named `name` (letter case ignored; first match wins) and copies
// it, or its dual-head alternate when `dualHead` is set, into `target`.
// Returns 1 when found; otherwise copies row 0 ("INVALID MACHINE") and returns 0.
// A missing target returns 0 and copies nothing.
int LookupMachineModel(const char16_t* name, MachineModel* target, bool dualHead);

}  // namespace klv
