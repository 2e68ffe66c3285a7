/*
 * Writes the optional debug output through the host held in the PDEV: 8-bit band dumps, 24-bit
 * preview dumps and a job log. A dump checks its setting and passes a path and a surface to
 * WriteBitmapFile, which opens the file, lets SurfBMP_fwrite push it through a HostFileSink, and
 * closes it. The log keeps one handle, pJobLog, between lines until CloseJobLog. The IsOwn checks
 * recognise these same layouts, so a change to the BMP header or the log stamp must be made in
 * both the writer and its check.
 */
#include "driver/render/DebugOutputs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/render/PenMapping.h"

namespace klv {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteEntryBytes = 4;
constexpr uint32_t kGreyStep = 0x010101;
// Colours of the grey-level modes' dumps (0x00RRGGBB).
constexpr uint32_t kOffLevelColour = 0xF5F59B;  // level 0: nothing burnt
constexpr uint32_t kTopLevelColour = 0x02029B;  // the highest level
constexpr uint32_t kBeyondColour = 0xFF0000;    // levels the 16-level table never uses
constexpr int kGreenRampLevels = 14;

void PutU16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Least significant byte first, as BMP fields are stored, whatever the processor's byte order:
// 0x12345678 goes out as 78 56 34 12.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t U32At(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// 24-bit pixels carry their own colour and need 0 entries, so an unsupported depth has to be told
// apart as -1; the writer and the dump check both refuse it.
int PaletteEntries(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return 0;
    default: return -1;
    }
}

// Black and white, 16 greys, or 256 greys.
uint32_t DefaultPaletteEntry(int entries, int i) {
    if (entries == 2) return i == 0 ? 0 : kWhite;
    if (entries == 16) return static_cast<uint32_t>(i * 255 / 15) * kGreyStep;
    return static_cast<uint32_t>(i) * kGreyStep;
}

