/*
 * Backs the default work memory with malloc and free, through one stateless object shared by all
 * callers.
 */
#include "driver/render/WorkMemory.h"

#include <cstdlib>

namespace klv {
namespace {

class HeapMemory final : public WorkMemory {
public:
    void* Allocate(size_t bytes) override { return std::malloc(bytes); }
    void Release(void* block) override { std::free(block); }
};

}  // namespace

WorkMemory& HeapWorkMemory() {
    static HeapMemory heap;
    return heap;
}

}  // namespace klv
