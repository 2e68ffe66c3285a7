// Fuzz target of the job reader: any bytes as a job file, read the way the
// job queue (header and pages), the preview and the job runner (every record
// of a page, SCAN lines decoded, polylines walked) read it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"

namespace {

constexpr uint32_t kRecordBuffer = 1 << 16;
constexpr uint32_t kMaxDecodedLine = 1 << 20;
constexpr uint32_t kSmallWindow = 202;  // a few records per window; heads fall across its ends
// Each window is opened on its own, which costs far more than reading it: a
// long input is walked in windows of this share of it (never shorter than
// kSmallWindow), a few per input, whose ends heads still fall across.
constexpr uint32_t kWindowShare = 4;
constexpr size_t kPagesRead = 4;

const std::string& FuzzFile() {
    static const std::string name = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr ? folder : "/tmp") + "/job_reader_fuzz." +
               std::to_string(getpid()) + ".job";
    }();
    return name;
}

uint32_t WindowFor(size_t fileBytes) {
    const size_t even = fileBytes / kWindowShare + 1;
    return even > kSmallWindow ? static_cast<uint32_t>(even) : kSmallWindow;
}

void ReadRecords(klv::PJP& pjp) {
    // The runner's record buffer, made once rather than zeroed for every page.
    static std::vector<uint8_t> record(kRecordBuffer);
    std::vector<uint8_t> pixels;
    uint32_t length = 0;
    for (;;) {
        const int kind = pjp.ReadNextToken(record.data(), kRecordBuffer, &length);
        if (kind != klv::TokenOther && kind != klv::TokenScan && kind != klv::TokenPenColor &&
            kind != klv::TokenVector) {
            return;
        }
        klv::TokenView token;
        if (klv::ParseTokenRecord(record.data(), length, token)) {
            const int index = pjp.FindKeyword(token.text.data(), token.text.size());
            // Every handler, not only the pen change the runner applies.
            if (index >= 0)
                pjp.ApplyKeyword(index, reinterpret_cast<const char*>(record.data()) + 12, length - 12);
            klv::ScanArguments scan;
            if (kind == klv::TokenScan && klv::ParseScanText(token.text, scan) &&
                scan.pixelCount <= kMaxDecodedLine) {
                pixels.resize(scan.pixelCount);
                klv::RunLengthDecode(pixels.data(), pixels.size(), token.payload, token.payloadLength);
            }
        }
        uint32_t count = 0;
        if (kind == klv::TokenVector && klv::PolylinePointCount(record.data(), length, count)) {
            for (uint32_t i = 0; i < count; ++i) klv::PolylinePointAt(record.data(), i);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(FuzzFile().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    klv::PJP pjp(FuzzFile(), nullptr, 0);
    std::vector<klv::JobPageStart> pages;
    const bool found = pjp.PaginateMetaFile(pages);
    // Small windows find the same pages as one window over the whole file.
    std::vector<klv::JobPageStart> windowed;
    if (klv::FindJobPages(FuzzFile(), windowed, WindowFor(size)) != found || windowed.size() != pages.size())
        std::abort();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (windowed[i].offset != pages[i].offset || pages[i].pageNumber != static_cast<int32_t>(i + 1))
            std::abort();
    }
    delete pjp.PaginateMetaFile();

    // The job queue's first look, then each page's own window.
    if (pjp.MapJobFile(8192, 0)) {
        pjp.ParseHeader();
        pjp.UnmapJobFile();
    }
    for (size_t page = 0; page <= pages.size() && page < kPagesRead; ++page) {
        const uint64_t offset = page == 0 ? 0 : pages[page - 1].offset;
        const uint64_t next = page < pages.size() ? pages[page].offset : 0;
        if (!pjp.MapJobFile(static_cast<uint32_t>(next == 0 ? 0 : next - offset), offset)) continue;
        if (pjp.ParseHeader()) ReadRecords(pjp);
        pjp.UnmapJobFile();
    }
    return 0;
}
