#include "JobFileMap.h"

namespace klv {

uint64_t JobViewLength(uint64_t fileSize, uint32_t count, uint64_t offset, uint64_t granularity) {
    if (offset >= fileSize || granularity == 0) return 0;
    const uint64_t remainder = offset % granularity;
    const uint64_t available = fileSize - offset;
    const uint64_t job = (count == 0 || count > available) ? available : count;
    const uint64_t length = job + remainder;
    return length > kMaxJobViewLength ? 0 : length;
}

}  // namespace klv
