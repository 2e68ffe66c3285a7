// The graphics engine's services as a user-mode printer driver sees them,
// played by the harness: surfaces backed by DIB sections, device association,
// banding marks, locking, palettes, the abort check, and the spooler's
// WritePrinter and GetJobW for the job being printed.
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/engine/EngineControl.h"
#include "harness/engine/EngineSurfaces.h"

namespace {

// A surface handle is the address of this record, and so.hsurf holds that same address, so a
// SURFOBJ given back by the driver leads to its record. dib stays null unless the harness
// allocated the pixels itself.
struct HarnessSurface {
    SURFOBJ so;
    HBITMAP dib;
    int locks;
    bool banding;
    FLONG hooks;
};

// dhpdev is null until KlvEngineBindDevice fills it, because the engine's device handle is made
// before the driver has a device of its own.
struct HarnessDevice {
    DHPDEV dhpdev;
};

struct HarnessPalette {
    ULONG mode;
};

// One state shared by the services the driver calls and the control functions the harness calls.
// The three sets register live objects, so a handle can be checked by its address before anything
// behind it is read.
struct EngineState {
    std::vector<uint8_t> spooled;
    int writes = 0;
    bool failWrites = false;
    KlvEngineWriteSink sink = nullptr;
    void* sinkContext = nullptr;
    // Zero-based index of the first abort check that answers TRUE; a negative value means no
    // abort.
    int abortAtCheck = -1;
    int checks = 0;
    std::wstring document = L"UNTITLED";
    std::set<HarnessSurface*> surfaces;
    std::set<HarnessDevice*> devices;
    std::set<HarnessPalette*> palettes;
    int misuse = 0;
};

EngineState& State() {
    static EngineState state;
    return state;
}

// The address is looked up before it is dereferenced, so a stale or foreign handle costs a null
// result and one misuse count instead of a bad read.
HarnessSurface* FindSurface(HSURF handle) {
    auto* surface = reinterpret_cast<HarnessSurface*>(handle);
    if (State().surfaces.count(surface)) return surface;
    ++State().misuse;
    return nullptr;
}

// The record starts zeroed, with no pixels, locks, hooks or device, and is registered here.
// Whoever removes it must both erase it from the set and delete it.
HarnessSurface* NewSurface(SIZEL size, ULONG format, ULONG type) {
    auto* surface = new HarnessSurface{};
    surface->so.hsurf = reinterpret_cast<HSURF>(surface);
    surface->so.sizlBitmap = size;
    surface->so.iBitmapFormat = format;
    surface->so.iType = static_cast<USHORT>(type);
    State().surfaces.insert(surface);
    return surface;
}

constexpr int kBytesPerPixel24 = 3;
constexpr LONG kBitsPerByte = 8;
constexpr LONG kLineAlignment = 4;  // bytes: a bitmap's lines start on a 32-bit boundary

// The formats the harness draws on: 24-bit colour, and 1-bit masks (1 =
// white, where a ROP4's foreground operation acts).
LONG BitsPerPixel(ULONG format) { return format == BMF_24BPP ? 24 : format == BMF_1BPP ? 1 : 0; }

}  // namespace

extern "C" {

// --- surfaces ---------------------------------------------------------------

__declspec(dllexport) HBITMAP APIENTRY
    EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    const LONG bitsPerPixel = BitsPerPixel(iFormat);
    if (bitsPerPixel == 0 || sizl.cx <= 0 || sizl.cy <= 0) return nullptr;
    // Rounds bits up to whole bytes, then bytes up to a multiple of four. Five pixels at 24 bits
    // are 120 bits, 15 bytes, stride 16; nine mask pixels are 2 bytes, stride 4.
    const LONG lineBytes = (sizl.cx * bitsPerPixel + kBitsPerByte - 1) / kBitsPerByte;
    const LONG stride = (lineBytes + kLineAlignment - 1) & ~(kLineAlignment - 1);
    // Zero lets the harness choose the stride; any other width has to match the computed one
    // exactly, since the DIB section's lines are laid out that way.
    if (lWidth != 0 && lWidth != stride) return nullptr;
    HarnessSurface* surface = NewSurface(sizl, iFormat, STYPE_BITMAP);
    // Bits supplied by the caller stay the caller's: no DIB section is made for them, and deleting
    // the surface does not free them.
    void* bits = pvBits;
    if (!bits) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colors[2];  // a mask's black and white
        } info{};
        info.header.biSize = sizeof(info.header);
        info.header.biWidth = sizl.cx;
        // A negative height makes the DIB section top-down, which matches the line order set up
        // for pvScan0 below.
        info.header.biHeight = (fl & BMF_TOPDOWN) ? -sizl.cy : sizl.cy;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
        info.header.biCompression = BI_RGB;
        // Entry 0 is already black from the zeroed structure, so just the white of a set mask bit
        // needs filling in.
        info.colors[1] = {0xFF, 0xFF, 0xFF, 0};
        surface->dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                        nullptr, 0);
        if (!surface->dib) {
            // NewSurface has already registered the record, so a failed allocation must take it
            // out again or it would be counted as live.
            State().surfaces.erase(surface);
            delete surface;
            return nullptr;
        }
    }
    surface->so.cjBits = static_cast<ULONG>(stride * sizl.cy);
    surface->so.pvBits = bits;
    if (fl & BMF_TOPDOWN) {
        surface->so.pvScan0 = bits;
        surface->so.lDelta = stride;
    } else {
        // In a bottom-up bitmap the top line is last in memory, so pvScan0 points there and lDelta
        // steps backwards. With three lines of stride 16 the top line is at offset 32 and the
        // bottom one at 0.
        surface->so.pvScan0 = static_cast<BYTE*>(bits) + static_cast<size_t>(stride) * (sizl.cy - 1);
        surface->so.lDelta = -stride;
    }
    surface->so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
    return reinterpret_cast<HBITMAP>(surface);
}

