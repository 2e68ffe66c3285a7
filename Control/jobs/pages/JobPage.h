#pragma once
// The pages of a queued job after the first: a singly linked list, one node
// per page 1..n-1, each holding where its page starts in the job's stream
// file and the values the views keep per page. Page 0 keeps its values in
// the job record itself.
#include <cstdint>

namespace klv {

struct JobRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct JobPoint {
    int32_t x;
    int32_t y;
};

class JobPage {
public:
    explicit JobPage(int32_t pageNumber);
    // Destroys the rest of the list with the node.
    ~JobPage();
    JobPage(const JobPage&) = delete;
    JobPage& operator=(const JobPage&) = delete;

    int32_t GetPageNumber() const { return pageNumber_; }
    int32_t GetEstimatedTime() const { return estimatedTime_; }
    void SetEstimatedTime(int32_t value) { estimatedTime_ = value; }
    int32_t GetTimer() const { return timer_; }
    void SetTimer(int32_t milliseconds) { timer_ = milliseconds; }
    JobRect GetZoomRect() const { return zoomRect_; }
    void SetZoomRect(const JobRect& rect) { zoomRect_ = rect; }
    JobRect GetOptimalZoomRect() const { return optimalZoomRect_; }
    void SetOptimalZoomRect(const JobRect& rect) { optimalZoomRect_ = rect; }
    // Byte offset in the stream file of the record that starts the page.
    uint64_t GetOffset() const { return offset_; }
    void SetOffset(uint64_t offset) { offset_ = offset; }
    JobPoint GetRelocation() const { return relocation_; }
    void SetRelocation(const JobPoint& relocation) { relocation_ = relocation; }

    JobPage* GetNext() const { return next_; }
    // Takes ownership of the new successor; a previous successor and the
    // rest of its list are destroyed.
    void SetNext(JobPage* next);

private:
    int32_t pageNumber_;
    int32_t estimatedTime_ = 0;
    int32_t timer_ = 0;
    JobRect zoomRect_ = {};
    JobRect optimalZoomRect_ = {};
    uint64_t offset_ = 0;
    JobPoint relocation_ = {};
    JobPage* next_ = nullptr;
};

// The node of the page number, walking from the first node; null when absent.
JobPage* FindPage(JobPage* first, int32_t pageNumber);

// Where a page lies in the stream file. Page 0: offset 0, length 0. A listed
// page: its offset, and the distance to the next page's offset (0 for the
// last page). An unlisted page leaves offset unchanged and gives 0. A length
// of 0 means "to the end of the file". Offsets and lengths keep all 64 bits.
uint64_t GetPageOffsetInList(JobPage* first, int32_t pageNumber, uint64_t& offset);

}  // namespace klv
