#pragma once
// A device record on a recording platform: what the driver writes to the
// spooler, the messages it shows and the work it hands to the later stages.
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/jobstream/JobStreamReader.h"
#include "driver/render/DeviceRecord.h"
#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"
#include "driver/render/RenderStages.h"
#include "driver/render/StructureWriters.h"
#include "driver/render/TokenWriters.h"
#include "common/settings/DevModeSettings.h"
#include "common/settings/tests/FakeDevModeHost.h"

namespace klv::test {

class RecordingHost : public DriverHost {
public:
    mutable std::vector<uint8_t> spooled;
    mutable std::vector<uint32_t> writeSizes;
    mutable std::vector<std::u16string> messages;
    bool failWrites = false;
    int abortAtCheck = -1;  // answers "abort" from this abort check on (-1: never)
    mutable int checks = 0;
    FakeDevModeHost settings;

    bool WritePrinter(void*, const void* data, uint32_t size, uint32_t* written) const override {
        if (failWrites) return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        spooled.insert(spooled.end(), bytes, bytes + size);
        writeSizes.push_back(size);
        *written = size;
        return true;
    }
    void ShowMessageInUserSession(const char16_t* text, const char16_t* caption, uint32_t) const override {
        messages.push_back(std::u16string(caption) + u"|" + text);
    }
    bool LoadDriverString(uint32_t id, char16_t* buffer, int capacity) const override {
        const char16_t* text = id == kEmptyFileCaptionId ? u"Empty File"
                               : id == kEmptyFileTextId  ? u"The printed document contains no data."
                                                         : nullptr;
        if (!text) return false;
        CopyToField(buffer, static_cast<size_t>(capacity), text);
        return true;
    }
    bool CheckAbort(PDEV&) const override { return abortAtCheck >= 0 && checks++ >= abortAtCheck; }
    int GetPrinterDevMode(void* printer, EngraverDevMode* record, bool) const override {
        SetDefaultDevMode(settings, printer, record);
        return 0;
    }
    void DeleteBandDumps() const override {}
    const DevModeHost& Settings() const override { return settings; }

    // The materials program: the scripted outcome and result file.
    MaterialProgramRun programRun = MaterialProgramRun::NotStarted;
    MaterialResult programResult;
    mutable int programRuns = 0;
    MaterialProgramRun RunMaterialProgram(PDEV&, MaterialResult& result) const override {
        ++programRuns;
        result = programResult;
        return programRun;
    }

    // Debug files by path, with what was written to them; `debugOpens` lists
    // every open ("path kind"), `debugCloses` counts the closes.
    mutable std::map<std::u16string, std::vector<uint8_t>> debugFiles;
    mutable std::vector<std::string> debugOpens;
    mutable int debugCloses = 0;
    mutable std::list<std::u16string> openPaths;  // each open file's handle is its path's address
    mutable int previewsShown = 0;
    void* OpenDebugFile(const char16_t* path, DebugFileKind kind) const override {
        debugOpens.push_back(ToUtf8(path) + (kind == DebugFileKind::Bitmap ? " bitmap" : " log"));
        if (kind == DebugFileKind::Bitmap) debugFiles[path].clear();
        openPaths.push_back(path);
        return &openPaths.back();
    }
    bool WriteDebugFile(void* file, const void* data, uint32_t size) const override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        auto& content = debugFiles[*static_cast<std::u16string*>(file)];
        content.insert(content.end(), bytes, bytes + size);
        return true;
    }
    void CloseDebugFile(void*) const override { ++debugCloses; }
    void ShowPreviewBand(const uint8_t*, int32_t, int32_t, int32_t) const override { ++previewsShown; }
};

// A platform that counts the spooled bytes and keeps none (for long runs).
class CountingHost : public RecordingHost {
public:
    mutable uint64_t bytes = 0;
    bool WritePrinter(void*, const void*, uint32_t size, uint32_t* written) const override {
        bytes += size;
        *written = size;
        return true;
    }
};

// Records the band work, as the band loop hands it on.
class RecordingStages : public RenderStages {
public:
    std::vector<std::string> calls;
    void SeedDitherNoise(PDEV&) override {}
    void ClearPathCache(PDEV&) override { calls.push_back("clearpaths"); }
    int PreviewBandDone(PDEV& p) override { return Band("preview", p); }
    int RasterBandDone(PDEV& p) override {
        p.bRasterSent = 1;
        return Band("raster", p);
    }
    int VectorBandDone(PDEV& p) override { return Band("vector", p); }
    int CacheVectorPath(PDEV&, VectorPathSource&, int32_t pen) override {
        calls.push_back("cache pen " + std::to_string(pen));
        return 1;
    }
    int RunMaterialDatabase(PDEV&) override { return 1; }
    int SpoolLegacy(PDEV&, LegacyItem, int32_t, int32_t, const char*) override { return 0; }
    int SpoolLegacyScanLines(PDEV&, const BandBuffer&) override { return 0; }
    void DumpBandBitmap(PDEV&, const BandBuffer&) override {}
    void WriteJobLog(PDEV&, const char*) override {}
    void CloseJobLog(PDEV&) override {}

private:
    int Band(const char* kind, PDEV& p) {
        calls.push_back(std::string(kind) + " " + std::to_string(p.bs.iBandCode));
        return 1;
    }
};

struct PdevDeleter {
    void operator()(PDEV* p) const {
        FreeDynamicBuffers(*p);
        ReleasePdev(p);
    }
};
using PdevPtr = std::unique_ptr<PDEV, PdevDeleter>;

// A device for `model` with the defaults, changed by `configure` before
// validation, its buffers allocated and a band bitmap in `bits`.
template <typename Configure>
PdevPtr MakeDevice(RecordingHost& host, RenderStages* stages, const char16_t* model, Configure configure,
                   std::vector<uint8_t>* bits = nullptr) {
    host.settings.driverName = model;
    PdevPtr p(AllocatePdev(host, SomePrinter()));
    SetDefaultDevMode(host.settings, SomePrinter(), &p->DevMode);
    configure(p->DevMode);
    ValidatePDEV(p->DevMode);
    ResetJobState(*p);
    p->pStages = stages;
    AllocateAllDynamicDriverMem(*p);
    static int surface;
    p->hRastSurf = &surface;
    if (bits) {
        const int32_t stride = (PageWidthPixels(p->DevMode) * 3 + 3) & ~3;
        bits->assign(static_cast<size_t>(stride) * kMaxBandHeight, 0);
        p->band = {bits->data(), stride};
    }
    return p;
}

inline void NoChange(EngraverDevMode&) {}

// The records of a stream in readable form: keyword texts, "HEADER", "POLYLINE", "END".
inline std::vector<std::string> ListRecords(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> out;
    size_t offset = 0;
    JobRecordHead head{};
    while (ReadRecordAt(bytes.data(), bytes.size(), offset, head) == RecordRead::Ok) {
        if (head.type == JobRecordTokenHeader)
            out.push_back("HEADER");
        else if (head.type == JobRecordEnd)
            out.push_back("END");
        else if (head.type == JobRecordPolyline)
            out.push_back("POLYLINE");
        else {
            TokenView token{};
            ParseTokenRecord(bytes.data() + offset, head.size, token);
            out.emplace_back(token.text);
        }
        offset += head.size;
    }
    return out;
}

// Keyword names only ("SPIX" for "SPIX(1000)").
inline std::vector<std::string> Keywords(const std::vector<std::string>& records) {
    std::vector<std::string> out;
    for (const std::string& r : records) out.push_back(r.substr(0, r.find('(')));
    return out;
}

}  // namespace klv::test
