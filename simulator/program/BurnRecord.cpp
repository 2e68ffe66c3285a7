/*
 * Turns a burn record into a flat byte image and back. Both directions go through the same fixed
 * layout, a 32-byte header and then 16 bytes a burn, built byte by byte so that struct padding and
 * host byte order play no part. The file is written and read in a single call, and the reader
 * accepts it only when its size agrees exactly with the burn count in its header.
 */
#include "simulator/program/BurnRecord.h"

#include <windows.h>

#include <cstring>

#include "common/base/win/UniqueHandle.h"

namespace klv::sim {
namespace {

constexpr char kMagic[8] = {'K', 'L', 'V', 'B', 'U', 'R', 'N', '1'};
constexpr size_t kHeaderBytes = sizeof kMagic + 3 * sizeof(uint64_t);
constexpr size_t kBurnBytes = 4 * sizeof(uint32_t);
// A record larger than this is not one of ours, bytes.
constexpr uint64_t kMaxRecordBytes = uint64_t(1) << 31;

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
    // Each byte is widened to unsigned before its shift, since a high byte shifted by 24 as an int
    // could run into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }

}  // namespace

bool WriteBurnRecord(const std::wstring& path, const BurnRecord& record) {
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    bytes.reserve(kHeaderBytes + record.burns.size() * kBurnBytes);
    Put64(bytes, record.movePackets);
    Put64(bytes, record.dwellUnits);
    Put64(bytes, record.burns.size());
    for (const Burn& b : record.burns) {
        Put32(bytes, static_cast<uint32_t>(b.x));
        Put32(bytes, static_cast<uint32_t>(b.y));
        Put32(bytes, b.pulse);
        Put32(bytes, b.dwell);
    }
    // CREATE_ALWAYS replaces an earlier record at this path, and the zero share mode keeps others
    // from opening it meanwhile.
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

bool ReadBurnRecord(const std::wstring& path, BurnRecord& record) {
    record = BurnRecord{};
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // The size is checked before anything is allocated, so the subtractions of kHeaderBytes below
    // cannot wrap.
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart < static_cast<LONGLONG>(kHeaderBytes) ||
        static_cast<uint64_t>(size.QuadPart) > kMaxRecordBytes)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
        got != bytes.size() || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    const uint8_t* p = bytes.data() + sizeof kMagic;
    record.movePackets = Get64(p);
    record.dwellUnits = Get64(p + 8);
    const uint64_t count = Get64(p + 16);
    // Dividing the size avoids multiplying a count from the file, which could overflow. Two burns
    // need 32 + 2 * 16 = 64 bytes; 70 bytes give the same quotient but fail on the remainder. A
    // false return here leaves the totals already filled in, so go by the result and not by the
    // record.
    if (count != (bytes.size() - kHeaderBytes) / kBurnBytes ||
        (bytes.size() - kHeaderBytes) % kBurnBytes != 0)
        return false;
    record.burns.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < record.burns.size(); ++i) {
        const uint8_t* b = bytes.data() + kHeaderBytes + i * kBurnBytes;
        record.burns[i] = {static_cast<int32_t>(Get32(b)), static_cast<int32_t>(Get32(b + 4)), Get32(b + 8),
                           Get32(b + 12)};
    }
    return true;
}

}  // namespace klv::sim
