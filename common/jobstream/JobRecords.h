#pragma once
// Record layouts of the job stream that the graphics driver writes and the
// control panel reads back. Every record is framed like the matching enhanced
// metafile record (type, size, body), little-endian; the layouts are a stored
// format shared by both sides, so every size and offset is pinned.
#include <bit>
#include <cstdint>

#include "common/base/StorageLayout.h"

namespace klv {

// Records are written and read as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the job stream is little-endian");

enum JobRecordType : uint32_t {
    JobRecordTokenHeader = 1,  // page start
    JobRecordPolyline = 4,     // one vector path group
    JobRecordEnd = 14,         // page end
    JobRecordToken = 70,       // keyword text, NUL, optional payload
};

constexpr uint32_t kTokenHeaderSignature = 0x464D4520;  // the bytes " EMF"
constexpr uint32_t kTokenHeaderVersion = 0x00010000;

// Fixed payload lengths of the keywords that carry one.
constexpr uint32_t kPensPayloadSize = 864;          // 8 pen records of 108 bytes
constexpr uint32_t kPowerTablePayloadSize = 1024;   // 256 x int32
constexpr uint32_t kPowerThreeDeePayloadSize = 64;  // 16 x int32
constexpr uint32_t kShoulderPayloadSize = 1096;     // one shoulder block

#pragma pack(push, 4)

// The two words every record starts with.
struct JobRecordHead {
    uint32_t type;
    uint32_t size;  // whole record, head included
};

struct TokenHeaderRecord {
    uint32_t type;        // JobRecordTokenHeader
    uint32_t size;        // 108
    uint32_t zero8[8];    // bounds and frame rectangles
    uint32_t signature;   // kTokenHeaderSignature
    uint32_t version;     // kTokenHeaderVersion
    uint32_t zero48[15];  // counts, description, palette and device sizes
};

struct TokenRecordHead {
    uint32_t type;        // JobRecordToken
    uint32_t size;        // 12 + text + NUL + payload, rounded up to 4
    uint32_t dataLength;  // text + NUL + payload
};

struct PolylineRecordHead {
    uint32_t type;      // JobRecordPolyline
    uint32_t size;      // 28 + 8 x count
    int32_t bounds[4];  // always zero
    uint32_t count;
};

// Positions in 1/16 mil.
struct PolylinePoint {
    int32_t x;
    int32_t y;
};

struct EndRecord {
    uint32_t type;            // JobRecordEnd
    uint32_t size;            // 20
    uint32_t paletteEntries;  // 0
    uint32_t paletteOffset;   // 0
    uint32_t lastRecordSize;  // 20
};

#pragma pack(pop)

KLV_ASSERT_SIZE(JobRecordHead, 8);
KLV_ASSERT_OFFSET(JobRecordHead, size, 4);

KLV_ASSERT_SIZE(TokenHeaderRecord, 108);
KLV_ASSERT_OFFSET(TokenHeaderRecord, size, 4);
KLV_ASSERT_OFFSET(TokenHeaderRecord, zero8, 8);
KLV_ASSERT_OFFSET(TokenHeaderRecord, signature, 40);
KLV_ASSERT_OFFSET(TokenHeaderRecord, version, 44);
KLV_ASSERT_OFFSET(TokenHeaderRecord, zero48, 48);

KLV_ASSERT_SIZE(TokenRecordHead, 12);
KLV_ASSERT_OFFSET(TokenRecordHead, size, 4);
KLV_ASSERT_OFFSET(TokenRecordHead, dataLength, 8);

KLV_ASSERT_SIZE(PolylineRecordHead, 28);
KLV_ASSERT_OFFSET(PolylineRecordHead, size, 4);
KLV_ASSERT_OFFSET(PolylineRecordHead, bounds, 8);
KLV_ASSERT_OFFSET(PolylineRecordHead, count, 24);

KLV_ASSERT_SIZE(PolylinePoint, 8);
KLV_ASSERT_OFFSET(PolylinePoint, y, 4);

KLV_ASSERT_SIZE(EndRecord, 20);
KLV_ASSERT_OFFSET(EndRecord, size, 4);
KLV_ASSERT_OFFSET(EndRecord, paletteEntries, 8);
KLV_ASSERT_OFFSET(EndRecord, paletteOffset, 12);
KLV_ASSERT_OFFSET(EndRecord, lastRecordSize, 16);

// Record size of a token with `textLength` characters of keyword text (NUL
// not counted) and `payloadLength` payload bytes.
constexpr uint32_t TokenRecordSize(uint32_t textLength, uint32_t payloadLength) {
    return (sizeof(TokenRecordHead) + textLength + 1 + payloadLength + 3) & ~3u;
}

constexpr uint32_t PolylineRecordSize(uint32_t count) {
    return sizeof(PolylineRecordHead) + count * sizeof(PolylinePoint);
}

TokenHeaderRecord MakeTokenHeaderRecord();
TokenRecordHead MakeTokenRecordHead(uint32_t textLength, uint32_t payloadLength);
PolylineRecordHead MakePolylineRecordHead(uint32_t count);
EndRecord MakeEndRecord();

}  // namespace klv
