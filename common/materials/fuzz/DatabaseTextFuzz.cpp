// Fuzz target of the texts that cross the database boundary: any bytes as a
// stored UTF-8 text, and as UTF-16 units made into one, then cut to a column's
// size (the first byte picks the size). A stored text reads back as it was
// written, and a cut one is the start of the text, never a broken character
// or half a surrogate pair.
#include <cstdlib>
#include <string>

#include "common/materials/DatabaseText.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t limit = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // Whatever the database holds reads as some text; a cut is a start of it.
    klv::Utf8ToWide(bytes);
    const std::string_view cutBytes = klv::CutUtf8(bytes, limit);
    if (cutBytes.size() > limit || bytes.substr(0, cutBytes.size()) != cutBytes) std::abort();

    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    const std::string stored = klv::WideToUtf8(wide);
    if (klv::Utf8ToWide(stored) != wide) std::abort();

    const std::string_view cut = klv::CutUtf8(stored, limit);
    if (cut.size() > limit || stored.compare(0, cut.size(), cut) != 0) std::abort();
    if (stored.size() <= limit && cut.size() != stored.size()) std::abort();
    const std::u16string kept = klv::Utf8ToWide(cut);
    if (wide.compare(0, kept.size(), kept) != 0 || klv::WideToUtf8(kept) != cut) std::abort();
    if (!kept.empty() && kept.size() < wide.size() && IsHighSurrogate(kept.back()) &&
        IsLowSurrogate(wide[kept.size()]))
        std::abort();
    return 0;
}
