/*
 * Exercises starting, joining, refusing and moving threads. The bodies capture locals by
 * reference, so those are declared before the Thread objects and outlive them.
 */
#include "common/base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace klv {
namespace {

TEST(Thread, RunsTheBodyOnAnotherThreadAndJoins) {
    std::atomic<int> runs{0};
    Thread thread([&] { ++runs; });
    EXPECT_TRUE(thread.Started());
    thread.Join();
    EXPECT_FALSE(thread.Started());
    EXPECT_EQ(runs, 1);
    thread.Join();  // a second join has nothing to wait for
}

TEST(Thread, DestructionWaitsForTheBody) {
    std::atomic<bool> finished{false};
    {
        Thread thread([&] {
            // Long enough that a destructor which did not wait would almost surely leave finished
            // false below.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
    }
    EXPECT_TRUE(finished);
}

TEST(Thread, StartRefusesAnEmptyBodyAndASecondBody) {
    Thread thread;
    EXPECT_FALSE(thread.Start({}));
    std::atomic<int> runs{0};
    EXPECT_TRUE(thread.Start([&] { ++runs; }));
    // Refused even if the first body has already returned, since the thread counts as started
    // until Join.
    EXPECT_FALSE(thread.Start([&] { runs += 10; }));
    thread.Join();
    EXPECT_EQ(runs, 1);
}

TEST(Thread, MovedThreadsKeepRunningAndJoinInTheirNewOwner) {
    std::atomic<int> runs{0};
    std::vector<Thread> threads;
    // Growing the vector moves threads whose bodies may be running.
    for (int i = 0; i < 4; ++i) threads.emplace_back([&] { ++runs; });
    Thread last = std::move(threads.back());
    // The popped element was moved from, so its destructor has nothing to wait for.
    threads.pop_back();
    EXPECT_TRUE(last.Started());
    for (Thread& t : threads) t.Join();
    last.Join();
    EXPECT_EQ(runs, 4);
}

}  // namespace
}  // namespace klv
