#pragma once
// The engine's side of a print job: loads a graphics driver DLL, enables it
// and drives the life cycle of a job the way the graphics engine does (device,
// surface, document, pages band by band, reset, disable).
#include <windows.h>
#include <winddi.h>

#include <functional>
#include <map>
#include <vector>

namespace klv::engine {

class LoadedDriver {
public:
    LoadedDriver() = default;
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;
    ~LoadedDriver();

    // Loads the DLL and calls its DrvEnableDriver; false when either fails.
    bool Load(const wchar_t* path);
    // The entry the driver hooked for an engine function index, or none.
    PFN Hook(ULONG index) const;
    HMODULE Module() const { return module_; }
    const DRVENABLEDATA& EnableData() const { return data_; }

    template <typename F>
    F Call(ULONG index) const {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Hook(index)));
    }

private:
    HMODULE module_ = nullptr;
    DRVENABLEDATA data_{};
    std::map<ULONG, PFN> hooks_;
};

// Called once per band the engine plays: the device surface, the band's page
// origin and its size.
using BandPainter = std::function<void(SURFOBJ* surface, DHPDEV pdev, POINTL origin, SIZEL band)>;

class EngineJob {
public:
    explicit EngineJob(const LoadedDriver& driver) : driver_(driver) {}
    EngineJob(const EngineJob&) = delete;
    EngineJob& operator=(const EngineJob&) = delete;
    ~EngineJob();

    // DrvEnablePDEV, DrvCompletePDEV and DrvEnableSurface with the given settings.
    bool Enable(const DEVMODEW* settings, HANDLE printer);
    bool StartDoc(const wchar_t* name, DWORD jobId);
    // One page: DrvStartPage, then the bands until the driver gives the end
    // origin, then DrvSendPage. The number of bands played.
    int PlayPage(const BandPainter& painter);
    bool EndDoc();
    // A new device record for the job, as the engine makes between pages.
    bool Reset(const DEVMODEW* settings);
    // DrvDisableSurface and DrvDisablePDEV.
    void Disable();

    DHPDEV Pdev() const { return pdev_; }
    SURFOBJ* Surface() const { return surface_; }
    HSURF SurfaceHandle() const { return hsurf_; }
    const GDIINFO& GdiInfo() const { return gdiInfo_; }
    const DEVINFO& DevInfo() const { return devInfo_; }
    // Band sizes the driver reported with DrvQueryPerBandInfo, one per band.
    const std::vector<SIZEL>& BandSizes() const { return bandSizes_; }

private:
    bool EnableDevice(const DEVMODEW* settings, DHPDEV& pdev, HDEV& hdev);
    bool EnableSurface();

    const LoadedDriver& driver_;
    HANDLE printer_ = nullptr;
    DHPDEV pdev_ = nullptr;
    HDEV hdev_ = nullptr;
    HSURF hsurf_ = nullptr;
    SURFOBJ* surface_ = nullptr;
    GDIINFO gdiInfo_{};
    DEVINFO devInfo_{};
    std::vector<SIZEL> bandSizes_;
};

}  // namespace klv::engine
