// Job files are mapped through the Win32 file mapping: an unnamed read-only
// mapping per window and one view at the offset rounded down to the
// allocation granularity (the full 64-bit offset, split into its halves).
#include <windows.h>

#include "Control/jobs/processor/JobFileMap.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

bool MapJobWindow(const std::string& fileName, uint64_t count, uint64_t offset, JobFileWindow& window) {
    const UniqueHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) return false;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
    JobViewPlan plan;
    if (!PlanJobView(fileSize, count, offset, system.dwAllocationGranularity, plan)) return false;
    const uint64_t mappingSize = plan.rounded + plan.length;
    UniqueHandle mapping(CreateFileMappingA(file.Get(), nullptr, PAGE_READONLY,
                                            static_cast<DWORD>(mappingSize >> 32),
                                            static_cast<DWORD>(mappingSize), nullptr));
    if (!mapping) return false;
    // The view keeps the file mapped; the file handle itself may go.
    void* view = MapViewOfFile(mapping.Get(), FILE_MAP_READ, static_cast<DWORD>(plan.rounded >> 32),
                               static_cast<DWORD>(plan.rounded), static_cast<SIZE_T>(plan.length));
    if (view == nullptr) return false;
    // The window owns the mapping and the view from here on (UnmapJobWindow).
    window = {mapping.Release(), static_cast<const uint8_t*>(view), static_cast<size_t>(plan.length),
              plan.dataStart, fileSize};
    return true;
}

bool UnmapJobWindow(JobFileWindow& window) {
    if (window.view == nullptr) return false;
    // Released by hand rather than by owners: the caller learns whether both
    // calls worked.
    const bool unmapped = UnmapViewOfFile(window.view) != 0;
    const bool closed = CloseHandle(static_cast<HANDLE>(window.mapHandle)) != 0;
    window = JobFileWindow{};
    return unmapped && closed;
}

}  // namespace klv
