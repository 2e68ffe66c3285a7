#pragma once
// The graphics driver's per-job device record. Portable: platform handles are
// kept as opaque pointers and the platform is reached only through the
// DriverHost the record is made with, so the writers and the band loop can be
// exercised without the graphics engine.
#include <cstdint>

#include "common/base/CrtRandom.h"
#include "driver/render/BandLayout.h"
#include "common/settings/EngraverDevMode.h"

namespace klv {

class DriverHost;
class RenderStages;
struct PathRecord;

// dmOrientation of a portrait page.
constexpr int16_t kPortrait = 1;
// Path cache units per mil; also device units per pixel.
constexpr int32_t kSixteenths = 16;

constexpr uint32_t PDEV_BEG_ID = 0x50444556;
constexpr uint32_t PDEV_END_ID = 0x56454450;

constexpr uint32_t kAbortRequested = 0x40000000;    // the spooler asked to cancel the job
constexpr uint32_t kAbortWriteFailed = 0x80000000;  // writing to the spooler failed
constexpr uint32_t kAbortPageTooTall = 0x20000000;  // the page needs more bands than the band codes name
constexpr uint32_t kAbortVectorsLost = 0x10000000;  // a page's vectors did not fit the path cache

constexpr uint32_t kSpoolBufferSize = 0x20000;
constexpr uint32_t kWorkBufferSize = 256032;
constexpr uint32_t kCompressBufferSize = 258000;  // at least; sized from the line length
constexpr uint32_t kBandLineSlots = 250;
constexpr uint32_t kPathRecordInts = 68;
constexpr uint32_t kPathRecords = 50000;
constexpr int kJobTitleLength = 256;

// Same layout as the engine's brush object, so the drawing calls can hand it on.
struct DriverBrush {
    uint32_t iSolidColor;
    void* pvRbrush;
    uint32_t flColorType;
};

struct ArtworkRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Where the band bitmap's pixels lie (filled by the surface code).
struct BandBits {
    uint8_t* pbBits;  // first (top) line
    int32_t lStride;  // bytes from one line to the next
};

// Where the engine last read the band back to blend onto it (an alpha or
// transparent blit it draws itself): copying that bitmap back onto the band
// is writing back, not a new photograph.
struct BandReadBack {
    const void* surface;  // the engine's bitmap the band was copied to; none when null
    ArtworkRect band;     // the band pixels read
    int32_t bandCode;     // the pass and band they were read in
};

struct PDEV {
    uint32_t ulBegId;
    uint32_t cjPDev;
    void* hDriver;  // spooler printer handle
    void* hdev;     // engine device handle
    uint32_t dwJobId;
    void* pJobLog;
    uint32_t bNewJob;
    char16_t wszJobTitle[kJobTitleLength];
    uint32_t flAbort;
    void* hVectSurf;
    void* hRastSurf;
    void* psoRastSurf;
    BandBits band;
    ArtworkRect rclArtwork;
    DriverBrush boPass;
    void* hpalDefault;
    int32_t iLastDeflection;
    uint32_t iScanDir;
    int32_t iLastAirAssist;
    uint32_t bPenUp;
    int32_t cPaths;
    uint32_t bPathsDropped;  // the path cache refused a path in this vector band
    uint32_t iFirstRasterPen;
    int32_t alPowerTable[256];
    BandState bs;
    uint32_t iPageNumber;
    uint32_t iShoulderScans;
    int32_t iTopScans;
    int32_t iMidScans;
    int32_t iBotScans;
    int32_t iMidBands;
    int32_t iBotBandIndex;
    uint32_t bRasterSent;
    uint32_t bVectorSent;
    uint32_t cjSpooled;
    uint8_t* pbSpoolBuffer;
    char* pbWorkBuffer;
    uint8_t* pbCompressBuffer;
    uint32_t cjCompressBuffer;  // bytes pbCompressBuffer holds
    int32_t* piDitherPropBuffer;
    int32_t* piScanDir;
    int32_t* plLeftPixelStart;
    int32_t* plRightPixelStart;
    PathRecord* pKLVPath;
    int32_t* BandingSpeedUp;  // [physical band][pen 0..8]
    EngraverDevMode DevMode;
    CrtRandom noise;          // the dither noise, seeded at every page start
    const DriverHost* pHost;  // the platform the job runs on
    RenderStages* pStages;    // band and page work of the later stages, or none
    BandReadBack readBack;
    uint32_t ulEndId;
};

// W and L of the page, from the effective DPI and LPI.
int32_t PageWidthPixels(const EngraverDevMode& dm);
int32_t PageHeightLines(const EngraverDevMode& dm);

inline int32_t Generation(const PDEV& p) { return p.DevMode.Model.Generation; }

}  // namespace klv