uint32_t Channelwise(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::max((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
    return out;
}

class HostFileSink final : public ByteSink {
public:
    HostFileSink(const DriverHost& host, void* file) : host_(host), file_(file) {}
    bool Put(const void* data, size_t size) override {
        // An empty piece succeeds without reaching the host; one too large for the host's 32-bit
        // count fails instead of being cut short.
        return size == 0 ||
               (size <= UINT32_MAX && host_.WriteDebugFile(file_, data, static_cast<uint32_t>(size)));
    }

private:
    const DriverHost& host_;
    void* file_;
};

void WriteBitmapFile(const PDEV& p, const std::u16string& path, const DumpSurface& surface, int32_t x0,
                     int32_t y0, int32_t x1, int32_t y1, const uint32_t* palette) {
    void* file = p.pHost->OpenDebugFile(path.c_str(), DebugFileKind::Bitmap);
    if (!file) return;
    HostFileSink sink(*p.pHost, file);
    SurfBMP_fwrite(sink, surface, x0, y0, x1, y1, palette);
    p.pHost->CloseDebugFile(file);
}

std::u16string DumpPath(const char* stem, uint32_t page, int32_t code) {
    char name[64];
    if (page <= 1)
        std::snprintf(name, sizeof(name), "C:\\%s_%04d.BMP", stem, static_cast<int>(code));
    else
        std::snprintf(name, sizeof(name), "C:\\%s_PAGE%u_%04d.BMP", stem, page, static_cast<int>(code));
    return std::u16string(name, name + std::strlen(name));
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

int SurfBMP_fwrite(ByteSink& out, const DumpSurface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   const uint32_t* palette) {
    const int entries = PaletteEntries(s.bitsPerPixel);
    if (entries < 0 || !s.bits || s.width <= 0 || s.height <= 0) return 0;
    // Ends are defaulted before clamping, so an accepted area lies inside the surface: on a
    // 100-pixel line, x0 = -5 and x1 = 120 give pixels 0..99.
    if (x1 < 0) x1 = s.width;
    if (y1 < 0) y1 = s.height;
    x1 = std::min(x1, s.width);
    y1 = std::min(y1, s.height);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    const int32_t width = x1 - x0;
    const int32_t height = y1 - y0;
    if (width <= 0 || height <= 0) return 0;
    const int64_t rowBits = int64_t{width} * s.bitsPerPixel;
    // A line must hold all the surface's pixels in whole bytes, or the reads below would run past
    // it. A negative stride is refused too.
    if (s.stride < (int64_t{s.width} * s.bitsPerPixel + 7) / 8) return 0;
    // Rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
    // 12 bytes.
    const uint64_t rowBytes = static_cast<uint64_t>((rowBits + 31) / 32 * 4);
    const uint64_t offset = kBmpHeadersSize + kPaletteEntryBytes * static_cast<uint32_t>(entries);
    const uint64_t imageSize = rowBytes * static_cast<uint64_t>(height);
    // Both sizes go into 32-bit header fields, so the sum is made in 64 bits and a larger file is
    // refused before anything is written.
    if (offset + imageSize > UINT32_MAX) return 0;

    // Bytes not set below stay 0, among them the reserved field at 6 and the compression field at
    // 30, which IsOwnBitmapDump expects to be 0.
    uint8_t header[kBmpHeadersSize] = {'B', 'M'};
    PutU32(header + 2, static_cast<uint32_t>(offset + imageSize));
    PutU32(header + 10, static_cast<uint32_t>(offset));
    PutU32(header + 14, kInfoHeaderSize);
    PutU32(header + 18, static_cast<uint32_t>(width));
    PutU32(header + 22, static_cast<uint32_t>(height));  // positive: the bottom line comes first
    PutU16(header + 26, 1);
    PutU16(header + 28, static_cast<uint32_t>(s.bitsPerPixel));
    PutU32(header + 34, static_cast<uint32_t>(imageSize));
    PutU32(header + 38, kBmpPixelsPerMetre);
    PutU32(header + 42, kBmpPixelsPerMetre);
    PutU32(header + 46, static_cast<uint32_t>(entries));
    if (!out.Put(header, sizeof(header))) return 0;
    for (int i = 0; i < entries; ++i) {
        uint8_t entry[kPaletteEntryBytes];
        // Stored low byte first, 0x00RRGGBB becomes blue, green, red, 0, the order of a BMP
        // palette entry.
        PutU32(entry, (palette ? palette[i] : DefaultPaletteEntry(entries, i)) & 0xFFFFFF);
        if (!out.Put(entry, sizeof(entry))) return 0;
    }
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes]);
    if (!row) return 0;
    for (int32_t y = y1 - 1; y >= y0; --y) {
        // Clears the padding, and also the bits of the previous line, since the packed formats OR
        // their pixels in.
        std::memset(row.get(), 0, rowBytes);
        const uint8_t* line = s.bits + static_cast<ptrdiff_t>(y) * s.stride;
        if (s.bitsPerPixel >= 8) {
            const size_t bytesPerPixel = static_cast<size_t>(s.bitsPerPixel / 8);
            std::memcpy(row.get(), line + static_cast<size_t>(x0) * bytesPerPixel,
                        static_cast<size_t>(width) * bytesPerPixel);
        } else {
            const int bpp = s.bitsPerPixel;
            const int mask = (1 << bpp) - 1;
            for (int32_t i = 0; i < width; ++i) {
                // Pixels are packed from the high bits down and x0 may fall inside a byte, so each
                // moves alone. With 4 bits, pixel 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0.
                const int64_t from = int64_t{x0 + i} * bpp;
                const int value = (line[from / 8] >> (8 - bpp - from % 8)) & mask;
                const int64_t to = int64_t{i} * bpp;
                row[to / 8] |= static_cast<uint8_t>(value << (8 - bpp - to % 8));
            }
        }
        if (!out.Put(row.get(), rowBytes)) return 0;
    }
    return 1;
}

void BuildDumpPalette(const PDEV& p, uint32_t (&palette)[256]) {
    const EngraverDevMode& dm = p.DevMode;
    for (uint32_t v = 0; v < 256; ++v) palette[v] = (255 - v) * kGreyStep;
    const int32_t mode = dm.PrintMode;
    if (mode == PrintModeNormal || mode == PrintModeReduction) {
        const int32_t pen = p.bs.iPassPen;
        if (pen < 1 || pen > kPenCount) return;
        const uint32_t colour = dm.Pens[pen - 1].PixelColor & 0xFFFFFF;
        // The maximum with the ramp fades from white to the pen: level 0 has 255 in each channel
        // and gives white, level 255 has 0 and leaves the pen's colour.
        for (uint32_t& entry : palette) entry = Channelwise(colour, entry);
        return;
    }
    if (mode < PrintModeClipart || mode > PrintModeMaterialDatabase) return;
    palette[0] = kOffLevelColour;
    // Below generation 8 the greys between the two marked ends stay; from 8 on only levels 0..15
    // get colours of their own.
    if (dm.Model.Generation < 8) {
        palette[255] = kTopLevelColour;
        return;
    }
    for (int k = 1; k <= kGreenRampLevels; ++k)
        palette[k] = static_cast<uint32_t>(255 - k * 255 / kGreenRampLevels) << 8;
    palette[kGreenRampLevels + 1] = kTopLevelColour;
    for (int v = kGreenRampLevels + 2; v < 256; ++v) palette[v] = kBeyondColour;
}

std::u16string BandDumpPath(uint32_t page, int32_t code) { return DumpPath("PRN8DATA", page, code); }
std::u16string PreviewDumpPath(uint32_t page, int32_t code) { return DumpPath("PREVIEW", page, code); }

std::string JobLogLine(const std::tm& t, const char* text) {
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char stamp[64];
    // The padded day puts two blanks before a 5, so the stamp stays 24 characters for a four-digit
    // year, as IsOwnJobLog expects. Weekday and month are clamped because they index the tables.
    std::snprintf(stamp, sizeof(stamp), "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[std::clamp(t.tm_wday, 0, 6)],
                  kMonths[std::clamp(t.tm_mon, 0, 11)], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  t.tm_year + 1900);
    return std::string(stamp) + "\t" + (text ? text : "") + "\n";
}

// Needs all 54 header bytes and compares them with what SurfBMP_fwrite puts there: an 8-bit dump
// must have its pixels at 54 + 4 * 256 = 1078. The stored size must equal the real one, so a
// truncated file is not recognised.
bool IsOwnBitmapDump(const uint8_t* head, size_t n, uint64_t fileSize) {
    if (!head || n < kBmpHeadersSize || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t bits = uint32_t{head[28]} | uint32_t{head[29]} << 8;
    const int entries = PaletteEntries(static_cast<int32_t>(bits));
    return entries >= 0 && U32At(head + 2) == fileSize && U32At(head + 6) == 0 &&
           U32At(head + 10) == kBmpHeadersSize + kPaletteEntryBytes * static_cast<uint32_t>(entries) &&
           U32At(head + 14) == kInfoHeaderSize && head[26] == 1 && head[27] == 0 && U32At(head + 30) == 0 &&
           U32At(head + 38) == kBmpPixelsPerMetre && U32At(head + 42) == kBmpPixelsPerMetre &&
           U32At(head + 46) == static_cast<uint32_t>(entries);
}

// "Www Mmm dd hh:mm:ss yyyy" and a tab.
bool IsOwnJobLog(const uint8_t* head, size_t n) {
    if (n == 0) return true;
    if (!head || n < 25) return false;
    // The 24-character stamp and its tab: 'a' is a letter, 'd' a digit, '_' a blank or a digit for
    // the padded day; other characters match themselves.
    const char* shape = "aaa aaa _d dd:dd:dd dddd\t";
    for (size_t i = 0; i < 25; ++i) {
        const uint8_t c = head[i];
        switch (shape[i]) {
        case 'a':
            if (!IsLetter(c)) return false;
            break;
        case 'd':
            if (!IsDigit(c)) return false;
            break;
        case '_':
            if (c != ' ' && !IsDigit(c)) return false;
            break;
        default:
            if (c != static_cast<uint8_t>(shape[i])) return false;
        }
    }
    return true;
}

void DumpBandBitmap(PDEV& p, const BandBuffer& band) {
    if (!p.DevMode.SaveBandBitmaps || !p.pHost || !band.bits) return;
    const BandState& b = p.bs;
    if (b.iEndPixel <= b.iFirstPixel || b.iEndLine <= b.iFirstLine) return;
    uint32_t palette[256];
    BuildDumpPalette(p, palette);
    const DumpSurface surface{band.bits, band.width, band.lines, band.stride, 8};
    WriteBitmapFile(p, BandDumpPath(p.iPageNumber, b.iBandCode), surface, b.iFirstPixel, b.iFirstLine,
                    b.iEndPixel, b.iEndLine, palette);
}

void DumpPreviewBand(PDEV& p, const BandBuffer& band) {
    if (!p.DevMode.SavePreviewBitmaps || !p.pHost || !band.bits) return;
    const DumpSurface surface{band.bits, band.width, band.lines, band.stride, 24};
    // The ends of -1 take the whole surface, and 24-bit pixels need no palette.
    WriteBitmapFile(p, PreviewDumpPath(p.iPageNumber, p.bs.iBandCode), surface, 0, 0, -1, -1, nullptr);
    p.pHost->ShowPreviewBand(band.bits, band.width, band.lines, band.stride);
}

void OpenJobLog(PDEV& p) {
    if (!p.pJobLog && p.pHost) p.pJobLog = p.pHost->OpenDebugFile(kJobLogPath, DebugFileKind::JobLog);
}

// The log is opened by the first line and stays open for the next ones; when the host gives no
// handle, this line is dropped and the next one tries again.
void WriteJobLog(PDEV& p, const char* text) {
    if (!p.DevMode.JobDataLogging || !p.pHost) return;
    OpenJobLog(p);
    if (!p.pJobLog) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    const std::tm* got = std::localtime(&now);  // the Windows runtime keeps it per thread
    if (!got) return;
    local = *got;
#else
    if (!localtime_r(&now, &local)) return;
#endif
    const std::string line = JobLogLine(local, text);
    p.pHost->WriteDebugFile(p.pJobLog, line.data(), static_cast<uint32_t>(line.size()));
}

void CloseJobLog(PDEV& p) {
    if (p.pJobLog && p.pHost) p.pHost->CloseDebugFile(p.pJobLog);
    // Cleared so that a closed handle is not used again; the next line opens the log anew.
    p.pJobLog = nullptr;
}

}  // namespace klv
