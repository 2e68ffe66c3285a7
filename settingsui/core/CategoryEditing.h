#pragma once
// The category editor's checks and the material editor's storing of a
// category: ids of the customer range, names unique in the current language,
// kept in the database as UTF-8 like every stored text.
#include <cstdint>
#include <string>
#include <string_view>

#include "settingsui/core/MaterialsSource.h"

namespace klv::zrvgui {

inline constexpr int32_t kCategoryIdFirst = 900;  // the customer range; 900 is never typed in
inline constexpr int32_t kCategoryIdLast = 999;
inline constexpr size_t kCategoryNameChars = 128;  // what the name box gives

// Categories 1 to 899 belong to the standard database and cannot be edited.
bool IsStandardCategory(int32_t id);

// The id a new category is offered: the first free one from 900.
int32_t NewCategoryId(MaterialsSource& source);

enum class CategoryIdOutcome {
    kIgnored,    // no number, or one outside 901..999: the id stays
    kDuplicate,  // another category has it: the id stays
    kAccepted,
};
// A typed id for the category whose id is currently `id`.
CategoryIdOutcome CheckCategoryId(MaterialsSource& source, int language, std::u16string_view text,
                                  int32_t& id);

enum class CategoryNameOutcome {
    kRefused,    // empty or starting with a blank: the dialog stays open without a word
    kDuplicate,  // another category has that name (letter case aside)
    kAccepted,
};
CategoryNameOutcome CheckCategoryName(MaterialsSource& source, int language, int32_t id,
                                      std::u16string_view name);

// Stores an edited category: a rename of the current category in the current
// language, or the new category with the name in every language.
bool StoreCategory(MaterialsSource& source, int language, int32_t id, int32_t currentCategory,
                   std::u16string_view name);

}  // namespace klv::zrvgui
