#pragma once
// The taper profile file on disk, through the Windows profile functions.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/taper/TaperFile.h"

namespace klv {

class ProfileTaperFile final : public TaperIniSource, public TaperIniSink {
public:
    explicit ProfileTaperFile(std::wstring path) : path_(std::move(path)) {}
    bool Read(std::u16string_view section, std::u16string_view key, size_t limit,
              std::u16string& value) const override;
    bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) override;

private:
    std::wstring path_;
};

// The file's profiles; a missing file has none.
std::vector<TaperProfile> ReadTaperProfileFile(const wchar_t* path, const TaperFileForm& form);

// Writes the list's custom entries into a new file beside the old one and
// only then puts it in the old one's place, so that a write that fails half
// way leaves the old profiles as they were. false when the profiles could not
// be saved (the old file, if any, is then unchanged).
bool SaveTaperProfileFile(const wchar_t* path, const std::vector<std::u16string>& customEntries,
                          const TaperFileForm& form);

// The replacement itself: `fill` writes the new file's keys; the old file is
// replaced only when it returns true and the new file is complete on disk.
bool ReplaceTaperFile(const wchar_t* path, const std::function<bool(TaperIniSink& file)>& fill);

}  // namespace klv
