// Finding the pages of a job file: every page begins with its own header
// record. Only record heads are read; the rest of each record is skipped.
#include <fstream>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/processor/PJP.h"

namespace klv {
namespace {

class RecordHeadReader {
public:
    explicit RecordHeadReader(const std::string& fileName) : file_(fileName, std::ios::binary) {
        if (file_) {
            file_.seekg(0, std::ios::end);
            size_ = static_cast<uint64_t>(static_cast<std::streamoff>(file_.tellg()));
            file_.seekg(0, std::ios::beg);
        }
    }

    bool IsOpen() const { return static_cast<bool>(file_); }

    // The head of the record at the current offset; false at the end of the
    // file, on a failed read, or for a record that is shorter than its head
    // or runs past the end of the file.
    bool Next(JobRecordHead& head, uint64_t& at) {
        if (offset_ >= size_ || size_ - offset_ < sizeof head) return false;
        file_.seekg(static_cast<std::streamoff>(offset_));
        if (!file_.read(reinterpret_cast<char*>(&head), sizeof head)) return false;
        if (head.size < sizeof head || head.size > size_ - offset_) return false;
        at = offset_;
        offset_ += head.size;
        return true;
    }

private:
    std::ifstream file_;
    uint64_t size_ = 0;
    uint64_t offset_ = 0;
};

}  // namespace

bool PJP::PaginateMetaFile(std::vector<JobPageStart>& pages) const {
    pages.clear();
    RecordHeadReader reader(fileName);
    if (!reader.IsOpen()) return false;
    JobRecordHead head;
    uint64_t at = 0;
    do {
        if (!reader.Next(head, at) || head.type == JobRecordEnd) return false;
    } while (head.type != JobRecordTokenHeader);
    int32_t pageNumber = 0;
    while (reader.Next(head, at) && head.type != 0) {
        if (head.type == JobRecordTokenHeader) pages.push_back({++pageNumber, at});
    }
    return true;
}

JobPage* PJP::PaginateMetaFile() const {
    std::vector<JobPageStart> starts;
    if (!PaginateMetaFile(starts)) return nullptr;
    JobPage* first = nullptr;
    JobPage* last = nullptr;
    for (const JobPageStart& start : starts) {
        JobPage* page = new JobPage(start.pageNumber);
        page->SetOffset(start.offset);
        if (last)
            last->SetNext(page);
        else
            first = page;
        last = page;
    }
    return first;
}

}  // namespace klv
