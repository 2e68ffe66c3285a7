/*
 * Sums up a spooled job file page by page through PJP. SummarizeJobFile takes the file's size,
 * collects the page offsets and gives each page to SummarizePage, which uses a PJP of its own, so
 * no page starts with another's settings. There the header pass fills in the settings, a walk over
 * the records counts them and follows the pen, and the resulting state is copied out.
 */
#include "harness/e2e/JobFileSummary.h"

#include "Control/jobs/processor/PJP.h"
#include "common/jobstream/JobStreamReader.h"
#include "harness/picture/ScanPicture.h"

namespace klv::e2e {
namespace {

std::string RecordName(const uint8_t* record, uint32_t length) {
    JobRecordHead head{};
    if (ReadRecordAt(record, length, 0, head) != RecordRead::Ok) return "?";
    if (head.type == JobRecordTokenHeader) return "HEADER";
    if (head.type == JobRecordPolyline) return "POLYLINE";
    TokenView token{};
    if (!ParseTokenRecord(record, length, token)) return "?";
    // Cuts the arguments off, so "NAME(3)" counts under "NAME"; a token without a bracket is kept
    // whole.
    return std::string(token.text.substr(0, token.text.find('(')));
}

bool SummarizePage(const std::string& fileName, uint64_t offset, uint64_t next, PageSummary& page,
                   std::string& error) {
    PJP pjp(fileName, nullptr, 0);
    // A `next` of 0 marks the last page, as a page after another starts past 0; the length passed
    // is then 0 too.
    if (!pjp.MapJobFile(static_cast<uint32_t>(next == 0 ? 0 : next - offset), offset) || !pjp.ParseHeader()) {
        error = "the page at offset " + std::to_string(offset) + " does not map or has no header";
        return false;
    }
    // The header pass applied the settings; walk the page again from its
    // start to see every record, as the job runner is handed them.
    const bool walked = picture::WalkPageRecords(
        pjp,
        [&](int kind, const uint8_t* record, uint32_t length) {
            ++page.recordCount;
            ++page.records[RecordName(record, length)];
            // Other records are just counted. Pen changes must be applied, or Pen() would not show
            // the last pen selected when lastPen is read below.
            if (kind == TokenPenColor) {
                TokenView token{};
                ParseTokenRecord(record, length, token);
                pjp.ApplyKeyword(pjp.FindKeyword(token.text.data(), token.text.size()), token.text.data(),
                                 token.text.size());
            }
        },
        error);
    if (!walked) return false;
    // The walk does not hand the end record to the callback, so it is counted here, after the walk
    // has succeeded.
    ++page.recordCount;
    ++page.records["END"];
    const JobSettings& s = pjp.Settings();
    page.machineId = s.machineId;
    page.spiX = s.spiX;
    page.spiY = s.spiY;
    page.stepDpi = s.stepDpi;
    page.stepLpi = s.stepLpi;
    page.penCount = pjp.PenCount();
    page.lastPen = pjp.Pen().currentPen;
    page.jobName = pjp.JobName();
    pjp.UnmapJobFile();
    return true;
}

}  // namespace

bool SummarizeJobFile(const std::string& fileName, JobSummary& summary, std::string& error) {
    PJP index(fileName, nullptr, 0);
    if (!index.MapJobFile(0, 0)) {
        error = "cannot map the job file " + fileName;
        return false;
    }
    summary.fileBytes = index.FileSize();
    index.UnmapJobFile();
    std::vector<JobPageStart> starts;
    index.PaginateMetaFile(starts);  // false for a one-page job: no further pages
    // The list holds further pages, so the first is put in by hand. Starts at 4000 and 9000 give
    // offsets 0, 4000, 9000 and lengths 4000, 5000, 0.
    std::vector<uint64_t> offsets{0};
    for (const JobPageStart& start : starts) offsets.push_back(start.offset);
    for (size_t i = 0; i < offsets.size(); ++i) {
        PageSummary page;
        const uint64_t next = i + 1 < offsets.size() ? offsets[i + 1] : 0;
        page.offset = offsets[i];
        page.length = next == 0 ? 0 : next - offsets[i];
        if (!SummarizePage(fileName, offsets[i], next, page, error)) return false;
        // Pages are appended without clearing, so callers pass a fresh summary; after a failure it
        // holds the pages before the one that failed.
        summary.pages.push_back(page);
    }
    return true;
}

}  // namespace klv::e2e
