/*
 * Checks that the lock excludes other threads, nests for its holder and works before main runs.
 * Second threads do the probing, because the holder can always enter again and so cannot see
 * whether the section is free.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/base/Thread.h"
#include "common/framework/CriticalSection.h"

namespace klv {
namespace {

// Made during static initialisation, before main runs.
int32_t gStaticValue = 0;
// gStaticValue has a constant initialiser, so it is ready before this lambda runs; the write then
// needs the lock to work during dynamic initialisation.
const bool gStaticUse = [] {
    ProcessWideLock().LockedWrite(gStaticValue, 7);
    return true;
}();

TEST(CriticalSection, ProcessWideLockWorksFromStaticInitialisation) {
    EXPECT_TRUE(gStaticUse);
    EXPECT_EQ(ProcessWideLock().LockedRead(gStaticValue), 7);
}

TEST(CriticalSection, IsRecursiveAndFreedAfterMatchingLeaves) {
    CriticalSection section;
    int32_t value = 1;
    section.Enter();
    section.Enter();
    EXPECT_EQ(section.LockedRead(value), 1);  // a third, nested entry
    section.Leave();
    section.Leave();

    // This thread gets in only if every entry above was matched by a leave; a leftover hold would
    // block Join for good.
    Thread other([&] { section.LockedWrite(value, 2); });
    other.Join();
    EXPECT_EQ(value, 2);
}

TEST(CriticalSection, HolderBlocksOtherThreadsUntilItLeaves) {
    CriticalSection section;
    uint32_t value = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> written{false};
    section.Enter();
    Thread writer([&] {
        started = true;
        LockedWrite(&section, value, 5u);
        written = true;
    });
    while (!started) std::this_thread::yield();
    // started is set before the write is tried, so the pause gives the writer time to reach the
    // lock and block there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written);
    EXPECT_EQ(value, 0u);
    section.Leave();
    writer.Join();
    EXPECT_EQ(section.LockedRead(value), 5u);
}

TEST(CriticalSection, TryEnterTakesAFreeOrOwnSectionButNotAnotherThreads) {
    CriticalSection section;
    {
        TryScopedLock own(section);
        EXPECT_TRUE(own.Held());
        TryScopedLock again(section);  // recursive for the holder
        EXPECT_TRUE(again.Held());
        // Starts as true, so that false proves the attempt ran and was refused.
        bool otherHeld = true;
        Thread other([&] {
            TryScopedLock attempt(section);
            otherHeld = attempt.Held();
        });
        other.Join();
        EXPECT_FALSE(otherHeld);
    }
    bool afterwards = false;
    Thread later([&] {
        TryScopedLock attempt(section);
        afterwards = attempt.Held();
    });
    later.Join();
    EXPECT_TRUE(afterwards);  // both holds were left
}

TEST(CriticalSection, LockedValuesSeeWholeWrites) {
    CriticalSection section;
    int32_t value = 0;
    Thread writer([&] {
        // Odd steps write -1 and even ones 0x7FFFFFFF; 0 is seen only before the first write. A
        // value mixed from two writes, such as 0x0000FFFF, would fail the check.
        for (int32_t i = 1; i <= 20000; ++i) section.LockedWrite(value, i % 2 ? -1 : 0x7FFFFFFF);
    });
    for (int i = 0; i < 20000; ++i) {
        const int32_t seen = section.LockedRead(value);
        ASSERT_TRUE(seen == 0 || seen == -1 || seen == 0x7FFFFFFF) << seen;
    }
    writer.Join();
}

}  // namespace
}  // namespace klv
