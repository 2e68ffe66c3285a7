// One upload at a time to each engraver: a second job to the same host waits
// for the first, as long as the limit allows and no longer.
#include <gtest/gtest.h>

#include "PortMon/mon/win/UploadHostLock.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

constexpr DWORD kThreadLimitMs = 10000;  // far more than the holder needs
constexpr DWORD kShortWaitMs = 200;

// Holds the lock of a host on a thread of its own until told to let go.
class OtherUpload {
public:
    explicit OtherUpload(const wchar_t* host) : host_(host) {
        thread_.Reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
    }
    ~OtherUpload() {
        SetEvent(letGo_.Get());
        WaitForSingleObject(thread_.Get(), kThreadLimitMs);
    }
    bool WaitUntilHeld() { return WaitForSingleObject(held_.Get(), kThreadLimitMs) == WAIT_OBJECT_0; }
    void LetGo() {
        SetEvent(letGo_.Get());
        WaitForSingleObject(thread_.Get(), kThreadLimitMs);
    }

private:
    static DWORD WINAPI Run(void* self) {
        auto* upload = static_cast<OtherUpload*>(self);
        const UploadHostLock lock(upload->host_);
        if (lock.Held()) SetEvent(upload->held_.Get());
        WaitForSingleObject(upload->letGo_.Get(), kThreadLimitMs);
        return 0;
    }

    const wchar_t* host_;
    UniqueHandle held_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle letGo_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle thread_;
};

TEST(UploadHostLock, SecondUploadToTheSameHostWaitsWithinItsLimit) {
    OtherUpload other(L"ZRV07");
    ASSERT_TRUE(other.WaitUntilHeld());
    const DWORD start = GetTickCount();
    {
        const UploadHostLock lock(L"zrv07", kShortWaitMs);  // host names ignore case
        EXPECT_FALSE(lock.Held());
    }
    EXPECT_GE(GetTickCount() - start, kShortWaitMs - 20);
    other.LetGo();
    const UploadHostLock lock(L"zrv07", kShortWaitMs);
    EXPECT_TRUE(lock.Held());
}

}  // namespace
}  // namespace klv
