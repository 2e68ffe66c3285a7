#pragma once
// The structures the band loop spools at page start, at each pen pass and at
// page end. Generations 7 and 8 get job stream records; generation 6 and
// below get the legacy command stream, which the device's render stages write.
// 1 on success, else 0 (a sequence reports the AND of its parts).
#include <cstdint>

namespace klv {

struct PDEV;

int SpoolJobHeader(PDEV& pdev);
int SpoolPageHeader(PDEV& pdev);
int SpoolPenSettings(PDEV& pdev, int32_t pen);  // pen 1..8
int SpoolPageTrailer(PDEV& pdev);
int SpoolJobTrailer(PDEV& pdev);
int SpoolComment(PDEV& pdev, const char* text);
int PenUp(PDEV& pdev);
int PenDown(PDEV& pdev);
int ForcePenUp(PDEV& pdev);
// `always` writes the value even when it was the last one sent, so that every
// self-contained page of a record stream carries its own deflection.
int SpoolDeflection(PDEV& pdev, int32_t value, bool always);
int SpoolLaserCalib(PDEV& pdev, int32_t first, int32_t second);
int SpoolResolution(PDEV& pdev);
int SpoolRasterEnhanceFlag(PDEV& pdev, int32_t value);
int32_t GetTwinbeamDeflection(const PDEV& pdev);
// IMAGEDENSITY code 49..56 from the requested line resolution.
int32_t ImageDensityCode(const PDEV& pdev);
void ShowEmptyFileNotice(PDEV& pdev);
// "DRIVER COMPILED TIMESTAMP:" with the build's date and time, as every job header carries it.
const char* DriverBuildTimestampComment();

// String ids of the empty-job notice (plus the language offset).
constexpr uint32_t kEmptyFileCaptionId = 20001;
constexpr uint32_t kEmptyFileTextId = 20002;

}  // namespace klv
