// The link tests' heap for machine sessions: a session gets pages of its
// own, and once deleted they stay reserved but inaccessible, so a hand-shake
// that reads a session a pumped disconnect deleted crashes the test instead
// of reading old bytes (the process heap would keep them readable). Every
// other allocation goes to the C heap as before.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "Control/session/win/MachineSession.h"

namespace {

// Sessions alive at once, with room for the tests that keep one.
constexpr size_t kGuardedSlots = 64;

volatile LONG guardBusy = 0;  // a spin lock: no lock object needs setting up before main
void* guarded[kGuardedSlots] = {};

void LockGuards() {
    while (InterlockedCompareExchange(&guardBusy, 1, 0) != 0) Sleep(0);
}
void UnlockGuards() { InterlockedExchange(&guardBusy, 0); }

void* AllocateGuarded(size_t bytes) {
    void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) return nullptr;
    LockGuards();
    bool kept = false;
    for (void*& slot : guarded) {
        if (slot != nullptr) continue;
        slot = block;
        kept = true;
        break;
    }
    UnlockGuards();
    if (kept) return block;
    VirtualFree(block, 0, MEM_RELEASE);
    return nullptr;
}

// True when `block` was a guarded one: its pages are decommitted, their
// addresses kept, so that nothing else is ever placed there.
bool FreeGuarded(void* block) {
    LockGuards();
    bool found = false;
    for (void*& slot : guarded) {
        if (slot != block) continue;
        slot = nullptr;
        found = true;
        break;
    }
    UnlockGuards();
    if (found) VirtualFree(block, sizeof(klv::MachineSession), MEM_DECOMMIT);
    return found;
}

}  // namespace

void* operator new(size_t bytes) {
    void* block = nullptr;
    if (bytes == sizeof(klv::MachineSession)) block = AllocateGuarded(bytes);
    if (block == nullptr) block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept {
    if (block == nullptr || FreeGuarded(block)) return;
    std::free(block);
}

void operator delete(void* block, size_t) noexcept { operator delete(block); }
