#include "PageList.h"

#include <cstdio>
#include <new>
#include <string>

#include "PageOffsetText.h"
#include "base/Utf16.h"

namespace klv {

static std::u16string PageKey(const char* key, int32_t page) {
    return WidenAscii(key) + WidenAscii(std::to_string(static_cast<uint32_t>(page)));
}

static std::u16string Numbers(const int32_t* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(values[i]);
    }
    return WidenAscii(text);
}

// Reads up to count blank-separated integers; missing values are 0.
static void ReadNumbers(ProfileSection& section, const std::u16string& key, int32_t* values, int count) {
    std::string text;
    for (char16_t c : section.ReadText(key, 260)) text += c < 0x80 ? static_cast<char>(c) : '?';
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) values[i] = 0;
    for (int i = 0; i < count; ++i) {
        int consumed = 0;
        if (std::sscanf(p, "%d%n", &values[i], &consumed) != 1) {
            values[i] = 0;
            break;
        }
        p += consumed;
    }
}

void SavePageList(const JobPage* first, ProfileSection& section) {
    int32_t nodes = 0;
    for (const JobPage* page = first; page != nullptr; page = page->GetNext(), ++nodes) {
        const int32_t n = page->GetPageNumber();
        section.WriteText(PageKey("EstimatdTime", n), WidenAscii(std::to_string(page->GetEstimatedTime())));
        section.WriteText(PageKey("Timer", n), WidenAscii(std::to_string(page->GetTimer())));
        const JobRect zoom = page->GetZoomRect();
        section.WriteText(PageKey("rcZoom", n), Numbers(&zoom.left, 4));
        const JobRect optimal = page->GetOptimalZoomRect();
        section.WriteText(PageKey("rcZoomOptimal", n), Numbers(&optimal.left, 4));
        section.WriteText(PageKey("PageOffset", n), FormatPageOffset(page->GetOffset()));
        const JobPoint relocation = page->GetRelocation();
        section.WriteText(PageKey("Relocation", n), Numbers(&relocation.x, 2));
    }
    section.WriteText(u"PageCount", WidenAscii(std::to_string(nodes + 1)));
    section.WriteText(u"CurrentPage", u"0");
}

int32_t LoadPageList(JobPage* first, ProfileSection& section, int32_t& pageCount) {
    if (pageCount == 0) pageCount = section.ReadInt(u"PageCount", 0);
    const int32_t currentPage = section.ReadInt(u"CurrentPage", 0);
    if (first == nullptr) return currentPage;

    JobPage* page = first;
    for (int32_t i = 1; i < pageCount; ++i) {
        page->SetEstimatedTime(section.ReadInt(PageKey("EstimatdTime", i), 0));
        page->SetTimer(section.ReadInt(PageKey("Timer", i), 0));
        JobRect rect;
        ReadNumbers(section, PageKey("rcZoom", i), &rect.left, 4);
        page->SetZoomRect(rect);
        ReadNumbers(section, PageKey("rcZoomOptimal", i), &rect.left, 4);
        page->SetOptimalZoomRect(rect);
        page->SetOffset(ParsePageOffset(section.ReadText(PageKey("PageOffset", i), 32)));
        JobPoint relocation;
        ReadNumbers(section, PageKey("Relocation", i), &relocation.x, 2);
        page->SetRelocation(relocation);
        if (i + 1 >= pageCount) break;
        JobPage* next = new (std::nothrow) JobPage(i + 1);
        if (next == nullptr) break;
        page->SetNext(next);
        page = next;
    }
    return currentPage;
}

}  // namespace klv
