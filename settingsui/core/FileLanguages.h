#pragma once
// How the library names a language in an engraver settings file: by the
// driver's three-letter code where the language has one, so that the driver
// reads the file's language too, else by its list name. Both forms are read.
#include <cstdint>
#include <string>
#include <string_view>

namespace klv {
class Localisation;
}

namespace klv::zrvgui {

class FileLanguages {
public:
    explicit FileLanguages(const Localisation& languages) : languages_(languages) {}
    // Empty for an index the list does not have.
    std::u16string WordOf(uint32_t index) const;
    // -1 when neither a code nor a name of the list.
    int32_t IndexOfWord(std::u16string_view word) const;

private:
    const Localisation& languages_;
};

}  // namespace klv::zrvgui
