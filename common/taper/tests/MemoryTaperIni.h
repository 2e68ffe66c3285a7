#pragma once
// A taper file in memory as ini text: written the way the profile functions
// write (sections in the order first written, a key written again replaces
// its value, names compared without regard to case), read back through the
// ini reader the fuzz targets use. A write may be made to fail from a chosen
// one on, as a full disk would.
#include <string>
#include <utility>
#include <vector>

#include "common/taper/TaperFile.h"

namespace klv::test {

class MemoryTaperIni final : public TaperIniSource, public TaperIniSink {
public:
    MemoryTaperIni() = default;
    explicit MemoryTaperIni(std::u16string text) : text_(std::move(text)) {}

    bool Read(std::u16string_view section, std::u16string_view key, size_t limit,
              std::u16string& value) const override;
    bool Write(std::u16string_view section, std::u16string_view key, std::u16string_view value) override;

    // Writes from the `n`th on (counting from 0) fail.
    void FailWritesFrom(int n) { failFrom_ = n; }
    const std::u16string& Text() const;

private:
    struct Section {
        std::u16string name;
        std::vector<std::pair<std::u16string, std::u16string>> keys;
    };
    std::u16string text_;             // as given, until the first write
    std::vector<Section> sections_;   // as written (into an empty file)
    mutable std::u16string written_;  // the sections as text
    int writes_ = 0;
    int failFrom_ = -1;
};

}  // namespace klv::test
