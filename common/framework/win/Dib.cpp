/*
 * Moves bitmaps between files, device contexts and memory. A Dib is used in two ways: LoadDIB
 * keeps a whole file image with pointers into it, while CreateSection makes a tagged block around
 * a GDI section, which the size getters describe. Saving runs from Capture through SaveToFile to
 * Pack, which lays out header, masks, colour table and pixels in one buffer. DrawBitmapFile and
 * SaveWindowBitmap wrap these paths for a rectangle of a device context.
 */
#include "common/framework/win/Dib.h"

#include <cstring>
#include <new>

#include "common/base/win/UniqueHandle.h"
#include "common/framework/BitmapFile.h"

namespace klv {

namespace {

// All four bytes, the terminator included, are compared by IsValid.
constexpr char kSectionTag[4] = {'D', 'i', 'b', '\0'};

// Fixed colour table entries written into packed DIBs (0xRRGGBB).
struct FixedColour {
    int index;
    uint32_t rgb;
};
constexpr FixedColour kTwoColours[] = {{0, 0x000000}, {1, 0xFFFFFF}};
constexpr FixedColour kSixteenColours[] = {{0, 0x000000},  {1, 0xFF6600},  {9, 0xFF0000},
                                           {10, 0x00FF00}, {11, 0xFFFF00}, {12, 0x0000FF},
                                           {13, 0xFF00FF}, {14, 0x00FFFF}, {15, 0xFFFFFF}};
constexpr FixedColour kPaletteColours[] = {{0, 0x000000},   {249, 0xFF0000}, {250, 0x00FF00},
                                           {251, 0xFFFF00}, {252, 0x0000FF}, {253, 0xFF00FF},
                                           {254, 0x00FFFF}, {255, 0xFFFFFF}};

// Overwrites only the listed indexes and leaves the other entries alone. The colour 0xFF6600
// splits into red 0xFF, green 0x66 and blue 0x00.
void SetFixed(RGBQUAD* table, const FixedColour* colours, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        RGBQUAD& entry = table[colours[i].index];
        entry.rgbRed = static_cast<BYTE>(colours[i].rgb >> 16);
        entry.rgbGreen = static_cast<BYTE>(colours[i].rgb >> 8);
        entry.rgbBlue = static_cast<BYTE>(colours[i].rgb);
        entry.rgbReserved = 0;
    }
}

bool Fail(const wchar_t* text) {
    ::OutputDebugStringW(text);
    return false;
}

// A short write counts as a failure even when WriteFile itself reports success.
bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

void Dib::Clear() { *this = Dib{}; }

// After LoadDIB, bits and info point into fileImage, so they are cleared along with it. The
// pointers end up null, which makes a second call harmless.
void Dib::Free() {
    DestroySection();
    delete[] fileImage;
    fileImage = nullptr;
    bits = nullptr;
    info = nullptr;
}

// The caller owns the returned block and hands it back through DestroySection. The pixel memory
// belongs to the bitmap and goes away with it.
DibSection* Dib::CreateSection(const BITMAPINFO* description) {
    void* pixels = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, description, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    DibSection* block = new (std::nothrow) DibSection{};
    // The bitmap has no owner yet at this point, so it must be deleted here or it would leak.
    if (block == nullptr) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    std::memcpy(block->tag, kSectionTag, sizeof(kSectionTag));
    block->bitmap = bitmap;
    block->pixels = pixels;
    ::GetObjectW(bitmap, sizeof(DIBSECTION), &block->description);
    return block;
}

// The tag marks a block made by CreateSection (the block's readability is not
// probed: a probe that swallows access faults hides real faults).
bool Dib::IsValid() const { return section != nullptr && std::memcmp(section->tag, kSectionTag, 4) == 0; }

// A block without the tag is not deleted, but the pointer is dropped in either case.
void Dib::DestroySection() {
    if (IsValid()) {
        ::DeleteObject(section->bitmap);
        delete section;
    }
    section = nullptr;
}

// These getters read the section alone and answer 0 without a valid one; the width and height that
// LoadDIB stores are separate members.
int Dib::GetWidth() const { return IsValid() ? section->description.dsBmih.biWidth : 0; }
int Dib::GetHeight() const { return IsValid() ? section->description.dsBmih.biHeight : 0; }
int Dib::GetBitsPerPixel() const { return IsValid() ? section->description.dsBmih.biBitCount : 0; }
int Dib::GetHeaderSize() const {
    return IsValid() ? static_cast<int>(section->description.dsBmih.biSize) : 0;
}
// Bit-field bitmaps carry three 4-byte colour masks after the header, which makes 12 bytes.
int Dib::GetMaskSize() const {
    return IsValid() && section->description.dsBmih.biCompression == BI_BITFIELDS ? 12 : 0;
}
int Dib::GetColorCount() const {
    if (!IsValid()) return 0;
    return static_cast<int>(BitmapColorCount(GetBitsPerPixel(), section->description.dsBmih.biClrUsed));
}
int Dib::GetColorTableSize() const { return GetColorCount() * 4; }
int Dib::GetStride() const {
    if (!IsValid()) return 0;
    return static_cast<int>(
        BitmapStride(static_cast<uint32_t>(GetWidth()), static_cast<uint32_t>(GetBitsPerPixel())));
}
// This is also the offset of the pixels in a packed DIB.
int Dib::GetInfoSize() const { return GetHeaderSize() + GetMaskSize() + GetColorTableSize(); }
int Dib::GetImageSize() const {
    if (!IsValid()) return 0;
    // A size of 0 is allowed for uncompressed bitmaps, so it is then worked out. A negative height
    // marks a top-down bitmap and counts by its magnitude: -100 rows of 40 bytes give 4000.
    const DWORD declared = section->description.dsBmih.biSizeImage;
    if (declared != 0) return static_cast<int>(declared);
    const int height = GetHeight() < 0 ? -GetHeight() : GetHeight();
    return height * GetStride();
}
int Dib::GetTotalSize() const { return IsValid() ? GetImageSize() + GetInfoSize() : 0; }

// The caller must release the returned buffer with delete[]; null means no valid section or no
// memory.
uint8_t* Dib::Pack() const {
    if (!IsValid()) return nullptr;
    const int total = GetTotalSize();
    uint8_t* packed = new (std::nothrow) uint8_t[static_cast<size_t>(total)];
    if (packed == nullptr) return nullptr;
    // Colour entries that are not filled in below stay black because of this.
    std::memset(packed, 0, static_cast<size_t>(total));
    const DIBSECTION& d = section->description;
    const int header = GetHeaderSize();
    std::memcpy(packed, &d.dsBmih, static_cast<size_t>(header));
    if (GetMaskSize() != 0) std::memcpy(packed + header, d.dsBitfields, 12);
    const int colours = GetColorCount();
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(packed + header + GetMaskSize());
    if (colours != 0) {
        const HDC memory = ::CreateCompatibleDC(nullptr);
        if (memory != nullptr) {
            // GetDIBColorTable reads the table of the section selected into the device context, so
            // the section is selected for the call.
            const HGDIOBJ old = ::SelectObject(memory, section->bitmap);
            ::GetDIBColorTable(memory, 0, static_cast<UINT>(colours), table);
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
        }
        // The fixed entries go in after the section's own table so that they win. Tables of other
        // sizes keep the section's colours unchanged.
        if (colours == 2) SetFixed(table, kTwoColours, 2);
        if (colours == 16)
            SetFixed(table, kSixteenColours, sizeof(kSixteenColours) / sizeof(kSixteenColours[0]));
        if (colours == 256)
            SetFixed(table, kPaletteColours, sizeof(kPaletteColours) / sizeof(kPaletteColours[0]));
    }
    std::memcpy(packed + GetInfoSize(), section->pixels, static_cast<size_t>(GetImageSize()));
    return packed;
}

// An existing file is emptied at once and is removed if the write fails, so a failed save does not
// keep the old contents.
bool Dib::SaveToFile(const wchar_t* path) const {
    UniqueHandle file(
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const DWORD fileSize = static_cast<DWORD>(GetTotalSize()) + kBitmapFileHeaderSize;
    BITMAPFILEHEADER header = {};
    header.bfType = kBitmapFileMagic;
    header.bfSize = fileSize;
    // The pixels come last, so their offset is the file size less the image size. A 4 by 2 bitmap
    // at 24 bits has 24 bytes of pixels and a 40-byte header: the file is 14 + 40 + 24 = 78 bytes
    // and the offset 54.
    header.bfOffBits = fileSize - static_cast<DWORD>(GetImageSize());
    uint8_t* packed = Pack();
    const bool written = packed != nullptr && WriteAll(file.Get(), &header, sizeof(header)) &&
                         WriteAll(file.Get(), packed, static_cast<DWORD>(GetTotalSize()));
    delete[] packed;
    // The file was opened without sharing, so it has to be closed before DeleteFileW can remove
    // it.
    file.Reset();
    if (!written) ::DeleteFileW(path);
    return written;
}

// Converts the bitmap to 24-bit pixels in a temporary section and saves that. The bitmap must not
// be selected into a device context meanwhile, as GetDIBits requires. The section is gone again on
// return.
bool Dib::Capture(HDC dc, HBITMAP bitmap, const wchar_t* path) {
    BITMAP description = {};
    if (::GetObjectW(bitmap, sizeof(description), &description) == 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = description.bmHeight;
    info.bmiHeader.biPlanes = description.bmPlanes;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    section = CreateSection(&info);
    if (section == nullptr) return false;
    ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(description.bmHeight), section->pixels, &info,
                DIB_RGB_COLORS);
    const bool saved = SaveToFile(path);
    DestroySection();
    return saved;
}

// On success the Dib takes over the file image and the caller must call Free. It is filled in only
// after every check has passed, so a failure leaves it as it was.
bool LoadDIB(Dib& dib, const wchar_t* path) {
    UniqueHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return Fail(L"LoadDIB:  Unable to open image file.\n");
    LARGE_INTEGER size = {};
    // ReadFile takes a 32-bit count, so a larger file is refused rather than read in part.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > MAXDWORD)
        return Fail(L"LoadDIB:  Unable to read data from file.\n");
    const DWORD length = static_cast<DWORD>(size.QuadPart);
    uint8_t* image = new (std::nothrow) uint8_t[length == 0 ? 1 : length];
    if (image == nullptr) return Fail(L"LoadDIB:  Unable to allocate memory for image.\n");
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file.Get(), image, length, &read, nullptr);
    file.Reset();
    // The length test stands before the two signature bytes because an empty file has just one
    // allocated byte, which was never filled.
    if (!ok || read != length || length < 2 || image[0] != 'B' || image[1] != 'M') {
        delete[] image;
        return Fail(L"LoadDIB:  Error reading data from file.\n");
    }
    BitmapFileView view;
    if (ParseBitmapFile(image, length, view) != BitmapFileError::None) {
        delete[] image;
        return Fail(L"LoadDIB:  Bitmap does not fit its file.\n");
    }
    dib.fileImage = image;
    dib.info = reinterpret_cast<const BITMAPINFO*>(image + view.infoOffset);
    dib.bits = image + view.bitsOffset;
    dib.width = view.width;
    dib.height = view.height;
    return true;
}

BOOL DrawBitmapFile(HDC dc, const RECT& rect, const wchar_t* path, bool stretch) {
    Dib dib;
    if (!LoadDIB(dib, path)) return 0;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    BOOL result = 0;
    // Without stretching, the file must be as wide as the rectangle rounded up to a multiple of
    // four: a width of 317 gives (317 + 3) & ~3 = 320. Any other width draws nothing and returns
    // 0.
    if (((w + 3) & ~3) == dib.width || stretch) {
        const HDC memory = ::CreateCompatibleDC(dc);
        UniqueGdiObject bitmap(::CreateCompatibleBitmap(dc, dib.width, dib.height));
        if (memory != nullptr && bitmap) {
            ::SetDIBits(dc, static_cast<HBITMAP>(bitmap.Get()), 0, static_cast<UINT>(dib.height), dib.bits,
                        dib.info, DIB_RGB_COLORS);
            // Selected only now because SetDIBits needs a bitmap that is in no device context.
            const HGDIOBJ old = ::SelectObject(memory, bitmap.Get());
            result = stretch ? ::StretchBlt(dc, rect.left, rect.top, w, h, memory, 0, 0, dib.width,
                                            dib.height, SRCCOPY)
                             : ::BitBlt(dc, rect.left, rect.top, w, h, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, old);
        }
        if (memory != nullptr) ::DeleteDC(memory);
    }
    dib.Free();
    return result;
}

BOOL SaveWindowBitmap(HDC dc, const RECT& rect, const wchar_t* path) {
    // Rounded up in the same way as the width test in DrawBitmapFile, so a bitmap saved from a
    // rectangle can be drawn unstretched into one of the same width.
    const int w = (rect.right - rect.left + 3) & ~3;
    const int h = rect.bottom - rect.top;
    const HDC memory = ::CreateCompatibleDC(dc);
    if (memory == nullptr) return 0;
    // Made from dc rather than memory: a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with it would lose the colours.
    UniqueGdiObject bitmap(::CreateCompatibleBitmap(dc, w, h));
    if (bitmap) {
        const HGDIOBJ old = ::SelectObject(memory, bitmap.Get());
        ::BitBlt(memory, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
        ::SelectObject(memory, old);
        // The bitmap has been deselected by now, which Capture relies on.
        Dib dib;
        dib.Capture(memory, static_cast<HBITMAP>(bitmap.Get()), path);
    }
    return ::DeleteDC(memory);
}

}  // namespace klv
