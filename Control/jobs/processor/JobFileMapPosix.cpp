// The native counterpart of the Windows file mapping, for the portable build.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "JobFileMap.h"

namespace klv {

bool MapJobWindow(const std::string& fileName, uint32_t count, uint64_t offset,
                  JobFileWindow& window) {
    const int fd = open(fileName.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    const uint64_t granularity = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t length = JobViewLength(fileSize, count, offset, granularity);
    if (length == 0) {
        close(fd);
        return false;
    }
    // mmap accepts only page-aligned file offsets. With 4096-byte pages, offset 5000 maps from
    // 4096 and dataStart becomes 904.
    const uint64_t rounded = offset - offset % granularity;
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(rounded));
    // The mapping outlives the descriptor, so it can be closed at once, whether or not mmap
    // succeeded, and the window needs no handle.
    close(fd);
    if (view == MAP_FAILED) return false;
    // The window is filled in only after everything succeeded; on failure the caller's copy is
    // unchanged.
    window.mapHandle = nullptr;
    window.view = static_cast<const uint8_t*>(view);
    window.viewLength = static_cast<size_t>(length);
    window.dataStart = static_cast<uint32_t>(offset - rounded);
    window.fileSize = fileSize;
    return true;
}

bool UnmapJobWindow(JobFileWindow& window) {
    if (window.view == nullptr) return false;
    const bool ok = munmap(const_cast<uint8_t*>(window.view), window.viewLength) == 0;
    // Cleared even when munmap fails, so a second call returns false instead of unmapping the same
    // address again.
    window = JobFileWindow{};
    return ok;
}

}  // namespace klv
