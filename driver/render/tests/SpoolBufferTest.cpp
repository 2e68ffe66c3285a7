/*
 * Checks how bytes gather in the device's spool buffer and when they reach the recording host. The
 * tests write through the spool functions and look at both sides: the bytes and write sizes the
 * host received, and the device's count of waiting bytes, cjSpooled, with its error flag, flAbort.
 */
#include "driver/render/SpoolBuffer.h"

#include <gtest/gtest.h>

#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

class SpoolBufferTest : public ::testing::Test {
protected:
    RecordingHost host;
    // Declared after host, which must already exist when the device is built on it.
    PdevPtr pdev = MakeDevice(host, nullptr, u"BRX6.60", NoChange);
    std::vector<uint8_t> block = std::vector<uint8_t>(kSpoolBufferLimit, 0xAB);
};

TEST_F(SpoolBufferTest, FlushesOnlyWhenTheNextWriteWouldOverflow) {
    ASSERT_EQ(SpoolBytes(*pdev, block.data(), kSpoolBufferLimit), 1);
    EXPECT_TRUE(host.writeSizes.empty());
    // The buffer is exactly at its limit, so this byte first forces the whole block out and then
    // waits alone.
    ASSERT_EQ(SpoolByte(*pdev, 0x01), 1);
    ASSERT_EQ(host.writeSizes, std::vector<uint32_t>{kSpoolBufferLimit});
    EXPECT_EQ(pdev->cjSpooled, 1u);
    ASSERT_EQ(SpoolWord(*pdev, 0x1234), 1);
    ASSERT_EQ(FlushSpoolBuffer(pdev.get()), 1);
    const std::vector<uint8_t> tail(host.spooled.end() - 3, host.spooled.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0x01, 0x12, 0x34}));  // words go high byte first
    EXPECT_EQ(pdev->flAbort, 0u);
}

TEST_F(SpoolBufferTest, BadCountsAreErrorsThatStopTheJob) {
    for (int32_t count : {0, -1, static_cast<int32_t>(kSpoolBufferSize)}) {
        // Cleared each round so that every count has to raise the flag itself.
        pdev->flAbort = 0;
        EXPECT_EQ(SpoolBytes(*pdev, block.data(), count), 0) << count;
        EXPECT_EQ(pdev->flAbort, kAbortWriteFailed) << count;
    }
}

TEST_F(SpoolBufferTest, FailedWriteKeepsTheBytesAndSetsTheFlag) {
    SpoolByte(*pdev, 7);
    host.failWrites = true;
    EXPECT_EQ(FlushSpoolBuffer(pdev.get()), 0);
    EXPECT_EQ(pdev->cjSpooled, 1u);
    EXPECT_EQ(pdev->flAbort, kAbortWriteFailed);
    EXPECT_EQ(FlushSpoolBuffer(nullptr), 0);
}

TEST_F(SpoolBufferTest, LongCommentsArePutInBufferSizedPieces) {
    const std::string text(200000, 'x');
    ASSERT_EQ(SpoolCommentToken(*pdev, text.c_str()), 1);
    ASSERT_EQ(FlushSpoolBuffer(pdev.get()), 1);
    // The 9 extra characters are COMMENT( and the closing bracket: however many writes it took,
    // the stream holds one record with 200009 characters of text.
    EXPECT_EQ(host.spooled.size(), TokenRecordSize(static_cast<uint32_t>(text.size() + 9), 0));
    EXPECT_EQ(SpoolCommentToken(*pdev, std::string(kMaxCommentLength + 1, 'x').c_str()), 0);
}

}  // namespace
}  // namespace klv::test
