#pragma once
// The rubber-stamp shoulder block: how the sloped base round every raised shape
// falls away, as a profile value (0..1000) per mil of distance from the edge.
// Part of the stored device settings and of the job stream's SHOULDER record.
#include <cstdint>

#include "common/base/StorageLayout.h"

namespace klv {

constexpr int kShoulderProfileLength = 256;

#pragma pack(push, 4)
struct ShoulderSettings {
    int32_t ShoulderResourceID;  // built-in profile: string id of its display name; custom: 0
    char16_t ShoulderName[32];
    int32_t ShoulderMils;                             // width of the shoulder in mils
    int32_t ShoulderProfile[kShoulderProfileLength];  // value at 0, 1, 2 .. mils; 0 beyond ShoulderMils
};
#pragma pack(pop)

KLV_ASSERT_SIZE(ShoulderSettings, 1096);
KLV_ASSERT_OFFSET(ShoulderSettings, ShoulderResourceID, 0);
KLV_ASSERT_OFFSET(ShoulderSettings, ShoulderName, 4);
KLV_ASSERT_OFFSET(ShoulderSettings, ShoulderMils, 68);
KLV_ASSERT_OFFSET(ShoulderSettings, ShoulderProfile, 72);

int GetShoulderProfileCount();

// The built-in profiles are one table with two sets of display-name ids: the
// driver's string ids (20079, 20059, 20110, 20080, 20149 in table order) and
// the settings library's own (2104..2108 in table order). A block loaded here
// carries the driver's id; the settings library swaps in its own.
enum class ShoulderNameIds { Driver, SettingsLibrary };
constexpr int32_t kLibraryShoulderNameFirstId = 2104;

// The display-name id of built-in profile `index` in the given set; 0 for an
// index outside the table.
int32_t ShoulderProfileNameId(int index, ShoulderNameIds ids);

// Copies built-in profile `index` (0..count-1) into `target` and returns 1;
// any other index (or no target) returns 0 and leaves the target as it was.
int LoadShoulderProfile(ShoulderSettings* target, int index);
// As LoadShoulderProfile, with the display-name id of the given set.
int LoadShoulderProfile(ShoulderSettings* target, int index, ShoulderNameIds ids);

// The profile value `mils` from the shape's edge. A width outside 0..255 (a
// damaged record or file) is clamped to the profile, never read past it.
int32_t ShoulderProfileAt(const ShoulderSettings& shoulder, int mils);

// The usable width: ShoulderMils clamped to 0..255.
int ShoulderWidthMils(const ShoulderSettings& shoulder);

}  // namespace klv
