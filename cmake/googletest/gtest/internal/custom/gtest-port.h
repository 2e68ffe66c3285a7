#pragma once
// GoogleTest's port settings for the Windows builds, found before its own
// (empty) file of the same name. Their C++ runtime has no std::mutex or
// std::condition_variable (the win32 thread model), so the one GoogleTest
// class built on them, Notification, is made of an atomic flag instead. Only
// GoogleTest's own thread helper uses it; windows.h stays out of every test.
#ifdef _WIN32
#include <atomic>
#include <thread>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets a controller thread hold newly made threads until it says go.
class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) std::this_thread::yield();
    }

private:
    std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing
#endif
