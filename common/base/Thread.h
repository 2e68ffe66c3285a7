#pragma once
// A thread that runs one function object. The Windows builds use the C
// runtime's own thread start (their runtime has no std::thread: it is built
// without the POSIX threading layer, whose newer imports would keep the
// deliverables off older Windows); the portable build uses std::thread.
#include <functional>
#include <memory>

namespace klv {

class Thread {
public:
    Thread();
    // Starts `body` at once; Started() tells whether that worked.
    explicit Thread(std::function<void()> body);
    // Waits for a running body, so a thread never outlives its owner.
    ~Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when a body still runs here or the system cannot start a thread.
    bool Start(std::function<void()> body);
    bool Started() const { return running_ != nullptr; }
    // Waits until the body has returned; nothing when none was started.
    void Join();

private:
    struct Running;  // the body and the system's thread, kept apart from this header
    std::unique_ptr<Running> running_;
};

}  // namespace klv
