#pragma once
// The two device requests no pipe of the engraver carries (the configuration
// descriptor query; the device tree's re-enumeration is the system's own)
// reach the stand-in engraver through a pipe of their own beside its three,
// "\\.\pipe\<prefix>\CONTROL": one request byte in, one answer out. The USB
// stack's stand-in in the control panel's process asks here what the
// device's driver would answer.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/base/Thread.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
class EngraverSimulator;
}

namespace klv::sim {

constexpr wchar_t kDeviceRequestPipe[] = L"CONTROL";
// Request: the configuration descriptor. Answer: 1 and the descriptor's
// bytes, or 0 alone when the device does not answer the query.
constexpr uint8_t kRequestConfiguration = 'C';
constexpr uint8_t kAnswerOk = 1;
constexpr uint8_t kAnswerFailed = 0;
constexpr DWORD kDescriptorCapacity = 256;

class DeviceRequests {
public:
    DeviceRequests() = default;
    ~DeviceRequests() { Stop(); }
    DeviceRequests(const DeviceRequests&) = delete;
    DeviceRequests& operator=(const DeviceRequests&) = delete;

    // Serves the pipe of `prefix` for `engraver`; false when it cannot be made.
    bool Start(EngraverSimulator& engraver, const std::wstring& prefix);
    void Stop();

private:
    void Serve(EngraverSimulator& engraver);
    std::vector<uint8_t> Answer(EngraverSimulator& engraver, uint8_t request);

    UniqueHandle pipe_;
    UniqueHandle stop_;
    UniqueHandle io_;
    Thread thread_;
};

// The client's side: asks the device behind `prefix` for its configuration
// descriptor; false when no device answers.
bool AskConfiguration(const std::wstring& prefix, BYTE* buffer, DWORD capacity, DWORD* returned);

}  // namespace klv::sim
