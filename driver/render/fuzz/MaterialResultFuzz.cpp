// Fuzz target of the materials program's result file: any bytes as the ini
// text of the file, its [KLVDB] keys read as the driver reads them (at most
// 1024 characters each) and applied over a UI class 11 model's defaults.
// Whatever the file holds, every value that reaches the job lies in its range.
#include <cstdlib>

#include "common/fuzz/IniText.h"
#include "driver/render/MaterialResult.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/tests/FakeDevModeHost.h"

namespace {

constexpr int32_t kPenPowerMax = 1000;  // tenths of a percent
constexpr int32_t kPulsesMin = 10;      // pulses per inch
constexpr int32_t kPulsesMax = 1000;
constexpr int32_t kZTopMils = 4000;  // four inches of Z travel
constexpr int32_t kTweakLimit = 15;
constexpr int32_t kEnhanceMax = 1000;
constexpr int32_t kCalibrationMax = 1000;

const klv::EngraverDevMode& Class11Defaults() {
    static const klv::EngraverDevMode defaults = [] {
        klv::test::FakeDevModeHost host;
        host.driverName = u"Model 57";
        klv::EngraverDevMode dm{};
        klv::SetDefaultDevMode(host, klv::test::SomePrinter(), &dm);
        return dm;
    }();
    return defaults;
}

bool Within(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const klv::fuzz::IniText text = klv::fuzz::IniText::FromBytes(data, size);
    klv::MaterialResult result;
    for (const std::string& key : klv::MaterialResultKeys()) {
        std::u16string value;
        if (text.Find(klv::kMaterialResultSection, std::u16string(key.begin(), key.end()), value))
            result.values[key] = value.substr(0, klv::kMaterialResultValueLength);
    }
    klv::EngraverDevMode dm = Class11Defaults();
    std::vector<std::string> notNumbers;
    klv::ApplyMaterialResult(dm, result, notNumbers);

    for (const klv::PenSettings& pen : dm.Pens) {
        if (!Within(pen.Power, 0, kPenPowerMax)) std::abort();
        if (pen.Speed > static_cast<uint32_t>(dm.Model.MaxSpeed)) std::abort();
        if (!Within(pen.ZDisp, 0, kZTopMils)) std::abort();
    }
    for (int pen : {1, 4})
        if (!Within(dm.Pens[pen].Rate, kPulsesMin, kPulsesMax)) std::abort();
    if (dm.PrintDir != 'U' && dm.PrintDir != 'D') std::abort();
    if (!Within(dm.MechTweak, -kTweakLimit, kTweakLimit) || !Within(dm.Definition, 0, kEnhanceMax) ||
        !Within(dm.Contrast, 0, kEnhanceMax) || !Within(dm.Density, 0, kEnhanceMax) ||
        !Within(dm.FixtureType, 0, 2) || dm.RotorCircumference < 0 || !Within(dm.DitherType, 0, 3))
        std::abort();
    for (int32_t point : dm.ThreeDPwrCalib)
        if (!Within(point, 0, kCalibrationMax)) std::abort();
    return 0;
}
