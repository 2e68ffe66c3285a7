#pragma once
// Program buffers of VARCHAR(n) values as the query helpers bind them: a
// length word, the bytes, and two bytes of padding.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/materials/DatabaseText.h"

namespace klv {

template <int N>
struct VarcharSlot {
    int16_t length;
    char text[N + 2];

    // The stored text, cut at its length (empty for NULL).
    std::string_view view(bool null) const {
        if (null || length <= 0) return std::string_view();
        return std::string_view(text, length < N ? size_t(length) : size_t(N));
    }
    // Sets a parameter value; the caller has cut it to N bytes.
    void set(std::string_view value) {
        const size_t n = value.size() < size_t(N) ? value.size() : size_t(N);
        std::memcpy(text, value.data(), n);
        length = int16_t(n);
    }
};
static_assert(sizeof(VarcharSlot<50>) == 54 && sizeof(VarcharSlot<180>) == 184 &&
                  sizeof(VarcharSlot<1000>) == 1004,
              "VARCHAR slots of 54, 184 and 1004 bytes");

// CHAR flags hold 'T' for true.
inline constexpr char kTrueFlag = 'T';
inline constexpr char kFalseFlag = 'F';

}  // namespace klv
