#pragma once
// Rules for records that are storage or wire formats (stored device settings,
// job stream records, USB packets):
//  - integers are fixed-width, text is UTF-16 in char16_t arrays;
//  - the record is declared between `#pragma pack(push, 4)` and `#pragma pack(pop)`,
//    because mingw aligns doubles to 8 bytes and i686 Linux to 4: packing to 4
//    gives one layout on every compiler (all our doubles sit at 8-byte offsets);
//  - every size and every field offset is pinned with the macros below.
#include <cstddef>
#include <cstdint>

#define KLV_ASSERT_SIZE(type, size) static_assert(sizeof(type) == (size), #type " must be " #size " bytes")

#define KLV_ASSERT_OFFSET(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " must be at " #offset)