// No pixel memory is attached: pvBits and pvScan0 stay null, and dhsurf carries the driver's own
// surface value.
__declspec(dllexport) HBITMAP APIENTRY EngCreateDeviceBitmap(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    HarnessSurface* surface = NewSurface(sizl, iFormatCompat, STYPE_DEVBITMAP);
    surface->so.dhsurf = dhsurf;
    return reinterpret_cast<HBITMAP>(surface);
}

__declspec(dllexport) WINBOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    HarnessSurface* surface = FindSurface(hsurf);
    auto* device = reinterpret_cast<HarnessDevice*>(hdev);
    if (!surface || !State().devices.count(device)) return FALSE;
    // The driver's device value is copied at this moment, so the device must be bound before; a
    // later KlvEngineBindDevice does not reach surfaces already associated.
    surface->so.hdev = hdev;
    surface->so.dhpdev = device->dhpdev;
    surface->hooks = flHooks;
    return TRUE;
}

__declspec(dllexport) WINBOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
    HarnessSurface* surface = FindSurface(hsurf);
    if (!surface) return FALSE;
    surface->banding = true;
    return TRUE;
}

__declspec(dllexport) SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
    HarnessSurface* surface = FindSurface(hsurf);
    if (!surface) return nullptr;
    // Locks nest as a count, and repeated locks give the same SURFOBJ.
    ++surface->locks;
    return &surface->so;
}

__declspec(dllexport) VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
    if (!pso) return;
    HarnessSurface* surface = FindSurface(pso->hsurf);
    if (!surface) return;
    // An unlock without a matching lock counts as misuse and leaves the count at zero instead of
    // driving it negative.
    if (surface->locks == 0) {
        ++State().misuse;
        return;
    }
    --surface->locks;
}

__declspec(dllexport) WINBOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
    HarnessSurface* surface = FindSurface(hsurf);
    if (!surface) return FALSE;
    // A surface still locked is deleted all the same, with the mistake recorded, so SURFOBJ
    // pointers obtained earlier are dead after this call.
    if (surface->locks != 0) ++State().misuse;
    if (surface->dib) DeleteObject(surface->dib);
    State().surfaces.erase(surface);
    delete surface;
    return TRUE;
}

__declspec(dllexport) WINBOOL APIENTRY EngCheckAbort(SURFOBJ* pso) {
    EngineState& s = State();
    if (!pso) return FALSE;
    // The check is numbered before the counter moves on. With abortAtCheck at 2, checks 0 and 1
    // answer FALSE, and check 2 and later ones TRUE.
    const int check = s.checks++;
    return s.abortAtCheck >= 0 && check >= s.abortAtCheck;
}

// --- palettes ---------------------------------------------------------------

__declspec(dllexport) HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG, ULONG*, FLONG, FLONG, FLONG) {
    // The mode is kept and the colours are ignored; the record serves to track the palette's
    // lifetime.
    auto* palette = new HarnessPalette{iMode};
    State().palettes.insert(palette);
    return reinterpret_cast<HPALETTE>(palette);
}

__declspec(dllexport) WINBOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
    auto* palette = reinterpret_cast<HarnessPalette*>(hpal);
    // Erasing by address doubles as the validity test, so a second delete of the same handle is
    // counted as misuse and frees nothing.
    if (!State().palettes.erase(palette)) {
        ++State().misuse;
        return FALSE;
    }
    delete palette;
    return TRUE;
}

// --- spooler ------------------------------------------------------------------

