// Job files are mapped through the Win32 file mapping: an unnamed read-only
// mapping per window and one view at the offset rounded down to the
// allocation granularity (the full 64-bit offset, split into its halves).
#include <windows.h>

#include "Control/jobs/processor/JobFileMap.h"

namespace klv {

bool MapJobWindow(const std::string& fileName, uint32_t count, uint64_t offset, JobFileWindow& window) {
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return false;
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
    JobViewPlan plan;
    if (!PlanJobView(fileSize, count, offset, system.dwAllocationGranularity, plan)) {
        CloseHandle(file);
        return false;
    }
    const uint64_t mappingSize = plan.rounded + plan.length;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, static_cast<DWORD>(mappingSize >> 32),
                                        static_cast<DWORD>(mappingSize), nullptr);
    if (mapping == nullptr) {
        CloseHandle(file);
        return false;
    }
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(plan.rounded >> 32),
                               static_cast<DWORD>(plan.rounded), static_cast<SIZE_T>(plan.length));
    CloseHandle(file);
    if (view == nullptr) {
        CloseHandle(mapping);
        return false;
    }
    window = {mapping, static_cast<const uint8_t*>(view), static_cast<size_t>(plan.length), plan.dataStart,
              fileSize};
    return true;
}

bool UnmapJobWindow(JobFileWindow& window) {
    if (window.view == nullptr) return false;
    const bool unmapped = UnmapViewOfFile(window.view) != 0;
    const bool closed = CloseHandle(static_cast<HANDLE>(window.mapHandle)) != 0;
    window = JobFileWindow{};
    return unmapped && closed;
}

}  // namespace klv
