#pragma once
// The debug outputs the printer settings can switch on: a text job log
// ("C:\JOB.LOG"), a BMP file of every processed raster band and of every
// preview band, and an on-screen view of the preview bands. They go through
// the platform's debug files, which never replace a file the driver did not
// write; their failures are silent and the job goes on.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "driver/render/BandPixels.h"

namespace klv {

struct PDEV;

// What a bitmap file is written to, piece by piece.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Put(const void* data, size_t size) = 0;
};

// A bitmap in memory: top line first, `bitsPerPixel` 1, 4, 8 or 24 (others are refused).
struct DumpSurface {
    const uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t bitsPerPixel;
};

constexpr int32_t kBmpPixelsPerMetre = 39370;  // 1000 pixels per inch
constexpr uint32_t kBmpHeadersSize = 54;       // file header and information header

// Writes pixels x0..x1-1 of lines y0..y1-1 as a BMP file (bottom line first,
// rows padded to 4 bytes) with `palette` (0x00RRGGBB entries, as many as the
// format has; none gives black and white, or greys). A negative x1 or y1
// stands for the width or height. 1 when every byte was written, 0 for an
// empty area, another format or a short write.
int SurfBMP_fwrite(ByteSink& out, const DumpSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   const uint32_t* palette);

// The colours of a band dump: level v in grey 255 - v, or in the pass pen's
// colour; the grey-level modes mark the off level and the top levels.
void BuildDumpPalette(const PDEV& pdev, uint32_t (&palette)[256]);

// "C:\PRN8DATA_%04d.BMP" (band code) on the job's first page, else
// "C:\PRN8DATA_PAGE%d_%04d.BMP"; the preview dumps likewise as "PREVIEW_".
std::u16string BandDumpPath(uint32_t page, int32_t bandCode);
std::u16string PreviewDumpPath(uint32_t page, int32_t bandCode);
inline constexpr char16_t kJobLogPath[] = u"C:\\JOB.LOG";

// One line of the job log: the local time as ctime() gives it without its
// line end, a tab, the text and "\n".
std::string JobLogLine(const std::tm& local, const char* text);

// Whether an existing file is one the driver wrote: a bitmap dump of the
// form SurfBMP_fwrite writes (from its first bytes and its size), or a job log
// whose first line is a job-log line (an empty file counts as its own).
bool IsOwnBitmapDump(const uint8_t* head, size_t n, uint64_t fileSize);
bool IsOwnJobLog(const uint8_t* head, size_t n);
// Bytes of an existing file the checks look at.
constexpr size_t kDebugFileHeadSize = 64;

// The band's active area (8 bits, after the raster pass) as a bitmap file.
void DumpBandBitmap(PDEV& pdev, const BandBuffer& band);
// The whole 24-bit preview band as a bitmap file, then shown on screen.
void DumpPreviewBand(PDEV& pdev, const BandBuffer& band24);

// The job log: opened when needed, one line written, closed.
void OpenJobLog(PDEV& pdev);
void WriteJobLog(PDEV& pdev, const char* text);
void CloseJobLog(PDEV& pdev);

}  // namespace klv
