// Fuzz target of the printer settings library's side of the engraver settings
// file: any bytes as a file's ini text, loaded into a block in either
// caller's mode. What a load leaves must lie within the pages' ranges, and
// what is saved from it must load back to the same block.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "common/fuzz/IniText.h"
#include "common/settings/fuzz/IniSetupFile.h"
#include "settingsui/core/PrinterSettingsFile.h"

namespace {

// Holds one section in memory. The first write fixes the section's name, and ReadValue ignores the
// section it is asked for, so keys written under a second section would mix with the first; a key
// written twice keeps the later value.
class SavedFile final : public klv::SetupFile {
public:
    std::u16string first;
    std::map<std::u16string, std::u16string> values;
    bool FirstSection(std::u16string& name) const override {
        name = first;
        return !first.empty();
    }
    bool ReadValue(std::u16string_view, std::u16string_view key, std::u16string& value) const override {
        const auto it = values.find(std::u16string(key));
        if (it == values.end()) return false;
        value = it->second;
        return true;
    }
    bool WriteValue(std::u16string_view section, std::u16string_view key,
                    std::u16string_view value) override {
        if (first.empty()) first = section;
        values[std::u16string(key)] = value;
        return true;
    }
};

// Knows one language, and its two lookups are inverses: index 1 gives "DEU" and "DEU" gives 1, so
// that language survives saving and loading. It agrees to any model, which leaves a declined file
// out of the reasons a load can return false.
class Host final : public klv::zrvgui::SettingsFileHost {
public:
    std::u16string LanguageWord(uint32_t index) override { return index == 1 ? u"DEU" : u""; }
    int32_t LanguageIndexOfWord(std::u16string_view word) override { return word == u"DEU" ? 1 : -1; }
    bool ConfirmOtherModel(std::u16string_view, std::u16string_view) override { return true; }
};

// Depths are held against the block's own MaxZMils, not a constant, so the check follows the limit
// the caller has set.
bool InRange(const klv::PrinterSettings& b) {
    constexpr uint32_t kFull = 1000;
    for (const klv::PrinterSettingsPen& p : b.Pens)
        if (p.Power > kFull || p.Speed < 1 || p.Speed > kFull || p.Rate < 1 || p.Rate > kFull ||
            p.ZDisp > b.MaxZMils || p.Laser < 0 || p.Laser > 2 || p.Mode > 3)
            return false;
    const auto adjustment = [](int32_t a) { return a >= -500 && a <= 500; };
    return adjustment(b.RastMarkingAdj) && adjustment(b.VectMarkingAdj) && adjustment(b.VectCuttingAdj) &&
           b.MaterialThickness <= b.MaxZMils && b.DitherType <= 2 &&
           (b.RasterDir == 'B' || b.RasterDir == 'E' || b.RasterDir == 'W') &&
           (b.PrintDir == 'U' || b.PrintDir == 'D');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const klv::fuzz::IniText text = klv::fuzz::IniText::FromBytes(data, size);
    const klv::fuzz::IniSetupFile file(text);
    Host host;
    for (const uint32_t mode : {klv::kSettingsCallerControlPanel, klv::kSettingsCallerDriver}) {
        klv::PrinterSettings b;
        // Clears the padding along with the fields, since the blocks are compared byte by byte at
        // the end.
        std::memset(&b, 0, sizeof b);
        b.Size = klv::kPrinterSettingsSize;
        b.MachineID = 12;
        b.MaxSpeed = 10000;
        b.MaxZMils = 8000;
        b.DriverMode = mode;
        // A value the file gives out of range leaves its field as it was, so speed and rate must
        // start inside 1..1000; the 0 from the memset would fail InRange.
        for (klv::PrinterSettingsPen& p : b.Pens) p.Speed = p.Rate = 1;
        if (!klv::zrvgui::ReadPrinterSettingsFile(file, b, host)) std::abort();
        if (!InRange(b)) std::abort();
        SavedFile saved;
        klv::zrvgui::WritePrinterSettingsFile(saved, b, host);
        // Starts from the loaded block, so fields a load leaves alone already agree and a
        // difference points to a value that changed on its way through the saved file.
        klv::PrinterSettings again = b;
        if (!klv::zrvgui::ReadPrinterSettingsFile(saved, again, host)) std::abort();
        if (std::memcmp(&again, &b, sizeof b) != 0) std::abort();
    }
    return 0;
}
