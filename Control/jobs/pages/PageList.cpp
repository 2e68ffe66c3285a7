#include "Control/jobs/pages/PageList.h"

#include <new>
#include <string>

#include "Control/jobs/pages/InfoFileValues.h"
#include "Control/jobs/pages/PageOffsetText.h"
#include "common/base/Utf16.h"

namespace klv {

// "PageOffset" values: "0x" and up to 16 hexadecimal digits, read as at most 31 characters.
constexpr size_t kPageOffsetChars = 32;

static std::u16string PageKey(const char* key, int32_t page) { return PageKey(WidenAscii(key), page); }

static bool HoldsPage(ProfileSection& section, int32_t page) {
    return !section.ReadText(PageKey("PageOffset", page), kPageOffsetChars).empty();
}

static void ReadNumbers(ProfileSection& section, const std::u16string& key, int32_t* values, int count) {
    ParseIntegers(section.ReadText(key, 260), values, count);
}

static std::u16string RectText(const JobRect& rect) {
    const int32_t values[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return FormatIntegers(values, 4);
}

static JobRect ReadRect(ProfileSection& section, const std::u16string& key) {
    int32_t values[4];
    ReadNumbers(section, key, values, 4);
    return {values[0], values[1], values[2], values[3]};
}

void SavePageList(const JobPage* first, ProfileSection& section) {
    int32_t nodes = 0;
    for (const JobPage* page = first; page != nullptr; page = page->GetNext(), ++nodes) {
        const int32_t n = page->GetPageNumber();
        section.WriteText(PageKey("EstimatdTime", n), WidenAscii(std::to_string(page->GetEstimatedTime())));
        section.WriteText(PageKey("Timer", n), WidenAscii(std::to_string(page->GetTimer())));
        section.WriteText(PageKey("rcZoom", n), RectText(page->GetZoomRect()));
        section.WriteText(PageKey("rcZoomOptimal", n), RectText(page->GetOptimalZoomRect()));
        section.WriteText(PageKey("PageOffset", n), FormatPageOffset(page->GetOffset()));
        const JobPoint relocation = page->GetRelocation();
        const int32_t pair[2] = {relocation.x, relocation.y};
        section.WriteText(PageKey("Relocation", n), FormatIntegers(pair, 2));
    }
    section.WriteText(u"PageCount", WidenAscii(std::to_string(nodes + 1)));
    section.WriteText(u"CurrentPage", u"0");
}

int32_t LoadPageList(JobPage* first, ProfileSection& section, int32_t& pageCount) {
    if (pageCount == 0) pageCount = section.ReadInt(u"PageCount", 0);
    const int32_t currentPage = section.ReadInt(u"CurrentPage", 0);
    if (first == nullptr) return currentPage;

    JobPage* page = first;
    int32_t nodes = 0;
    for (int32_t i = 1; i < pageCount; ++i) {
        ++nodes;
        page->SetEstimatedTime(section.ReadInt(PageKey("EstimatdTime", i), 0));
        page->SetTimer(section.ReadInt(PageKey("Timer", i), 0));
        page->SetZoomRect(ReadRect(section, PageKey("rcZoom", i)));
        page->SetOptimalZoomRect(ReadRect(section, PageKey("rcZoomOptimal", i)));
        page->SetOffset(ParsePageOffset(section.ReadText(PageKey("PageOffset", i), kPageOffsetChars)));
        int32_t pair[2];
        ReadNumbers(section, PageKey("Relocation", i), pair, 2);
        page->SetRelocation({pair[0], pair[1]});
        // The count is only as good as the file: a page it holds has its
        // offset, so the list ends at the first page without one.
        if (i + 1 >= pageCount || !HoldsPage(section, i + 1)) break;
        JobPage* next = new (std::nothrow) JobPage(i + 1);
        if (next == nullptr) break;
        page->SetNext(next);
        page = next;
    }
    // Nodes the first one carried from before do not belong to this file.
    page->SetNext(nullptr);
    // A job of n pages has n - 1 nodes, whatever the count said.
    if (nodes > 0) pageCount = nodes + 1;
    return currentPage;
}

}  // namespace klv
