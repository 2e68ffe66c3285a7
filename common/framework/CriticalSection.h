#pragma once
// The control panel's one mutual-exclusion primitive: a recursive lock with
// helpers that read or write one 32-bit value while holding it. On Windows it
// owns a CRITICAL_SECTION; the portable build uses a recursive mutex so that
// queue logic built on it runs and is tested on the host too.
#include <cstdint>

#ifndef _WIN32
#include <mutex>
#endif

namespace klv {

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Recursive: a thread that holds the section may enter it again; every
    // Enter must be matched by a Leave on the same thread.
    void Enter();
    void Leave();
    // Enters only when no other thread holds the section; true when entered
    // (then Leave as after Enter).
    bool TryEnter();

    // One load or store made while the section is held; nothing more (no
    // read-modify-write).
    int32_t LockedRead(const int32_t& value);
    uint32_t LockedRead(const uint32_t& value);
    void LockedWrite(int32_t& value, int32_t newValue);
    void LockedWrite(uint32_t& value, uint32_t newValue);

private:
#ifdef _WIN32
    // Storage for the CRITICAL_SECTION, kept opaque so that this header stays
    // free of windows.h; its size is checked where the section is created.
    alignas(void*) unsigned char section_[sizeof(void*) == 8 ? 40 : 24];
#else
    std::recursive_mutex mutex_;
#endif
};

// Holds a section for the lifetime of one scope: entered on construction,
// left on destruction, so that every return path leaves it.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~ScopedLock() { section_.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& section_;
};

// Holds a section for one scope when it is free at construction; a section
// that another thread holds is not waited for (Held() then says false).
class TryScopedLock {
public:
    explicit TryScopedLock(CriticalSection& section) : section_(section), held_(section.TryEnter()) {}
    ~TryScopedLock() {
        if (held_) section_.Leave();
    }
    TryScopedLock(const TryScopedLock&) = delete;
    TryScopedLock& operator=(const TryScopedLock&) = delete;
    bool Held() const { return held_; }

private:
    CriticalSection& section_;
    const bool held_;
};

// For holders that only borrow a section by pointer (the job records).
void LockedWrite(CriticalSection* section, int32_t& value, int32_t newValue);
void LockedWrite(CriticalSection* section, uint32_t& value, uint32_t newValue);

// The process-wide section that serves holders without a lock of their own
// (the job queue's placeholder record). Usable from static initialisation on;
// it is destroyed only at process exit.
CriticalSection& ProcessWideLock();

}  // namespace klv
