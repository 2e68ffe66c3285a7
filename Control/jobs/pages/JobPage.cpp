#include "Control/jobs/pages/JobPage.h"

namespace klv {

JobPage::JobPage(int32_t pageNumber) : pageNumber_(pageNumber) {}

JobPage::~JobPage() {
    // One node at a time, so that a long list cannot exhaust the stack.
    JobPage* rest = next_;
    while (rest != nullptr) {
        JobPage* following = rest->next_;
        rest->next_ = nullptr;
        delete rest;
        rest = following;
    }
}

void JobPage::SetNext(JobPage* next) {
    if (next_ == next) return;
    delete next_;
    next_ = next;
}

JobPage* FindPage(JobPage* first, int32_t pageNumber) {
    for (JobPage* page = first; page != nullptr; page = page->GetNext())
        if (page->GetPageNumber() == pageNumber) return page;
    return nullptr;
}

uint64_t GetPageOffsetInList(JobPage* first, int32_t pageNumber, uint64_t& offset) {
    if (pageNumber == 0) {
        offset = 0;
        return 0;
    }
    const JobPage* page = FindPage(first, pageNumber);
    if (page == nullptr) return 0;
    offset = page->GetOffset();
    const JobPage* next = page->GetNext();
    // A following page that does not start later (a damaged info file) maps
    // the rest of the file rather than a wrapped length.
    if (next == nullptr || next->GetOffset() <= offset) return 0;
    return next->GetOffset() - offset;
}

}  // namespace klv
