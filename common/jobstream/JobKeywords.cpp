/*
 * Walks the table front to back, so undispatched keywords such as "DPI" give -1.
 */
#include "common/jobstream/JobKeywords.h"

namespace klv {

int findKeywordIndex(std::string_view word) {
    for (int i = 0; i < kJobKeywordCount; ++i) {
        if (JobKeywords[i] == word) return i;
    }
    return -1;
}

}  // namespace klv
