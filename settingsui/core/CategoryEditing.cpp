/*
 * Checks what is typed into the category editor and stores the result through a MaterialsSource.
 * The id check may change the caller's id; the name check only answers. Both look for duplicates
 * in a freshly read category list and skip the category being edited. StoreCategory repeats
 * neither check, so they have to come first.
 */
#include "settingsui/core/CategoryEditing.h"

#include "common/base/Utf16.h"
#include "common/materials/DatabaseText.h"

namespace klv::zrvgui {
namespace {

bool IsIdDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIdBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

}  // namespace

bool IsStandardCategory(int32_t id) { return id >= 1 && id < kCategoryIdFirst; }

int32_t NewCategoryId(MaterialsSource& source) {
    const int32_t id = source.NextFreeCategoryId(kCategoryIdFirst);
    // Falls back to 900 when the source reports no free id, that is 0 or less.
    return id > 0 ? id : kCategoryIdFirst;
}

CategoryIdOutcome CheckCategoryId(MaterialsSource& source, int language, std::u16string_view text,
                                  int32_t& id) {
    constexpr size_t kIdChars = 16;  // what the id box gives
    text = text.substr(0, kIdChars);
    size_t i = 0;
    while (i < text.size() && IsIdBlank(text[i])) ++i;
    // A sign or letter in front means no number, while text after the digits is dropped: " 950x"
    // gives 950.
    if (i >= text.size() || !IsIdDigit(text[i])) return CategoryIdOutcome::kIgnored;
    int64_t number = 0;
    // Once the number reaches this, later digits are skipped; the range test below still turns it
    // away.
    constexpr int64_t kEnough = int64_t(1) << 40;  // far beyond every id
    for (; i < text.size() && IsIdDigit(text[i]); ++i)
        if (number < kEnough) number = number * 10 + (text[i] - u'0');
    if (number <= kCategoryIdFirst || number > kCategoryIdLast) return CategoryIdOutcome::kIgnored;
    NameList categories;
    // A failed read leaves nothing to compare with, so an id in range is then accepted.
    if (!source.ReadCategories(language, categories)) categories.clear();
    for (const NameEntry& category : categories)
        if (category.id == number && category.id != id) return CategoryIdOutcome::kDuplicate;
    id = int32_t(number);
    return CategoryIdOutcome::kAccepted;
}

CategoryNameOutcome CheckCategoryName(MaterialsSource& source, int language, int32_t id,
                                      std::u16string_view name) {
    name = name.substr(0, kCategoryNameChars);
    if (name.empty() || IsIdBlank(name.front())) return CategoryNameOutcome::kRefused;
    // The list holds UTF-8 names, so the typed text is converted before comparing.
    const std::string typed = WideToUtf8(name);
    NameList categories;
    if (!source.ReadCategories(language, categories)) categories.clear();
    for (const NameEntry& category : categories)
        if (category.id != id && EqualsNoCaseAscii(category.name, typed))
            return CategoryNameOutcome::kDuplicate;
    return CategoryNameOutcome::kAccepted;
}

bool StoreCategory(MaterialsSource& source, int language, int32_t id, int32_t currentCategory,
                   std::u16string_view name) {
    if (id <= 0) return false;
    if (id == currentCategory) return source.RenameCategory(id, language, name);
    // Stored texts are UTF-8, whatever the system's code page.
    return source.WriteNames(id, WideToUtf8(name));
}

}  // namespace klv::zrvgui
