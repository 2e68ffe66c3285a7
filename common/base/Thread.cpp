/*
 * Runs one function object on a system thread and waits for it. Start fills a Running record on
 * the heap, launches the thread on a pointer to it, and stores it in running_ only once the launch
 * has worked, so a non-null running_ means a thread still to be joined. Join waits, then frees the
 * record.
 */
#include "common/base/Thread.h"

#include <new>

#ifdef _WIN32
#include <process.h>
#include <windows.h>

#include "common/base/win/UniqueHandle.h"
#else
#include <system_error>
#include <thread>
#endif

namespace klv {

// The new thread reaches body through this record's address, which stays put when the owning
// Thread is moved.
struct Thread::Running {
    std::function<void()> body;
#ifdef _WIN32
    UniqueHandle handle;

    static unsigned __stdcall Enter(void* self) {
        static_cast<Running*>(self)->body();
        return 0;
    }
#else
    std::thread thread;
#endif
};

Thread::Thread() = default;

Thread::Thread(std::function<void()> body) { Start(std::move(body)); }

Thread::~Thread() { Join(); }

Thread::Thread(Thread&& other) noexcept : running_(std::move(other.running_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        // Our own body must end first: the assignment below frees the record it runs from.
        Join();
        running_ = std::move(other.running_);
    }
    return *this;
}

bool Thread::Start(std::function<void()> body) {
    if (running_ || !body) return false;
    std::unique_ptr<Running> running(new (std::nothrow) Running);
    if (!running) return false;
    running->body = std::move(body);
#ifdef _WIN32
    // _beginthreadex rather than CreateThread: the body may use the C runtime.
    running->handle.Reset(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Running::Enter, running.get(), 0, nullptr)));
    if (!running->handle) return false;
#else
    Running* self = running.get();
    try {
        running->thread = std::thread([self] { self->body(); });
    } catch (const std::system_error&) {
        return false;  // the library's only way of saying it could not start one
    }
#endif
    running_ = std::move(running);
    return true;
}

void Thread::Join() {
    if (!running_) return;
#ifdef _WIN32
    WaitForSingleObject(running_->handle.Get(), INFINITE);
#else
    running_->thread.join();
#endif
    running_.reset();
}

}  // namespace klv