__declspec(dllexport) WINBOOL WINAPI WritePrinter(HANDLE, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    // The written count is cleared first so that both failure paths report zero bytes. The sink
    // sees the data before it is stored, and its refusal leaves spooled and writes unchanged.
    EngineState& s = State();
    if (pcWritten) *pcWritten = 0;
    if (s.failWrites) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    if (s.sink && !s.sink(s.sinkContext, pBuf, cbBuf)) return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(pBuf);
    s.spooled.insert(s.spooled.end(), bytes, bytes + cbBuf);
    ++s.writes;
    if (pcWritten) *pcWritten = cbBuf;
    return TRUE;
}

__declspec(dllexport) WINBOOL WINAPI
    GetJobW(HANDLE, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::wstring& name = State().document;
    // The name travels in the same buffer as the structure: "UNTITLED" needs nine characters with
    // its terminator, 18 bytes beyond JOB_INFO_1W.
    const DWORD needed = static_cast<DWORD>(sizeof(JOB_INFO_1W) + (name.size() + 1) * sizeof(wchar_t));
    // Reported before the size test, so a first call with no buffer learns how much to allocate.
    if (pcbNeeded) *pcbNeeded = needed;
    if (!pJob || cbBuf < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(pJob, 0, needed);
    auto* job = reinterpret_cast<JOB_INFO_1W*>(pJob);
    auto* text = reinterpret_cast<wchar_t*>(pJob + sizeof(JOB_INFO_1W));
    std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    job->JobId = JobId;
    // Points into the caller's buffer, so the name lives exactly as long as that buffer.
    job->pDocument = text;
    return TRUE;
}

}  // extern "C"

// Null for an unknown handle, a device bitmap or a bitmap on the caller's bits. A miss here is not
// counted as misuse.
HBITMAP HarnessSurfaceDib(HSURF handle) {
    auto* surface = reinterpret_cast<HarnessSurface*>(handle);
    return State().surfaces.count(surface) ? surface->dib : nullptr;
}

// --- control ------------------------------------------------------------------

KLV_ENGINE_API void KlvEngineReset() {
    // Surfaces, devices and palettes are left registered, so objects that outlive a reset still
    // show in the live counts.
    EngineState& s = State();
    s.spooled.clear();
    s.writes = 0;
    s.failWrites = false;
    s.abortAtCheck = -1;
    s.checks = 0;
    s.document = L"UNTITLED";
    s.misuse = 0;
    s.sink = nullptr;
    s.sinkContext = nullptr;
}

// The pointer holds until the next write or reset, either of which may move or clear the storage.
KLV_ENGINE_API const uint8_t* KlvEngineSpooledBytes() { return State().spooled.data(); }
KLV_ENGINE_API size_t KlvEngineSpooledSize() { return State().spooled.size(); }
KLV_ENGINE_API int KlvEngineWriteCount() { return State().writes; }
KLV_ENGINE_API void KlvEngineSetWriteSink(KlvEngineWriteSink sink, void* context) {
    State().sink = sink;
    State().sinkContext = context;
}
KLV_ENGINE_API void KlvEngineFailWrites(BOOL fail) { State().failWrites = fail != FALSE; }
KLV_ENGINE_API void KlvEngineAbortAtCheck(int check) {
    State().abortAtCheck = check;
    // Numbering restarts here, so the index counts checks made after this call.
    State().checks = 0;
}
// A null name gives an empty document name, not the "UNTITLED" that a reset restores.
KLV_ENGINE_API void KlvEngineSetDocument(const wchar_t* name) { State().document = name ? name : L""; }

KLV_ENGINE_API HDEV KlvEngineCreateDevice() {
    auto* device = new HarnessDevice{};
    State().devices.insert(device);
    return reinterpret_cast<HDEV>(device);
}

KLV_ENGINE_API void KlvEngineBindDevice(HDEV hdev, DHPDEV dhpdev) {
    auto* device = reinterpret_cast<HarnessDevice*>(hdev);
    if (State().devices.count(device)) device->dhpdev = dhpdev;
}

KLV_ENGINE_API void KlvEngineDeleteDevice(HDEV hdev) {
    auto* device = reinterpret_cast<HarnessDevice*>(hdev);
    // Surfaces associated with the device are not touched and keep its old handle, so delete them
    // first.
    if (State().devices.erase(device)) delete device;
}

KLV_ENGINE_API int KlvEngineLiveSurfaces() { return static_cast<int>(State().surfaces.size()); }
KLV_ENGINE_API int KlvEngineLivePalettes() { return static_cast<int>(State().palettes.size()); }

KLV_ENGINE_API BOOL KlvEngineIsBandingSurface(HSURF surface) {
    auto* s = reinterpret_cast<HarnessSurface*>(surface);
    return State().surfaces.count(s) && s->banding;
}

KLV_ENGINE_API FLONG KlvEngineSurfaceHooks(HSURF surface) {
    auto* s = reinterpret_cast<HarnessSurface*>(surface);
    return State().surfaces.count(s) ? s->hooks : 0;
}

KLV_ENGINE_API int KlvEngineMisuseCount() { return State().misuse; }
