#pragma once
// Replaces the program's allocator with one that can be told to fail: the
// test program that links FailingAllocator.cpp runs every allocation through
// it. Used to show that operations fail in order, never by an escaping
// std::bad_alloc, wherever their memory runs out.
namespace klv::test {

// The allocation `skip` allocations from now fails (throwing new throws
// std::bad_alloc, nothrow new returns null); every other one succeeds. A
// negative value fails none.
void FailAllocationAfter(long skip);
// The armed allocation has been refused since the last FailAllocationAfter.
bool AllocationWasRefused();

// Runs `attempt` with a refusal at the first, the second, ... allocation of
// the attempt until one runs without reaching its refusal; returns how many
// refusals were tried. `attempt` checks its own outcome.
template <typename Attempt>
long RefuseEachAllocation(Attempt attempt) {
    for (long skip = 0;; ++skip) {
        FailAllocationAfter(skip);
        attempt();
        const bool refused = AllocationWasRefused();
        FailAllocationAfter(-1);
        if (!refused) return skip;
    }
}

}  // namespace klv::test
