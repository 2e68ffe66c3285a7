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
    int32_t ResourceId;  // string id of the display name
    char16_t Name[32];
    int32_t ShoulderMils;                     // width of the shoulder in mils
    int32_t Profile[kShoulderProfileLength];  // value at 0, 1, 2 .. mils; 0 beyond ShoulderMils
};
#pragma pack(pop)

KLV_ASSERT_SIZE(ShoulderSettings, 1096);
KLV_ASSERT_OFFSET(ShoulderSettings, ResourceId, 0);
KLV_ASSERT_OFFSET(ShoulderSettings, Name, 4);
KLV_ASSERT_OFFSET(ShoulderSettings, ShoulderMils, 68);
KLV_ASSERT_OFFSET(ShoulderSettings, Profile, 72);

int GetShoulderProfileCount();

// Copies built-in profile `index` (0..count-1) into `target` and returns 1;
// any other index (or no target) returns 0 and leaves the target as it was.
int LoadShoulderProfile(ShoulderSettings* target, int index);

// The profile value `mils` from the shape's edge. A width outside 0..255 (a
// damaged record or file) is clamped to the profile, never read past it.
int32_t ShoulderProfileAt(const ShoulderSettings& shoulder, int mils);

// The usable width: ShoulderMils clamped to 0..255.
int ShoulderWidthMils(const ShoulderSettings& shoulder);

}  // namespace klv
