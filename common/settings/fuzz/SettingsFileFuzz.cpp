// Fuzz target of the engraver settings file (.las): any bytes as the ini text
// of a settings file, loaded over the defaults of the model its first section
// names, as the driver's settings merge and the "Open" of its user interface
// load one. A load that reports success must leave a record the driver can
// print with, and what is saved from it must load again.
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "common/settings/tests/FakeDevModeHost.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/EngraverSettingsFile.h"
#include "common/fuzz/IniText.h"
#include "common/settings/fuzz/IniSetupFile.h"

namespace {

// What SaveDevModeFile writes, by section and key as written (the load after
// it asks with the same names). Hashed and looked up through one reused name:
// a save and the load after it touch some 800 keys, and an ordered map of
// copied names spent more time comparing them than the code under test ran.
class SavedSetupFile final : public klv::SetupFile {
public:
    bool FirstSection(std::u16string& name) const override {
        if (!written_) return false;
        name = first_;
        return true;
    }
    bool ReadValue(std::u16string_view section, std::u16string_view key,
                   std::u16string& value) const override {
        const auto it = values_.find(Name(section, key));
        if (it == values_.end()) return false;
        value = it->second;
        return true;
    }
    bool WriteValue(std::u16string_view section, std::u16string_view key,
                    std::u16string_view value) override {
        if (!written_) first_ = section;
        written_ = true;
        values_[Name(section, key)].assign(value);
        return true;
    }

private:
    const std::u16string& Name(std::u16string_view section, std::u16string_view key) const {
        name_.assign(section);
        name_.push_back(u'\0');
        name_.append(key);
        return name_;
    }

    bool written_ = false;
    std::u16string first_;
    std::unordered_map<std::u16string, std::u16string, std::hash<std::u16string>, klv::fuzz::SameText>
        values_;
    mutable std::u16string name_;
};

// What every record the driver prints with holds.
bool Printable(const klv::EngraverDevMode& r) {
    return r.DpiStepDivisor >= 1 && r.LpiStepDivisor >= 1 && r.dm.dmPrintQuality > 0 &&
           r.dm.dmYResolution > 0 && std::isfinite(r.PixelPitch) && r.PixelPitch > 0 &&
           std::isfinite(r.LinePitch) && r.LinePitch > 0 && r.DPI >= 83 && r.DPI <= 1000 && r.LPI >= 83 &&
           r.LPI <= 1000 && r.DitherType <= 2 && (r.dm.dmOrientation == 1 || r.dm.dmOrientation == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const klv::fuzz::IniText text = klv::fuzz::IniText::FromBytes(data, size);
    const klv::fuzz::IniSetupFile file(text);

    klv::test::FakeDevModeHost host;
    std::u16string model;
    if (file.FirstSection(model)) host.driverName = model.substr(0, 31);
    klv::EngraverDevMode record;
    klv::SetDefaultDevMode(host, klv::test::SomePrinter(), &record);
    std::u16string foreign;
    if (klv::LoadDevModeFile(file, record, &foreign) != klv::kSetupLoaded) return 0;
    if (!Printable(record)) std::abort();

    SavedSetupFile saved;
    klv::SaveDevModeFile(saved, record);
    klv::EngraverDevMode again = record;
    if (klv::LoadDevModeFile(saved, again, nullptr) != klv::kSetupLoaded || !Printable(again)) std::abort();
    return 0;
}
