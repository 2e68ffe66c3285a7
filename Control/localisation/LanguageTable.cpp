/*
 * Maps language names to rows of a fixed table that holds each language's string-id base.
 * LanguageRowOfName tries both names of each row in order, comparing them after folding case and
 * accents, and the first match wins.
 */
#include "Control/localisation/LanguageTable.h"

namespace klv {

// Localisation indexes its bases by these rows. Row 0 must stay English, because its base is
// subtracted from the ids being looked up.
const LanguageRow kLanguageTable[kLanguageTableRows] = {
    {u"English", 2000, u"English"},  {u"Espanol", 4000, u"Spanish"}, {u"Francais", 6000, u"French"},
    {u"Nederland", 10000, u"Dutch"}, {u"Deutsch", 8000, u"German"},  {u"Italiano", 12000, u"Italian"},
    {u"Japanese", 0, u"Japanese"},   {u"Polski", 16000, u"Polish"},  {u"Portugues", 18000, u"Portuguese"},
    {u"Dansk", 0, u"Danish"},
};

namespace {

// Latin-1 letters folded to their plain lower-case ASCII letter, from U+00C0.
constexpr char kLatin1Folds[] =
    "aaaaaaaceeeeiiii"     // U+00C0..U+00CF
    "dnooooo\0ouuuuy\0s"   // U+00D0..U+00DF (x and thorn kept)
    "aaaaaaaceeeeiiii"     // U+00E0..U+00EF
    "dnooooo\0ouuuuy\0y";  // U+00F0..U+00FF
constexpr char16_t kLatin1FoldStart = 0xC0;

char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + (u'a' - u'A'));
    if (c >= kLatin1FoldStart && c <= 0xFF) {
        // U+00C7 gives index 7, which holds 'c'; a zero entry leaves the character as it is.
        const char folded = kLatin1Folds[c - kLatin1FoldStart];
        if (folded != '\0') return static_cast<char16_t>(folded);
    }
    return c;
}

bool SameLanguageName(std::u16string_view a, std::u16string_view b) {
    // Folding maps one character to one, so names of different length cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace

int32_t LanguageRowOfName(std::u16string_view name) {
    for (int32_t row = 0; row < kLanguageTableRows; ++row) {
        if (SameLanguageName(name, kLanguageTable[row].name) ||
            SameLanguageName(name, kLanguageTable[row].databaseName))
            return row;
    }
    return -1;
}

}  // namespace klv
