#pragma once
// One upload at a time to each engraver: between the probe for a free name
// and the store under it, another port sending to the same engraver would
// find the same name free and store over the first job.
#include <windows.h>

namespace klv {

// The longest a job waits for another job's upload to the same engraver: a
// large job over a slow network, with every call bounded by the session's
// timeouts. The status a job left waiting shows says "10 minutes".
constexpr DWORD kHostWaitLimitMs = 10 * 60 * 1000;

// Holds the lock of `host` (its text, compared ignoring case) for one scope.
// Held() is false when the other upload did not end within the limit (or the
// lock could not be made); the upload must not go ahead then.
class UploadHostLock {
public:
    explicit UploadHostLock(const wchar_t* host, DWORD waitLimitMs = kHostWaitLimitMs);
    ~UploadHostLock();
    UploadHostLock(const UploadHostLock&) = delete;
    UploadHostLock& operator=(const UploadHostLock&) = delete;
    bool Held() const { return held_ != nullptr; }

private:
    HANDLE held_ = nullptr;
};

}  // namespace klv
