/*
 * Writes sample jobs, reads them back through PJP and compares what was parsed with the SamplePage
 * each page was written from. A page goes through in a fixed order: its offset comes from
 * pagination, MapJobFile maps its window, ParseHeader fills the settings for ExpectSettings, and
 * ExpectBody then reads the remaining records from where the header walk stopped. The expected
 * values mirror WritePage in the sample writer, so a record added, moved or made conditional there
 * needs the same change here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Control/jobs/pages/JobPage.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "common/jobstream/JobStreamReader.h"
#include "common/jobstream/RunLength.h"
#include "common/jobstream/ScanRecord.h"

namespace {

using klv::PJP;
using klv::test::SamplePage;

void ExpectSettings(const PJP& pjp, const SamplePage& p) {
    const klv::JobSettings& s = pjp.Settings();
    EXPECT_EQ(s.exhaustFactor, p.exhaustFactor);
    // The writer keeps only the low eight bits of the machine id, so the sample value has to stay
    // within 0 to 255 for this to hold.
    EXPECT_EQ(s.machineId, p.machineId);
    EXPECT_EQ(s.maxSpeed, static_cast<int32_t>(p.maxSpeed));
    EXPECT_EQ(s.rotorCircumference, p.rotorCircumference);
    EXPECT_TRUE(s.rotorCircumferenceGiven);
    EXPECT_EQ(s.fixtureType, p.fixtureType);
    EXPECT_EQ(s.ditherType, p.ditherType);
    EXPECT_EQ(s.dualHead, p.dualHead);
    EXPECT_EQ(s.enhanceContrast, p.enhanceContrast);
    EXPECT_EQ(s.enhanceDefinition, p.enhanceDefinition);
    EXPECT_EQ(s.enhanceDensity, p.enhanceDensity);
    EXPECT_EQ(s.fieldHeight, static_cast<int32_t>(p.fieldHeight));
    EXPECT_EQ(s.fieldWidth, static_cast<int32_t>(p.fieldWidth));
    EXPECT_EQ(s.intensityBlack, p.intensityBlack);
    EXPECT_EQ(s.intensityBlue, p.intensityBlue);
    EXPECT_EQ(s.intensityRed, p.intensityRed);
    EXPECT_EQ(pjp.JobName(), p.jobName);
    EXPECT_EQ(s.marginEnable, p.marginEnable);
    EXPECT_EQ(s.materialCode, static_cast<int32_t>(p.materialCode));
    EXPECT_EQ(s.materialThickness, p.materialThickness);
    EXPECT_EQ(s.maxZMils, static_cast<int32_t>(p.maxZMils));
    EXPECT_EQ(s.minSpeed, static_cast<int32_t>(p.minSpeed));
    EXPECT_EQ(pjp.PenCount(), 8u);
    for (uint32_t n = 0; n < 8; ++n) {
        const klv::PenSettings pen = pjp.GetPen(n);
        // Compares the raw bytes of the whole struct, the unused tail of the name included, just
        // as the PENS payload carries them.
        EXPECT_EQ(std::memcmp(&pen, &p.pens[n], sizeof pen), 0) << "pen " << n;
    }
    EXPECT_EQ(s.printDir, p.printDir);
    EXPECT_EQ(s.printMode, p.printMode);
    EXPECT_EQ(s.rasterEnhanced, p.rasterEnhanced);
    EXPECT_EQ(s.twinbeam, p.twinbeam);
    EXPECT_EQ(s.texturize, p.texturize);
    EXPECT_EQ(s.rotaryFactor, static_cast<int32_t>(p.rotaryFactor));
    EXPECT_EQ(s.vectOpt, p.vectOpt);
    EXPECT_EQ(s.vectScaleX, static_cast<int32_t>(p.vectScaleX));
    EXPECT_EQ(s.vectScaleY, static_cast<int32_t>(p.vectScaleY));
    EXPECT_EQ(s.useZPos, p.useZPos);
    // FIXTUREHEIGHT is written only for a nonzero material code, so this unconditional check
    // relies on the sample having one.
    EXPECT_EQ(s.fixtureHeight, static_cast<int32_t>(p.fixtureHeight));
    // The tokens in this branch and the next are written only for their own print mode, so on
    // other pages there is nothing to compare.
    if (p.printMode == 3) {
        EXPECT_EQ(s.mirrorPage, p.mirrorPage);
        EXPECT_EQ(s.invertColor, p.invertColor);
        EXPECT_EQ(std::memcmp(&pjp.Shoulder(), &p.shoulder, sizeof p.shoulder), 0);
    }
    if (p.printMode == 2) {
        EXPECT_EQ(std::memcmp(pjp.PowerThreeDee(), p.powerThreeDee, sizeof p.powerThreeDee), 0);
    }
    EXPECT_EQ(std::memcmp(pjp.PowerTable(), p.powerTable, sizeof p.powerTable), 0);
    EXPECT_EQ(s.spiX, static_cast<int32_t>(p.spiX));
    EXPECT_EQ(s.spiY, static_cast<int32_t>(p.spiY));
    EXPECT_EQ(s.stepDpi, static_cast<int32_t>(p.stepDpi));
    EXPECT_EQ(s.stepLpi, static_cast<int32_t>(p.stepLpi));
    EXPECT_EQ(s.imageDensity, static_cast<int32_t>(p.imageDensity));
    EXPECT_EQ(s.mechTweak, p.mechTweak);
}

// Reads the records the runner gets after the header and checks the raster
// lines and the path the sample page carries.
void ExpectBody(PJP& pjp, const SamplePage& p) {
    std::vector<uint8_t> buffer(4096);
    uint32_t length = 0;
    // ParseHeader must have run already: it stops in front of the first PENCOLOR, which makes that
    // the first record here.
    ASSERT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenPenColor);
    klv::TokenView token;
    ASSERT_TRUE(klv::ParseTokenRecord(buffer.data(), length, token));
    // The header walk leaves pen changes to its caller, so the keyword is applied by hand before
    // the pen state is checked.
    EXPECT_TRUE(pjp.ApplyKeyword(pjp.FindKeyword(token.text.data(), token.text.size()), token.text.data(),
                                 token.text.size()));
    EXPECT_EQ(pjp.Pen().currentPen, static_cast<int32_t>(p.rasterPen));
    // The stored speed counts in tenths: pen 2 of variant 1 holds 100 * 3 + 1 = 301 and must come
    // out as 30.1.
    EXPECT_DOUBLE_EQ(pjp.Pen().currentMaxSpeedPrcntg, p.pens[p.rasterPen].Speed / 10.0);

    for (int line = 0; line < 3; ++line) {
        ASSERT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenScan);
        ASSERT_TRUE(klv::ParseTokenRecord(buffer.data(), length, token));
        klv::ScanArguments scan;
        ASSERT_TRUE(klv::ParseScanText(token.text, scan));
        // The three lines lie at y = 16, 32 and 48 and alternate in direction, starting with E.
        // Whether the lines are run-length coded shows in the direction letter as well, so both
        // facts are read from the same character.
        EXPECT_EQ(scan.y, 16 * (line + 1));
        EXPECT_EQ(klv::IsRunLengthCodedDirection(scan.direction), p.compress);
        EXPECT_EQ(scan.direction == 'E' || scan.direction == 'e', line % 2 == 0);
        std::vector<uint8_t> pixels(scan.pixelCount);
        ASSERT_EQ(token.payloadLength, scan.payloadLength);
        if (p.compress) {
            // Cut to the count the decoder returns, so a line that decodes short fails the
            // comparison instead of passing on leftover bytes.
            pixels.resize(
                klv::RunLengthDecode(pixels.data(), pixels.size(), token.payload, token.payloadLength));
        } else {
            pixels.assign(token.payload, token.payload + token.payloadLength);
        }
        EXPECT_EQ(pixels, klv::test::SampleLine());
    }
    // The switch to pen 0 that the writer puts between the raster lines and the path.
    EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenPenColor);
    ASSERT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenVector);
    uint32_t count = 0;
    ASSERT_TRUE(klv::PolylinePointCount(buffer.data(), length, count));
    EXPECT_EQ(count, 4u);
    // Point 2 is the far corner of the sample path, (16000, 16000).
    EXPECT_EQ(klv::PolylinePointAt(buffer.data(), 2).y, 16000);
    // The page and job trailer comments come back as ordinary records; the end record after them
    // is reported as the end of the data.
    EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenOther);
    EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenOther);
    EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096, &length), klv::TokenEndOfData);
}

// The page list drives the page windows: every listed page maps from its own
// header record to the next page's, the last to the end of the file.
TEST(RoundTrip, PageListGivesEachPageItsWindow) {
    const std::vector<SamplePage> pages = {klv::test::MakeSamplePage(0), klv::test::MakeSamplePage(1),
                                           klv::test::MakeSamplePage(2)};
    const std::string name = klv::test::WriteTestFile("pagelist.job", klv::test::WriteSampleJob(pages));
    PJP index(name, nullptr, 0);
    // This overload returns a list the caller owns, or null when the file has no second page, as
    // the single-page job below shows.
    std::unique_ptr<klv::JobPage> list(index.PaginateMetaFile());
    ASSERT_NE(list, nullptr);
    // Starts at 1 because the first page is not in the list.
    for (int page = 1; page < static_cast<int>(pages.size()); ++page) {
        SCOPED_TRACE(page);
        uint64_t offset = 0;
        // The length is the return value and the offset comes back through the last argument.
        const uint64_t length = klv::GetPageOffsetInList(list.get(), page, offset);
        ASSERT_NE(offset, 0u);
        PJP pjp(name, nullptr, 0);
        ASSERT_TRUE(pjp.MapJobFile(static_cast<uint32_t>(length), offset));
        ASSERT_TRUE(pjp.ParseHeader());
        ExpectSettings(pjp, pages[page]);
    }
    // Three pages are numbered 0 to 2, so 3 must not be found.
    EXPECT_EQ(klv::FindPage(list.get(), 3), nullptr);

    const std::string single = klv::test::WriteTestFile("onepage.job", klv::test::WriteSampleJob({pages[0]}));
    EXPECT_EQ(PJP(single, nullptr, 0).PaginateMetaFile(), nullptr);
}

TEST(RoundTrip, EveryPageParsesBackToTheSettingsItWasWrittenWith) {
    const std::vector<SamplePage> pages = {klv::test::MakeSamplePage(0), klv::test::MakeSamplePage(1),
                                           klv::test::MakeSamplePage(2)};
    const std::string name = klv::test::WriteTestFile("roundtrip.job", klv::test::WriteSampleJob(pages));
    PJP index(name, nullptr, 0);
    std::vector<klv::JobPageStart> starts;
    ASSERT_TRUE(index.PaginateMetaFile(starts));
    // Three pages give two entries, since the first page at offset 0 is implied.
    ASSERT_EQ(starts.size(), 2u);
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page);
        // Entry page - 1 belongs to this page, and entry page to the one after it. Page 1
        // therefore runs from starts[0] to starts[1].
        const uint64_t offset = page == 0 ? 0 : starts[page - 1].offset;
        // The last page has no successor; 0 stands for that and becomes a window length of 0,
        // which maps to the end of the file.
        const uint64_t next = page + 1 < pages.size() ? starts[page].offset : 0;
        PJP pjp(name, nullptr, 0);
        ASSERT_TRUE(pjp.MapJobFile(static_cast<uint32_t>(next == 0 ? 0 : next - offset), offset));
        ASSERT_TRUE(pjp.ParseHeader());
        ExpectSettings(pjp, pages[page]);
        // Has to follow ParseHeader on the same object, since it continues from the cursor the
        // header walk left.
        ExpectBody(pjp, pages[page]);
        EXPECT_TRUE(pjp.UnmapJobFile());
    }
}

}  // namespace
