// Fuzz target of the bitmap file check: any bytes as a .bmp file. Whatever it
// accepts is then read the way the drawing code reads it: every pixel row
// and the whole colour table.
#include <cstddef>
#include <cstdint>

#include "common/framework/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    klv::BitmapFileView view;
    if (klv::ParseBitmapFile(data, size, view) != klv::BitmapFileError::None) return 0;
    uint32_t sum = 0;
    const uint8_t* table = data + view.infoOffset + view.headerSize;
    const uint32_t entry = view.headerSize == klv::kCoreHeaderSize ? 3 : 4;
    for (uint32_t i = 0; i < view.colorCount * entry; ++i) sum += table[i];
    const uint8_t* bits = data + view.bitsOffset;
    for (uint32_t i = 0; i < view.imageSize; ++i) sum += bits[i];
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
