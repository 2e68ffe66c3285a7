// The native counterpart of the Windows file mapping, for the portable build.
// Job files pass 2 GiB: a 32-bit build must open, size and map them with
// 64-bit file offsets (without, open and fstat refuse such a file and the
// offset handed to mmap wraps).
#define _FILE_OFFSET_BITS 64
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Control/jobs/processor/JobFileMap.h"

namespace klv {
namespace {

// Views up to this size are read into memory of their own rather than
// mapped: taking a mapping down flushes the address translations, which on
// a virtual machine costs far more than copying a few pages (a reader that
// maps several small windows per job spent most of its time there), and a
// read past the view's end then meets the address checker of the sanitized
// builds instead of the rest of a mapped page.
constexpr uint64_t kReadViewLimit = uint64_t{1} << 20;

// Reads the view into memory; null when memory runs out or the file no
// longer holds the bytes (the caller maps instead, or fails).
uint8_t* ReadView(int fd, const JobViewPlan& plan) {
    auto* view = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(plan.length)));
    if (view == nullptr) return nullptr;
    size_t done = 0;
    while (done < plan.length) {
        const ssize_t got = pread(fd, view + done, static_cast<size_t>(plan.length) - done,
                                  static_cast<off_t>(plan.rounded + done));
        if (got <= 0) {
            std::free(view);
            return nullptr;
        }
        done += static_cast<size_t>(got);
    }
    return view;
}

}  // namespace

static_assert(sizeof(off_t) == sizeof(uint64_t), "job files are mapped with 64-bit file offsets");

bool MapJobWindow(const std::string& fileName, uint64_t count, uint64_t offset, JobFileWindow& window) {
    const int fd = open(fileName.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return false;
    }
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    JobViewPlan plan;
    if (!PlanJobView(fileSize, count, offset, static_cast<uint64_t>(sysconf(_SC_PAGESIZE)), plan)) {
        close(fd);
        return false;
    }
    if (plan.length <= kReadViewLimit) {
        uint8_t* view = ReadView(fd, plan);
        if (view != nullptr) {
            close(fd);
            // The handle marks a view read into memory: it is freed, not unmapped.
            window = {view, view, static_cast<size_t>(plan.length), plan.dataStart, fileSize};
            return true;
        }
    }
    // Readers walk the whole window: mapping its pages in one go costs far
    // less than a fault per page.
    void* view = mmap(nullptr, plan.length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd,
                      static_cast<off_t>(plan.rounded));
    close(fd);
    if (view == MAP_FAILED) return false;
    window = {nullptr, static_cast<const uint8_t*>(view), static_cast<size_t>(plan.length), plan.dataStart,
              fileSize};
    return true;
}

bool UnmapJobWindow(JobFileWindow& window) {
    if (window.view == nullptr) return false;
    bool ok = true;
    if (window.mapHandle != nullptr)
        std::free(window.mapHandle);
    else
        ok = munmap(const_cast<uint8_t*>(window.view), window.viewLength) == 0;
    window = JobFileWindow{};
    return ok;
}

}  // namespace klv
