/*
 * Drives HandleEscape directly against a device whose output lands in a recording host, and checks
 * the returned result, the changed device mode and the spooled records. The fixture enters band 0
 * before each test, because the copy count and pass-through escapes act there and return 0 in band
 * 1. Spooled output becomes visible in the host only after the spool buffer is flushed.
 */
#include "driver/render/Escape.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/render/BandLoop.h"
#include "driver/render/SpoolBuffer.h"
#include "driver/render/tests/RenderTestSupport.h"

namespace klv::test {
namespace {

// Builds a little-endian 16-bit count followed by the data. The count is independent of the data's
// length, so a test can make it disagree.
std::vector<uint8_t> PassThroughInput(uint16_t count, std::vector<uint8_t> data) {
    // At least 4 bytes: a single data byte gives 3, padded with one zero that the count does not
    // cover.
    std::vector<uint8_t> in(std::max<size_t>(data.size() + 2, 4), 0);
    in[0] = static_cast<uint8_t>(count);
    in[1] = static_cast<uint8_t>(count >> 8);
    std::copy(data.begin(), data.end(), in.begin() + 2);
    return in;
}

class EscapeTest : public ::testing::Test {
protected:
    void SetUp() override { SetupBand(*pdev, 0); }
    std::vector<std::string> Spooled() {
        FlushSpoolBuffer(pdev.get());
        return ListRecords(host.spooled);
    }
    RecordingHost host;
    // Declared after the host because members are initialised in order and the device is made from
    // it.
    PdevPtr pdev = MakeDevice(host, nullptr, u"BRX6.60", NoChange);
};

TEST_F(EscapeTest, QueryAnswersForTheThreeEscapes) {
    struct Case {
        uint32_t asked;
        uint32_t size;
        uint32_t expected;
    };
    // The last case asks for a supported escape, 17, but its 3 input bytes are too short for the
    // 32-bit number.
    const Case cases[] = {{8, 4, 1}, {17, 4, 1}, {19, 4, 1}, {20, 4, 0}, {17, 3, 0}};
    for (const Case& c : cases) {
        const uint32_t in = c.asked;
        EXPECT_EQ(HandleEscape(*pdev, kEscapeQuerySupport, c.size, &in, 0, nullptr).result, c.expected)
            << c.asked << "/" << c.size;
    }
    const EscapeResult unknown = HandleEscape(*pdev, 4242, 4, &cases, 0, nullptr);
    EXPECT_EQ(unknown.result, 0u);
    EXPECT_TRUE(unknown.unsupported);
}

TEST_F(EscapeTest, CopyCountIsCappedAndReported) {
    // Above 32767, the largest value the signed 16-bit dmCopies holds.
    const uint32_t asked = 40000;
    uint32_t reported = 0;
    EXPECT_EQ(HandleEscape(*pdev, kEscapeSetCopyCount, 4, &asked, 4, &reported).result, 1u);
    EXPECT_EQ(pdev->DevMode.dm.dmCopies, 32767);
    EXPECT_EQ(reported, 32767u);
    EXPECT_EQ(HandleEscape(*pdev, kEscapeSetCopyCount, 3, &asked, 0, nullptr).result, 0u);
}

TEST_F(EscapeTest, PassThroughSpoolsBetweenCommentsOrSetsTheRasterDirection) {
    // The input is 2, 0, 26, 'W': this sequence is taken as a setting, so not even the comments
    // are spooled.
    auto in = PassThroughInput(2, {26, 'W'});
    EXPECT_EQ(HandleEscape(*pdev, kEscapePassThrough, static_cast<uint32_t>(in.size()), in.data(), 0, nullptr)
                  .result,
              1u);
    EXPECT_EQ(pdev->DevMode.RasterDir, 'W');
    EXPECT_TRUE(Spooled().empty());

    in = PassThroughInput(1, {26});
    EXPECT_EQ(HandleEscape(*pdev, kEscapePassThrough, static_cast<uint32_t>(in.size()), in.data(), 0, nullptr)
                  .result,
              1u);
    EXPECT_EQ(pdev->DevMode.RasterDir, 'W');
    // Flushed without Spooled(), since the raw byte is not a record; the records on either side
    // are listed separately below.
    FlushSpoolBuffer(pdev.get());
    ASSERT_GT(host.spooled.size(), 40u);
    const size_t firstRecord = host.spooled[4];  // size of "COMMENT(PASSTHROUGH START)"
    EXPECT_EQ(host.spooled[firstRecord], 26);    // the raw byte stands between the records
    EXPECT_EQ(ListRecords(std::vector<uint8_t>(host.spooled.begin(), host.spooled.begin() + firstRecord)),
              std::vector<std::string>{"COMMENT(PASSTHROUGH START)"});
    EXPECT_EQ(ListRecords(std::vector<uint8_t>(host.spooled.begin() + firstRecord + 1, host.spooled.end())),
              std::vector<std::string>{"COMMENT(PASSTHROUGH END)"});
}

// A count of 0 passes nothing: the two comments stand together, and the job
// goes on (an empty write to the spool buffer would have aborted it).
TEST_F(EscapeTest, PassThroughOfNoBytesSpoolsOnlyTheComments) {
    const auto in = PassThroughInput(0, {});
    EXPECT_EQ(HandleEscape(*pdev, kEscapePassThrough, static_cast<uint32_t>(in.size()), in.data(), 0, nullptr)
                  .result,
              1u);
    EXPECT_EQ(Spooled(),
              (std::vector<std::string>{"COMMENT(PASSTHROUGH START)", "COMMENT(PASSTHROUGH END)"}));
    EXPECT_EQ(pdev->flAbort, 0u);
}

TEST_F(EscapeTest, PassThroughCountMustFitTheInput) {
    // Claims 10 bytes where only 4 follow, so the call is refused before the opening comment is
    // spooled.
    const auto in = PassThroughInput(10, {1, 2, 3, 4});
    EXPECT_EQ(HandleEscape(*pdev, kEscapePassThrough, static_cast<uint32_t>(in.size()), in.data(), 0, nullptr)
                  .result,
              0u);
    EXPECT_TRUE(Spooled().empty());
}

TEST_F(EscapeTest, OnlyTheFirstBandActs) {
    SetupBand(*pdev, 1);
    const uint32_t asked = 3;
    // A well-formed direction sequence, so only the band can be the reason for its refusal.
    const auto in = PassThroughInput(2, {26, 'E'});
    EXPECT_EQ(HandleEscape(*pdev, kEscapeSetCopyCount, 4, &asked, 0, nullptr).result, 0u);
    EXPECT_EQ(HandleEscape(*pdev, kEscapePassThrough, 4, in.data(), 0, nullptr).result, 0u);
    EXPECT_NE(pdev->DevMode.dm.dmCopies, 3);
    EXPECT_NE(pdev->DevMode.RasterDir, 'E');
}

}  // namespace
}  // namespace klv::test
