#pragma once
// Device-independent bitmaps: load a .bmp file, draw a .bmp file into a
// rectangle, and capture a rectangle of a window into a 24-bit .bmp file. The
// job preview saves and shows page thumbnails with it. Files are uncompressed
// Windows bitmaps; a file whose headers, colour table or pixel rows do not
// fit inside it is refused (BitmapFile.h), since thumbnails come from the
// shared folder and from job files.
#include <windows.h>

#include <cstdint>

namespace klv {

// A DIB section made in memory for capturing; valid while its tag reads "Dib".
struct DibSection {
    char tag[4];
    HBITMAP bitmap;
    void* pixels;
    DIBSECTION description;
};

// A loaded bitmap file or a section made for capturing.
struct Dib {
    DibSection* section = nullptr;
    int32_t width = 0;                 // of the loaded file, pixels
    int32_t height = 0;                // of the loaded file, pixels, always positive
    const uint8_t* bits = nullptr;     // the loaded file's first pixel row
    const BITMAPINFO* info = nullptr;  // the loaded file's info header
    uint8_t* fileImage = nullptr;      // the whole loaded file; owned

    void Clear();
    void Free();

    // CreateDIBSection with the description; null when it cannot be made.
    DibSection* CreateSection(const BITMAPINFO* description);
    bool IsValid() const;
    void DestroySection();

    int GetWidth() const;
    int GetHeight() const;
    int GetBitsPerPixel() const;
    int GetHeaderSize() const;
    int GetMaskSize() const;
    int GetColorCount() const;
    int GetColorTableSize() const;
    int GetStride() const;
    int GetInfoSize() const;
    int GetImageSize() const;
    int GetTotalSize() const;

    // A packed DIB (header, masks, colour table, pixels) of the section, with
    // the house palette's fixed entries; the caller frees it with delete[].
    uint8_t* Pack() const;
    bool SaveToFile(const wchar_t* path) const;
    // Captures the bitmap into a 24-bit file through the device context.
    bool Capture(HDC dc, HBITMAP bitmap, const wchar_t* path);
};

// Reads the file into a cleared Dib; false (with a debugger message) when it
// cannot be read or does not fit its file.
bool LoadDIB(Dib& dib, const wchar_t* path);

// Draws a bitmap file into the rectangle; without stretch only a bitmap as
// wide as the rectangle's width rounded up to a multiple of 4 is drawn. The
// blit's result, 0 when nothing was drawn.
BOOL DrawBitmapFile(HDC dc, const RECT& rect, const wchar_t* path, bool stretch);

// Saves the rectangle of the device context as a 24-bit file whose width is
// the rectangle's rounded up to a multiple of 4. Nonzero when the memory
// device context was released.
BOOL SaveWindowBitmap(HDC dc, const RECT& rect, const wchar_t* path);

}  // namespace klv
