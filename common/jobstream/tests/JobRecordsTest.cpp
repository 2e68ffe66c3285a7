/*
 * Checks job stream records byte by byte. Header, end, token and polyline records are written into
 * a byte vector and compared with expected words; token and polyline records are then read back
 * with the reader's functions. Hand-made windows and records drive the reader into its refusals,
 * and a sink that fails on a chosen call shows how the token writer carries on after an error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/JobStreamWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies instead of casting the pointer, because the bytes of the vector need not be aligned for a
// uint32_t. The caller makes sure that offset + 4 lies within the vector.
uint32_t WordAt(const Bytes& bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The words are laid down in the machine's own byte order, the same order in which WordAt reads
// them.
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes bytes(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words) {
        std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

TEST(JobRecords, HeaderAndEndRecordsAreByteExact) {
    Bytes bytes;
    klv::ByteVectorSink sink(bytes);
    ASSERT_TRUE(klv::WriteTokenHeader(sink));
    ASSERT_EQ(bytes.size(), 108u);
    // Starting from zeros makes the comparison cover the rest of the header too: bytes 8 to 39 and
    // 48 to 107 have to be zero.
    Bytes expected(108, 0);
    const Bytes head = Words({1, 108});
    std::copy(head.begin(), head.end(), expected.begin());
    const Bytes sig = Words({0x464D4520, 0x00010000});
    std::copy(sig.begin(), sig.end(), expected.begin() + 40);
    EXPECT_EQ(bytes, expected);
    // 0x464D4520 lies in memory as 20 45 4D 46 on a little-endian machine, so this check ties the
    // record to that byte order.
    EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 44), " EMF");

    // The sink still writes into this vector; without the clear the end record would follow the
    // 108 header bytes.
    bytes.clear();
    ASSERT_TRUE(klv::WriteEndRecord(sink));
    // The record size 20 stands in the second word and again in the last one.
    EXPECT_EQ(bytes, Words({14, 20, 0, 0, 20}));
}

// The data length counts text, NUL and payload; the record size adds 12 bytes of head and rounds
// up to a multiple of 4. For "JOBNAMEW()" with 10 payload bytes that is 10 + 1 + 10 = 21, and 33
// becomes 36.
TEST(JobRecords, TokenRecordIsPaddedToFourBytes) {
    struct Case {
        std::string text;
        size_t payloadLength;
        uint32_t size;
        uint32_t dataLength;
    };
    const Case cases[] = {
        {"DPI(500)", 0, 24, 9},      // eight characters: three bytes of padding
        {"PENS(8)", 864, 884, 872},  // text, NUL and payload already a multiple of 4
        {"JOBNAMEW()", 10, 36, 21},  // payload right behind the NUL, unaligned
        {"SCAN(0,0,E,1,1)", 1, 32, 17}, {"", 0, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes payload(c.payloadLength);
        // Neighbouring payload bytes differ, so a payload shifted by one byte is noticed.
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i + 1);
        Bytes bytes;
        klv::ByteVectorSink sink(bytes);
        ASSERT_TRUE(klv::WriteTokenRecord(sink, c.text, payload.data(), payload.size()));
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(WordAt(bytes, 0), 70u);
        EXPECT_EQ(WordAt(bytes, 4), c.size);
        EXPECT_EQ(WordAt(bytes, 8), c.dataLength);
        EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 12 + c.text.size()), c.text);
        EXPECT_EQ(bytes[12 + c.text.size()], 0);
        // The payload starts at 13 plus the text length: 12 bytes of head and one for the NUL.
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), bytes.begin() + 13 + c.text.size()));
        for (size_t i = 12 + c.dataLength; i < c.size; ++i) EXPECT_EQ(bytes[i], 0) << i;

        klv::TokenView token;
        // The reader must leave out the padding: for "JOBNAMEW()" it reports 10 payload bytes, not
        // the 13 that reach to the end of the record.
        ASSERT_TRUE(klv::ParseTokenRecord(bytes.data(), bytes.size(), token));
        EXPECT_EQ(token.text, c.text);
        EXPECT_EQ(token.payloadLength, c.payloadLength);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), token.payload));
    }
}

TEST(JobRecords, PolylineRecordRoundTrips) {
    // The last point holds both ends of the 32-bit range. The smallest value is written as a
    // difference because 2147483648 does not fit an int before the minus sign is applied.
    const klv::PolylinePoint points[] = {{0, 0}, {-16, 32000}, {2147483647, -2147483647 - 1}};
    Bytes bytes;
    klv::ByteVectorSink sink(bytes);
    ASSERT_TRUE(klv::WritePolylineRecord(sink, points, 3));
    ASSERT_EQ(bytes.size(), 28u + 24u);
    // The 28 bytes before the points are seven words, the last being the count; three points of 8
    // bytes bring the size to 52.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 28), Words({4, 52, 0, 0, 0, 0, 3}));

    uint32_t count = 0;
    ASSERT_TRUE(klv::PolylinePointCount(bytes.data(), bytes.size(), count));
    ASSERT_EQ(count, 3u);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(klv::PolylinePointAt(bytes.data(), i).x, points[i].x);
        EXPECT_EQ(klv::PolylinePointAt(bytes.data(), i).y, points[i].y);
    }
    // A count the record cannot hold is refused.
    EXPECT_FALSE(klv::PolylinePointCount(bytes.data(), bytes.size() - 1, count));
}

// A record head takes 8 bytes and its size includes them, so sizes 0 and 4 are malformed; a loop
// stepping by a size of 0 would never move on. An offset right at the end is a normal End, while 4
// leftover bytes are Malformed.
TEST(JobRecords, RecordHeadsAreBoundedByTheWindow) {
    struct Case {
        const char* name;
        Bytes window;
        size_t offset;
        klv::RecordRead expected;
    };
    const Case cases[] = {
        {"empty window", {}, 0, klv::RecordRead::End},
        {"offset at the end", Words({14, 8}), 8, klv::RecordRead::End},
        {"head cut short", Words({14}), 0, klv::RecordRead::Malformed},
        {"size 0", Words({70, 0, 0, 0}), 0, klv::RecordRead::Malformed},
        {"size 4", Words({70, 4, 0, 0}), 0, klv::RecordRead::Malformed},
        {"crosses the end", Words({70, 20, 0, 0}), 0, klv::RecordRead::Malformed},
        {"huge size", Words({70, 0xFFFFFFFF, 0, 0}), 0, klv::RecordRead::Malformed},
        {"fits exactly", Words({70, 16, 0, 0}), 0, klv::RecordRead::Ok},
        {"smallest record", Words({0, 8}), 0, klv::RecordRead::Ok},
    };
    for (const Case& c : cases) {
        klv::JobRecordHead head{};
        EXPECT_EQ(klv::ReadRecordAt(c.window.data(), c.window.size(), c.offset, head), c.expected) << c.name;
    }
}

TEST(JobRecords, TokenRecordsWithoutRoomForTheirTextAreRefused) {
    struct Case {
        const char* name;
        Bytes record;
    };
    // A 16-byte record has 4 bytes left behind its 12-byte head. The second case claims 5, and the
    // third fills all 4 with letters, so its text has no end.
    const Case cases[] = {
        {"not a token record", Words({4, 16, 1, 0})},
        {"data longer than the record", Words({70, 16, 5, 0x41414141})},
        {"no NUL inside the data", Words({70, 16, 4, 0x41414141})},
        {"shorter than a token head", Words({70, 8})},
    };
    for (const Case& c : cases) {
        klv::TokenView token;
        EXPECT_FALSE(klv::ParseTokenRecord(c.record.data(), c.record.size(), token)) << c.name;
    }
}

// A sink that fails one chosen call and counts what it was offered.
class FailingSink final : public klv::JobStreamSink {
public:
    explicit FailingSink(int failAt) : failAt_(failAt) {}
    bool Put(const void*, size_t n) override {
        offered += n;
        // The count is compared before it goes up, so failAt 0 fails the first call. Failed calls
        // are counted as well.
        return calls++ != failAt_;
    }
    size_t offered = 0;
    int calls = 0;

private:
    int failAt_;
};

TEST(JobRecords, AFailedPartFailsTheRecordButTheRestIsStillOffered) {
    const uint8_t payload[3] = {1, 2, 3};
    // The record is 12 + 3 + 1 + 3 = 19 bytes plus one of padding, offered in five calls.
    // Whichever call fails, the sink must still see all 20 bytes and the writer must return false.
    for (int failAt = 0; failAt < 5; ++failAt) {
        FailingSink sink(failAt);
        EXPECT_FALSE(klv::WriteTokenRecord(sink, "ABC", payload, 3)) << failAt;
        EXPECT_EQ(sink.offered, 20u);
        EXPECT_EQ(sink.calls, 5);
    }
}

}  // namespace
