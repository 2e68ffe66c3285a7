/*
 * Declares the token writers that callers use to put single settings, names, tables and scan lines
 * into the job stream. Most take the value to send as an argument, while a few take only the PDEV
 * and read the job title or the DevMode themselves. The writers share the device's work buffer, so
 * two of them must not run at once on the same PDEV. Each call spools its record straight away,
 * which makes the order of calls the order of records in the stream.
 */
#pragma once
// One writer per keyword of the job stream: each formats its keyword text into
// the device's work buffer and spools one token record. 1 on success, else 0.
#include <cstddef>
#include <cstdint>

namespace klv {

struct PDEV;

// Longest texts the writers accept (the work buffer holds them with their keyword).
constexpr uint32_t kMaxCommentLength = 256022;
// A limit on characters, not bytes of the source: the name is UTF-16 and shrinks to one byte per
// character when sent. Longer names make the writer return 0.
constexpr uint32_t kMaxMaterialNameLength = 256017;

// `pixels` may be null only when `count` is 0. Orientation, field width and compression are taken
// from the DevMode.
int SpoolScanToken(PDEV& pdev, int32_t x, int32_t y, char direction, const uint8_t* pixels, uint32_t count);
// `text` must be null-terminated; a null pointer or a text over kMaxCommentLength returns 0.
int SpoolCommentToken(PDEV& pdev, const char* text);
int SpoolDeflectionToken(PDEV& pdev, int32_t value);
int SpoolDpiToken(PDEV& pdev, int32_t dpi);
int SpoolExhaustFactorToken(PDEV& pdev, int32_t value);
int SpoolFixtureTypeToken(PDEV& pdev, int32_t value);
int SpoolImageDensityToken(PDEV& pdev, int32_t code);
// Names are read within their field of `capacity` characters.
int SpoolJobNameToken(PDEV& pdev, const char16_t* name, size_t capacity);
int SpoolLaserCalibToken(PDEV& pdev, int32_t first, int32_t second);
int SpoolLLTweakToken(PDEV& pdev, int32_t stored);       // sends the value x 16
int SpoolMachineIdToken(PDEV& pdev, int32_t machineId);  // sends the low 8 bits
int SpoolMaterialNameToken(PDEV& pdev, const char16_t* name, size_t capacity);
int SpoolMaxSpeedToken(PDEV& pdev, uint32_t value);
int SpoolMechTweakToken(PDEV& pdev, int32_t stored);  // sends the value x 16
// Shares its keyword with SpoolMechTweakToken but leaves out the factor of 16.
int SpoolMechTweakRawToken(PDEV& pdev, int32_t stored);
// This and SpoolPenColorIndexToken write the same keyword, one with a name and the other with a
// number.
int SpoolPenColorNameToken(PDEV& pdev, const char16_t* name, size_t capacity);
int SpoolPenColorIndexToken(PDEV& pdev, uint32_t index);
int SpoolSpeedToken(PDEV& pdev, double percent);
int SpoolPowerToken(PDEV& pdev, double percent);
int SpoolPowerTableToken(PDEV& pdev, const int32_t (&table)[256]);
int SpoolPpiToken(PDEV& pdev, int32_t value);
int SpoolRotorCircumferenceToken(PDEV& pdev, int32_t value);
int SpoolSpixToken(PDEV& pdev, uint32_t value);
int SpoolSpiyToken(PDEV& pdev, uint32_t value);
// Sends DpiStepDivisor from the DevMode and returns 0 when the DPI there is 0; SpoolStepLpiToken
// does the same with the LPI fields.
int SpoolStepDpiToken(PDEV& pdev);
int SpoolStepLpiToken(PDEV& pdev);
int SpoolZPosToken(PDEV& pdev, int32_t mils);
int SpoolVectOptToken(PDEV& pdev, int32_t bits);
int SpoolVectScaleXToken(PDEV& pdev, uint32_t scale);
int SpoolVectScaleYToken(PDEV& pdev, uint32_t scale);
int SpoolInvertColorToken(PDEV& pdev, int32_t value);
int SpoolDitherTypeToken(PDEV& pdev, int32_t value);
int SpoolDualHeadToken(PDEV& pdev, int32_t value);
int SpoolEnhanceContrastToken(PDEV& pdev, uint32_t value);
int SpoolEnhanceDefinitionToken(PDEV& pdev, uint32_t value);
int SpoolEnhanceDensityToken(PDEV& pdev, uint32_t value);
int SpoolFieldHeightToken(PDEV& pdev, uint32_t value);
int SpoolFieldWidthToken(PDEV& pdev, uint32_t value);
int SpoolFixtureHeightToken(PDEV& pdev, uint32_t value);
int SpoolMirrorPageToken(PDEV& pdev, int32_t value);
int SpoolIntensityAdjToken(PDEV& pdev, int32_t black, int32_t blue, int32_t red);
// Sends the title from the PDEV as UTF-16 payload, so characters that SpoolJobNameToken would turn
// into '?' are kept.
int SpoolJobNameWToken(PDEV& pdev);
int SpoolMarginEnableToken(PDEV& pdev, uint32_t value);
int SpoolMaterialCodeToken(PDEV& pdev, uint32_t value);
int SpoolMaterialThicknessToken(PDEV& pdev, int32_t value);
int SpoolMaxZMilsToken(PDEV& pdev, uint32_t value);
int SpoolMinSpeedToken(PDEV& pdev, uint32_t value);
// Speeds go out relative to the model's maximum, not as stored; the DevMode itself is left
// unchanged.
int SpoolPensToken(PDEV& pdev);
int SpoolPrintDirToken(PDEV& pdev, char direction);
int SpoolPrintModeToken(PDEV& pdev, int32_t mode);
int SpoolRasterEnhancedToken(PDEV& pdev, int32_t value);
int SpoolReductionMilsToken(PDEV& pdev, uint32_t mils);
int SpoolRotaryFactorToken(PDEV& pdev, uint32_t value);
int SpoolShoulderToken(PDEV& pdev);
int SpoolTwinbeamToken(PDEV& pdev, int32_t value);
int SpoolTexturizeToken(PDEV& pdev, int32_t value);
int SpoolPowerThreeDeeToken(PDEV& pdev);
int SpoolUseZPosToken(PDEV& pdev, int32_t value);

}  // namespace klv
