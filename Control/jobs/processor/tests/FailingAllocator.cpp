/*
 * Replaces the global new and delete operators with malloc and free, and refuses one chosen
 * allocation on request. FailAllocationAfter arms a countdown that all forms of new pass through
 * by way of Refuse. The allocation that finds it at zero is refused, which also disarms it. Both
 * variables are atomic because allocations may come from several threads.
 */
#include "Control/jobs/processor/tests/FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace klv::test {
namespace {

std::atomic<long> gCountdown{-1};
std::atomic<bool> gRefused{false};

bool Refuse() {
    long left = gCountdown.load();
    while (left >= 0) {
        // With a skip of 2 the count goes 2, 1, 0, -1 and the third call is refused. A lost
        // exchange reloads left and tries again.
        if (gCountdown.compare_exchange_weak(left, left - 1)) {
            if (left != 0) return false;
            gRefused = true;
            return true;
        }
    }
    return false;
}

}  // namespace

void FailAllocationAfter(long skip) {
    // Cleared before arming, so that a new refusal is not wiped out.
    gRefused = false;
    gCountdown = skip;
}

bool AllocationWasRefused() { return gRefused.load(); }

}  // namespace klv::test

void* operator new(std::size_t size) {
    if (klv::test::Refuse()) throw std::bad_alloc();
    // malloc(0) may return null, which would pass for exhausted memory.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (klv::test::Refuse()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

// The operators above take their blocks from malloc, so free is their pair;
// the compiler sees only "delete" meeting "free".
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
