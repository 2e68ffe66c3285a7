#include "PortMon/mon/win/UploadHostLock.h"

namespace klv {
namespace {

// Hosts share a lock by a hash of their text: two engravers that fall on the
// same lock only wait for each other, and with at most four ports that is
// rare. A fixed table needs no allocation while a job is sent.
constexpr unsigned kHostLocks = 16;
constexpr unsigned kFnvOffset = 2166136261u;  // 32-bit FNV-1a
constexpr unsigned kFnvPrime = 16777619u;

// Made with the module, closed with it; uploads end before it is unloaded.
class HostLockTable {
public:
    HostLockTable() {
        for (HANDLE& lock : locks_) lock = CreateMutexW(nullptr, FALSE, nullptr);
    }
    ~HostLockTable() {
        for (HANDLE lock : locks_)
            if (lock != nullptr) CloseHandle(lock);
    }
    HostLockTable(const HostLockTable&) = delete;
    HostLockTable& operator=(const HostLockTable&) = delete;

    HANDLE For(const wchar_t* host) const {
        unsigned hash = kFnvOffset;
        for (const wchar_t* c = host; *c != L'\0'; ++c) {
            const wchar_t folded = (*c >= L'A' && *c <= L'Z') ? static_cast<wchar_t>(*c - L'A' + L'a') : *c;
            hash = (hash ^ static_cast<unsigned>(folded)) * kFnvPrime;
        }
        return locks_[hash % kHostLocks];
    }

private:
    HANDLE locks_[kHostLocks] = {};
};

const HostLockTable g_hostLocks;

}  // namespace

UploadHostLock::UploadHostLock(const wchar_t* host, DWORD waitLimitMs) {
    HANDLE lock = g_hostLocks.For(host);
    if (lock == nullptr) return;
    // An abandoned lock was let go of by a thread that ended mid-upload:
    // it is ours now all the same.
    const DWORD waited = WaitForSingleObject(lock, waitLimitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) held_ = lock;
}

UploadHostLock::~UploadHostLock() {
    if (held_ != nullptr) ReleaseMutex(held_);
}

}  // namespace klv
