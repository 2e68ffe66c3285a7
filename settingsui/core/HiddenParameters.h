#pragma once
// The engineering values of the hidden "KLV Params" dialog: what a typed text
// stores, and when it is refused (the field then keeps its value).
#include <cstdint>
#include <string>
#include <string_view>

namespace klv::zrvgui {

constexpr int32_t kDeflectionLimit = 200;     // mils either way
constexpr uint32_t kPowerRatioMaximum = 100;  // percent
constexpr int32_t kLaserTweakLimit = 10;
constexpr double kLinearDeviationMinimum = 0.000001;
constexpr size_t kTweakChars = 3;       // the tweak edit holds three characters
constexpr size_t kParameterChars = 15;  // the other edits are read up to fifteen

// False (refused) for no number or one outside -200..200.
bool TypedDeflection(std::u16string_view text, int32_t& deflection);
// False for no number, a negative one or one above 100.
bool TypedPowerRatio(std::u16string_view text, uint32_t& percent);
// False for no number; any number is limited to -10..10.
bool TypedLaserTweak(std::u16string_view text, int32_t& tweak);
// False unless the leading number is above 0.000001.
bool TypedLinearDeviation(std::u16string_view text, double& steps);

std::u16string DeflectionText(int32_t deflection);  // "-200"
std::u16string PowerRatioText(uint32_t percent);    // "75%"
std::u16string LinearDeviationText(double steps);   // "0.250000"

}  // namespace klv::zrvgui
