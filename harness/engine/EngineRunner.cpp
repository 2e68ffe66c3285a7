/*
 * Loads a printer driver and plays the engine's side of a print job against it. LoadedDriver keeps
 * the driver's functions by index, and EngineJob looks up each one it needs before calling it. A
 * job runs Enable, StartDoc, PlayPage for each page, then EndDoc, all sharing the locked surface
 * that Enable obtains. Disable undoes whatever was set up, also after a failure halfway.
 */
#include "harness/engine/EngineRunner.h"

#include "harness/engine/EngineControl.h"

namespace klv::engine {

// The driver's own shutdown runs while its code is still mapped. A job with a live device calls
// into this module as well, so it must be disabled first.
LoadedDriver::~LoadedDriver() {
    if (!module_) return;
    if (auto disable = Call<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
    FreeLibrary(module_);
}

bool LoadedDriver::Load(const wchar_t* path) {
    module_ = LoadLibraryW(path);
    if (!module_) return false;
    auto enable = reinterpret_cast<PFN_DrvEnableDriver>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "DrvEnableDriver")));
    if (!enable || !enable(DDI_DRIVER_VERSION_NT5, sizeof(data_), &data_)) return false;
    // If the driver lists an index twice, the later entry wins.
    for (ULONG i = 0; i < data_.c; ++i) hooks_[data_.pdrvfn[i].iFunc] = data_.pdrvfn[i].pfn;
    return true;
}

// Null means the driver did not offer that function, so callers test the result before use.
PFN LoadedDriver::Hook(ULONG index) const {
    auto it = hooks_.find(index);
    return it == hooks_.end() ? nullptr : it->second;
}

EngineJob::~EngineJob() { Disable(); }

// Writes to the caller's variables rather than the job's members, so that Reset can hold the old
// and new devices together. The engine handle is bound to the driver's record before
// DrvCompletePDEV passes that handle to the driver.
bool EngineJob::EnableDevice(const DEVMODEW* settings, DHPDEV& pdev, HDEV& hdev) {
    auto enable = driver_.Call<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    auto complete = driver_.Call<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
    if (!enable || !complete) return false;
    wchar_t deviceName[] = L"KLV Engraver";
    pdev = enable(const_cast<DEVMODEW*>(settings), nullptr, 0, nullptr, sizeof(gdiInfo_), &gdiInfo_,
                  sizeof(devInfo_), &devInfo_, nullptr, deviceName, printer_);
    if (!pdev) return false;
    hdev = KlvEngineCreateDevice();
    KlvEngineBindDevice(hdev, pdev);
    complete(pdev, hdev);
    return true;
}

bool EngineJob::EnableSurface() {
    auto enable = driver_.Call<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
    hsurf_ = enable ? enable(pdev_) : nullptr;
    if (!hsurf_) return false;
    // If locking fails, hsurf_ stays set, so Disable still has the driver remove the surface.
    surface_ = EngLockSurface(hsurf_);
    return surface_ != nullptr;
}

bool EngineJob::Enable(const DEVMODEW* settings, HANDLE printer) {
    printer_ = printer;
    return EnableDevice(settings, pdev_, hdev_) && EnableSurface();
}

bool EngineJob::StartDoc(const wchar_t* name, DWORD jobId) {
    auto start = driver_.Call<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    return start && start(surface_, const_cast<wchar_t*>(name), jobId);
}

// Returns the number of bands played, or -1 when a required function is missing or a start or band
// call fails. The per-band query is optional.
int EngineJob::PlayPage(const BandPainter& painter) {
    auto startPage = driver_.Call<PFN_DrvStartPage>(INDEX_DrvStartPage);
    auto startBanding = driver_.Call<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    auto nextBand = driver_.Call<PFN_DrvNextBand>(INDEX_DrvNextBand);
    auto perBand = driver_.Call<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo);
    auto sendPage = driver_.Call<PFN_DrvSendPage>(INDEX_DrvSendPage);
    if (!startPage || !startBanding || !nextBand || !sendPage || !startPage(surface_)) return -1;
    POINTL origin{};
    if (!startBanding(surface_, &origin)) return -1;
    int bands = 0;
    // A page has at most 1000 preview bands, eight raster passes and the vector band.
    constexpr int kBandLimit = 9 * 1000 + 1;
    // The driver ends the page by setting origin.y to -1. The limit of 9001 stops a driver that
    // never does.
    while (origin.y != -1 && bands < kBandLimit) {
        PERBANDINFO info{};
        if (perBand && perBand(surface_, &info) == 1) bandSizes_.push_back(info.szlBand);
        if (painter) painter(surface_, pdev_, origin, info.szlBand);
        ++bands;
        // Must follow the painter: this call lets the driver take the finished band and sets the
        // origin of the next.
        if (!nextBand(surface_, &origin)) return -1;
    }
    sendPage(surface_);
    return bands;
}

bool EngineJob::EndDoc() {
    auto end = driver_.Call<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    return end && end(surface_, 0);
}

bool EngineJob::Reset(const DEVMODEW* settings) {
    auto reset = driver_.Call<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    DHPDEV next = nullptr;
    HDEV nextDevice = nullptr;
    if (!reset || !EnableDevice(settings, next, nextDevice)) return false;
    // Both devices are alive here, so the driver can carry state from the old to the new. Disable
    // then removes the old one, which the members still name, before the new handles replace it.
    const BOOL carried = reset(pdev_, next);
    Disable();
    pdev_ = next;
    hdev_ = nextDevice;
    return carried && EnableSurface();
}

// Works from the inside out: unlock, surface, driver device, engine handle. Each handle is
// cleared, so a second call, such as the destructor's, does nothing.
void EngineJob::Disable() {
    if (surface_) EngUnlockSurface(surface_);
    surface_ = nullptr;
    if (pdev_) {
        if (hsurf_) {
            if (auto disable = driver_.Call<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) disable(pdev_);
        }
        if (auto disable = driver_.Call<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disable(pdev_);
    }
    hsurf_ = nullptr;
    pdev_ = nullptr;
    if (hdev_) KlvEngineDeleteDevice(hdev_);
    hdev_ = nullptr;
}

}  // namespace klv::engine
