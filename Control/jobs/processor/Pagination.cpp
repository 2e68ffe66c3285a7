// Finding the pages of a job file: every page begins with its own header
// record. Only record heads are read, straight from mapped windows of the
// file, so a job of millions of records costs one mapping per window rather
// than a seek and a read per record.
#include <algorithm>
#include <cstring>
#include <new>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/motion/MotionDebug.h"
#include "common/jobstream/JobStreamReader.h"

namespace klv {
namespace {

// The debugger's word when the page list cannot grow.
constexpr const char* kPageAllocationFailed = "PaginateMetaFile:  Memory alloc error #2.";

// The comment records around a pass-through and the most bytes between them.
constexpr uint32_t kPassThroughStartSize = TokenRecordSize(kPassThroughStartText.size(), 0);
constexpr uint64_t kPassThroughSpan =
    kPassThroughStartSize + kPassThroughMaxBytes + TokenRecordSize(kPassThroughEndText.size(), 0);

// Walks the record heads of a file from offset 0, one mapped window at a
// time; a head that lies past the window (or across its end) maps the next
// window from that head on.
class RecordHeadWalk {
public:
    RecordHeadWalk(const std::string& fileName, uint32_t windowBytes)
        : fileName_(fileName)
        , windowBytes_(windowBytes < sizeof(JobRecordHead) ? sizeof(JobRecordHead) : windowBytes) {}
    ~RecordHeadWalk() {
        if (window_.view != nullptr) UnmapJobWindow(window_);
    }
    RecordHeadWalk(const RecordHeadWalk&) = delete;
    RecordHeadWalk& operator=(const RecordHeadWalk&) = delete;

    // The head of the next record; false at the end of the file, when the
    // file cannot be mapped, and for a record that is shorter than its head
    // or runs past the end of the file.
    bool Next(JobRecordHead& head, uint64_t& at) {
        if (!Cover(offset_)) return false;
        std::memcpy(&head, window_.view + window_.dataStart + (offset_ - windowStart_), sizeof head);
        if (head.size < sizeof head || head.size > window_.fileSize - offset_) return false;
        at = offset_;
        offset_ += head.size;
        SkipPassThrough(head, at);
        return true;
    }

private:
    // An application's pass-through bytes are not records: the walk goes on
    // behind the comment that closes them.
    void SkipPassThrough(const JobRecordHead& head, uint64_t at) {
        if (head.type != JobRecordToken || head.size != kPassThroughStartSize) return;
        const uint64_t reach = std::min(kPassThroughSpan, window_.fileSize - at);
        if (!Cover(at, reach)) return;
        const uint8_t* record = window_.view + window_.dataStart + (at - windowStart_);
        if (!IsPassThroughStart(record, head.size)) return;
        // The memo in the record's own offsets, then back in the file's.
        PassThroughSearchMemo memo;
        if (clearFrom_ <= at && clearTo_ > at) memo = {0, static_cast<size_t>(clearTo_ - at)};
        size_t next = 0;
        if (FindPassThroughEnd(record, static_cast<size_t>(reach), head.size, next, &memo)) {
            offset_ = at + next;
        } else if (memo.to > 0) {
            clearFrom_ = at + memo.from;
            clearTo_ = at + memo.to;
        }
    }

    // Makes `need` bytes at `offset` readable (at least a head's); false
    // when the file holds fewer from there.
    bool Cover(uint64_t offset, uint64_t need = sizeof(JobRecordHead)) {
        const auto holds = [&] {
            return offset >= windowStart_ && offset <= windowEnd_ && windowEnd_ - offset >= need;
        };
        if (window_.view != nullptr && holds()) return true;
        if (window_.view != nullptr) UnmapJobWindow(window_);
        if (!MapJobWindow(fileName_, std::max<uint64_t>(windowBytes_, need), offset, window_)) return false;
        windowStart_ = offset;
        windowEnd_ = offset + (window_.viewLength - window_.dataStart);
        return holds();
    }

    const std::string& fileName_;
    const uint32_t windowBytes_;
    JobFileWindow window_;
    uint64_t windowStart_ = 0;  // file offset of the window's first job byte
    uint64_t windowEnd_ = 0;    // file offset just past its last
    uint64_t offset_ = 0;       // the next record's head
    // File offsets where no comment closing a pass-through starts, as far as
    // the searches found.
    uint64_t clearFrom_ = 0;
    uint64_t clearTo_ = 0;
};

// Calls addPage (page number, offset) for every header record after the
// first until it returns false. False when the file has no header record
// before its end record, its end or an unreadable head.
template <typename AddPage>
bool ScanPages(const std::string& fileName, uint32_t windowBytes, AddPage addPage) {
    RecordHeadWalk walk(fileName, windowBytes);
    JobRecordHead head;
    uint64_t at = 0;
    do {
        if (!walk.Next(head, at) || head.type == JobRecordEnd) return false;
    } while (head.type != JobRecordTokenHeader);
    int32_t pageNumber = 0;
    while (walk.Next(head, at) && head.type != 0) {
        if (head.type == JobRecordTokenHeader && !addPage(++pageNumber, at)) break;
    }
    return true;
}

}  // namespace

bool FindJobPages(const std::string& fileName, std::vector<JobPageStart>& pages, uint32_t windowBytes) {
    pages.clear();
    return ScanPages(fileName, windowBytes, [&](int32_t pageNumber, uint64_t offset) {
        // Memory running out ends the list with the pages found so far.
        try {
            pages.push_back({pageNumber, offset});
            return true;
        } catch (const std::bad_alloc&) {
            motion_debug_message(kPageAllocationFailed);
            return false;
        }
    });
}

bool PJP::PaginateMetaFile(std::vector<JobPageStart>& pages) const {
    return FindJobPages(fileName, pages, kPageScanWindowBytes);
}

JobPage* PJP::PaginateMetaFile() const {
    JobPage* first = nullptr;
    JobPage* last = nullptr;
    ScanPages(fileName, kPageScanWindowBytes, [&](int32_t pageNumber, uint64_t offset) {
        JobPage* page = new (std::nothrow) JobPage(pageNumber);
        if (page == nullptr) {
            motion_debug_message(kPageAllocationFailed);
            return false;
        }
        page->SetOffset(offset);
        if (last)
            last->SetNext(page);
        else
            first = page;
        last = page;
        return true;
    });
    return first;
}

}  // namespace klv
