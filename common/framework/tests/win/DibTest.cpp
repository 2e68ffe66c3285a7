/*
 * Saves parts of a painted memory canvas as bitmap files in the working directory, then parses,
 * loads, draws or damages those files to see what the DIB functions accept. Scene supplies known
 * pixels, while ReadFile and WriteFile move raw bytes so that the tests can look at header offsets
 * and make broken copies. The last test uses no file: it creates a DIB section and checks the
 * sizes derived from its header.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "common/framework/BitmapFile.h"
#include "common/framework/tests/win/TestSupport.h"
#include "common/framework/win/Dib.h"
#include "common/framework/win/MemoryCanvas.h"

namespace klv {
namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// the result before indexing into it.
std::vector<uint8_t> ReadFile(const wchar_t* path) {
    std::vector<uint8_t> bytes;
    FILE* f = _wfopen(path, L"rb");
    if (f == nullptr) return bytes;
    // An int, because EOF has to stay distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

void WriteFile(const wchar_t* path, const std::vector<uint8_t>& bytes) {
    // Mode "wb" empties an existing file, so one name can serve several cases in a row.
    FILE* f = _wfopen(path, L"wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A canvas painted red on the left half and blue on the right.
struct Scene {
    MemoryCanvas canvas;
    Scene() : canvas(::GetDC(nullptr), 120, 60) {
        // The right and bottom edges of a RECT are exclusive, so the halves meet at x = 60 without
        // overlapping.
        RECT left = {0, 0, 60, 60}, right = {60, 0, 120, 60};
        HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0)), blue = ::CreateSolidBrush(RGB(0, 0, 255));
        ::FillRect(canvas.Dc(), &left, red);
        ::FillRect(canvas.Dc(), &right, blue);
        ::DeleteObject(red);
        ::DeleteObject(blue);
    }
};

TEST(Dib, SaveWindowBitmapWidensToAMultipleOfFour) {
    Scene scene;
    const RECT rect = {10, 5, 111, 55};  // 101 x 50
    EXPECT_NE(SaveWindowBitmap(scene.canvas.Dc(), rect, L"capture.bmp"), 0);
    const auto file = ReadFile(L"capture.bmp");
    BitmapFileView view;
    ASSERT_EQ(ParseBitmapFile(file.data(), file.size(), view), BitmapFileError::None);
    // The 101 columns asked for become 104, the next multiple of four. At three bytes per pixel
    // that is 312 bytes, so the rows need no padding.
    EXPECT_EQ(view.width, 104);
    EXPECT_EQ(view.height, 50);
    EXPECT_EQ(view.bitsPerPixel, 24);
    EXPECT_EQ(view.stride, 312u);
    // 54 is the 14-byte file header plus the 40-byte info header; a 24-bit file has no colour
    // table between them and the rows.
    EXPECT_EQ(file.size(), 54u + 312u * 50u);
    // Bottom row, first pixel: red (B, G, R in the file).
    EXPECT_EQ(file[view.bitsOffset + 2], 255);
    EXPECT_EQ(file[view.bitsOffset], 0);

    Dib dib;
    ASSERT_TRUE(LoadDIB(dib, L"capture.bmp"));
    EXPECT_EQ(dib.width, 104);
    EXPECT_EQ(dib.height, 50);
    dib.Free();
}

TEST(Dib, DrawBitmapFileNeedsTheRoundedWidthUnlessStretched) {
    Scene scene;
    // The first file comes out 104 wide and the second 100. A target 101 wide rounds to 104, so
    // unstretched drawing takes the first and refuses the second.
    SaveWindowBitmap(scene.canvas.Dc(), RECT{0, 0, 101, 20}, L"w104.bmp");
    SaveWindowBitmap(scene.canvas.Dc(), RECT{0, 0, 100, 20}, L"w100.bmp");
    const HDC screen = ::GetDC(nullptr);
    MemoryCanvas target(screen, 200, 40);
    ::ReleaseDC(nullptr, screen);
    const RECT rect = {0, 0, 101, 20};
    EXPECT_NE(DrawBitmapFile(target.Dc(), rect, L"w104.bmp", false), 0);
    EXPECT_EQ(::GetPixel(target.Dc(), 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(DrawBitmapFile(target.Dc(), rect, L"w100.bmp", false), 0);
    EXPECT_NE(DrawBitmapFile(target.Dc(), rect, L"w100.bmp", true), 0);
    EXPECT_EQ(DrawBitmapFile(target.Dc(), rect, L"missing.bmp", true), 0);
}

TEST(Dib, LoadRefusesFilesThatDoNotFit) {
    Scene scene;
    SaveWindowBitmap(scene.canvas.Dc(), RECT{0, 0, 8, 8}, L"good.bmp");
    const auto good = ReadFile(L"good.bmp");
    ASSERT_FALSE(good.empty());
    auto cut = good;
    // The 8 x 8 file has 8 rows of 24 bytes after 54 bytes of headers, 246 in all. Ten bytes fewer
    // leaves the last row incomplete.
    cut.resize(cut.size() - 10);
    auto notBm = good;
    notBm[0] = 'X';
    auto offset = good;
    // The offset to the pixels is stored low byte first from byte 10. These two bytes turn it into
    // 65535, far beyond the 246 bytes of the file.
    offset[10] = 0xFF;
    offset[11] = 0xFF;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {{"rows cut short", cut}, {"not BM", notBm}, {"bfOffBits past the end", offset}};
    for (const auto& c : cases) {
        WriteFile(L"bad.bmp", c.bytes);
        Dib dib;
        EXPECT_FALSE(LoadDIB(dib, L"bad.bmp")) << c.name;
        // A refused file leaves no buffer behind, so there is nothing to free.
        EXPECT_EQ(dib.fileImage, nullptr) << c.name;
    }
    Dib missing;
    EXPECT_FALSE(LoadDIB(missing, L"no such file.bmp"));
}

TEST(Dib, SectionQueries) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 10;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    Dib dib;
    dib.section = dib.CreateSection(&info);
    ASSERT_TRUE(dib.IsValid());
    // 8 bits per pixel means 256 colours of 4 bytes, 1024 in all. A row of 10 bytes is padded to
    // 12, and 4 rows make the 48 in the total.
    EXPECT_EQ(dib.GetColorCount(), 256);
    EXPECT_EQ(dib.GetStride(), 12);
    EXPECT_EQ(dib.GetInfoSize(), 40 + 1024);
    EXPECT_EQ(dib.GetTotalSize(), 40 + 1024 + 48);
    // The packed copy holds the 40-byte header, the colour table and then the rows in one block.
    // The caller owns it and releases it with delete[].
    uint8_t* packed = dib.Pack();
    ASSERT_NE(packed, nullptr);
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(packed + 40);
    EXPECT_EQ(table[249].rgbRed, 0xFF);  // the fixed palette entries
    EXPECT_EQ(table[255].rgbBlue, 0xFF);
    delete[] packed;
    dib.DestroySection();
    EXPECT_FALSE(dib.IsValid());
    EXPECT_EQ(dib.GetColorCount(), 0);

    // At 24 bits the pixels hold their colours themselves, so there is no table to count. The
    // first section is already destroyed, so the same Dib can take a new one.
    info.bmiHeader.biBitCount = 24;
    dib.section = dib.CreateSection(&info);
    EXPECT_EQ(dib.GetColorCount(), 0);
    dib.DestroySection();
}

}  // namespace
}  // namespace klv
