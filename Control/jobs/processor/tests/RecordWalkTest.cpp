/*
 * Checks how PJP and FindJobPages step through a job file record by record, using small streams
 * built by hand so that types, sizes and cut-off ends can be wrong on purpose. Stream chains
 * well-formed records from the shared writer with raw words and bytes, and FileOf puts the result
 * on disk, where a PJP maps the whole file or a window of it. ParseHeader then applies settings up
 * to the first record the runner has to handle, and ReadNextToken carries on from that cursor. The
 * settings applied and the token kinds returned show where each walk stopped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "common/jobstream/JobStreamWriter.h"

namespace {

using klv::PJP;
using klv::test::Bytes;

// Hand-built record streams.
class Stream {
public:
    Stream& Header() { return Do(klv::WriteTokenHeader(sink_)); }
    Stream& End() { return Do(klv::WriteEndRecord(sink_)); }
    Stream& Token(const std::string& text) { return Do(klv::WriteTokenRecord(sink_, text)); }
    Stream& Polyline() {
        const klv::PolylinePoint points[] = {{0, 0}, {16, 16}};
        return Do(klv::WritePolylineRecord(sink_, points, 2));
    }
    // Puts each word down as four raw bytes, so a case can forge a record head: the type comes
    // first, then the size in bytes with the head counted in. {70, 4, 0} therefore claims a size
    // smaller than its own type and size words.
    Stream& Words(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words) sink_.Put(&w, 4);
        return *this;
    }
    Stream& Raw(const std::string& bytes) {
        sink_.Put(bytes.data(), bytes.size());
        return *this;
    }
    // An application's bytes as the driver's pass-through escape writes them.
    Stream& PassThrough(const std::string& bytes) {
        return Token("COMMENT(PASSTHROUGH START)").Raw(bytes).Token("COMMENT(PASSTHROUGH END)");
    }
    Stream& Filler(size_t n) {
        bytes_.resize(bytes_.size() + n, 0);
        return *this;
    }
    size_t Size() const { return bytes_.size(); }
    const Bytes& bytes() const { return bytes_; }

private:
    Stream& Do(bool) { return *this; }
    Bytes bytes_;
    // Writes into bytes_, so bytes_ has to stay declared before it.
    klv::ByteVectorSink sink_{bytes_};
};

// A second call with the same name replaces the first file, which lets the loops below reuse one
// name once the previous case is finished with it.
std::string FileOf(const Stream& stream, const std::string& name) {
    return klv::test::WriteTestFile(name + ".job", stream.bytes());
}

TEST(RecordWalk, PagesAreFoundAtTheirHeaderRecords) {
    struct Case {
        const char* name;
        Stream stream;
        bool found;
        // Starts of the pages after the first. The first page is never listed; only the found flag
        // tells that its header was seen.
        std::vector<uint64_t> offsets;
    };
    Stream three;
    three.Header().Token("COMMENT(JOBHEADER)").End();
    // The size before a header is appended is the byte offset that header will have.
    const uint64_t second = three.Size();
    three.Header().Token("PRINTMODE(1)").End();
    const uint64_t third = three.Size();
    three.Header().End();
    Stream one;
    one.Header().Token("SCAN(0,0,E,0,0)").End();
    // An end record after a header lets the scan go on to the next page, as the three-header
    // stream shows. An end record that comes first stops it, so the two headers behind it are not
    // found.
    const Case cases[] = {
        {"three headers", three, true, {second, third}},
        {"one header", one, true, {}},
        {"no header", Stream().Token("COMMENT(x)").Token("PRINTMODE(1)"), false, {}},
        {"end before any header", Stream().End().Header().Header(), false, {}},
        {"empty file", Stream(), false, {}},
        {"size 0 after the header", Stream().Header().Words({70, 0, 0}).Header(), true, {}},
        {"size 4 before any header", Stream().Words({70, 4, 0}).Header(), false, {}},
        {"header running past the end", Stream().Header().Words({1, 108}), true, {}},
        {"type 0 ends the scan", Stream().Header().Words({0, 8}).Header(), true, {}},
    };
    for (const Case& c : cases) {
        const std::string file = FileOf(c.stream, "pages");
        PJP pjp(file, nullptr, 0);
        std::vector<klv::JobPageStart> pages;
        // Pagination reads the file by itself, so no MapJobFile call is needed before it.
        EXPECT_EQ(pjp.PaginateMetaFile(pages), c.found) << c.name;
        std::vector<uint64_t> offsets;
        for (size_t i = 0; i < pages.size(); ++i) {
            // The unlisted first page counts as page 0, so entry 0 is page 1 and the three-header
            // stream yields 1 and 2.
            EXPECT_EQ(pages[i].pageNumber, static_cast<int32_t>(i + 1)) << c.name;
            offsets.push_back(pages[i].offset);
        }
        EXPECT_EQ(offsets, c.offsets) << c.name;
        // Windows smaller than the records: heads across a window's end, and
        // records that end beyond the next window, give the same pages.
        for (uint32_t window : {1u, 8u, 12u, 100u}) {
            std::vector<klv::JobPageStart> small;
            EXPECT_EQ(klv::FindJobPages(file, small, window), c.found) << c.name << ", window " << window;
            // Has to stop on a different count, because the loop after it indexes both lists.
            ASSERT_EQ(small.size(), pages.size()) << c.name << ", window " << window;
            for (size_t i = 0; i < small.size(); ++i) EXPECT_EQ(small[i].offset, pages[i].offset) << c.name;
        }
    }
}

TEST(RecordWalk, HeaderWalkStopsAtTheFirstRecordTheRunnerReads) {
    struct Case {
        const char* name;
        Stream stream;
        int next;           // what ReadNextToken reports after the walk
        int32_t printMode;  // applied before the stop
    };
    // Each PRINTMODE before the stopping record must be applied and each one after it must not, so
    // the final value pins down the stop. The oversized record is whole in the file, 2048012 bytes
    // being its 12-byte head plus 2048000 of filler, so it is refused for its size and not for a
    // missing end.
    const Case cases[] = {
        {"scan", Stream().Header().Token("PRINTMODE(2)").Token("SCAN(0,0,E,0,0)").Token("PRINTMODE(4)"),
         klv::TokenScan, 2},
        {"pen colour", Stream().Header().Token("PRINTMODE(2)").Token("PENCOLOR(1)").Token("PRINTMODE(4)"),
         klv::TokenPenColor, 2},
        {"comment and job data do not stop",
         Stream().Header().Token("COMMENT(x)").Token("JOBDATA(1)").Token("PRINTMODE(4)").End(),
         klv::TokenEndOfData, 4},
        {"vector record first", Stream().Polyline().Token("PRINTMODE(4)"), klv::TokenVector, 0},
        {"record of size 4", Stream().Token("PRINTMODE(1)").Words({70, 4, 0, 0}), klv::TokenMalformed, 1},
        {"record of size 0", Stream().Token("PRINTMODE(1)").Words({0, 0}), klv::TokenMalformed, 1},
        {"record past the end", Stream().Token("PRINTMODE(1)").Words({70, 4000, 0}), klv::TokenMalformed, 1},
        {"head cut short", Stream().Token("PRINTMODE(1)").Words({70}), klv::TokenMalformed, 1},
        {"oversized record ends the walk",
         Stream().Token("PRINTMODE(1)").Words({70, 2048012, 0}).Filler(2048000).Token("PRINTMODE(3)"),
         klv::TokenTooLarge, 1},
    };
    for (const Case& c : cases) {
        PJP pjp(FileOf(c.stream, "walk"), nullptr, 0);
        ASSERT_TRUE(pjp.MapJobFile(0, 0)) << c.name;
        // Meeting a refused record is not a failure of the header walk: it keeps the settings
        // found so far and leaves the refusal for ReadNextToken to report.
        EXPECT_TRUE(pjp.ParseHeader()) << c.name;
        EXPECT_EQ(pjp.Settings().printMode, c.printMode) << c.name;
        uint8_t buffer[4096];
        // Starts nonzero so that the 0 expected after a refusal must have been written by the
        // call.
        uint32_t length = 77;
        const int32_t before = pjp.CursorOffset();
        EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer, &length), c.next) << c.name;
        if (c.next < 0) {
            // Refused records are not consumed, and asking again gives the same answer.
            EXPECT_EQ(length, 0u) << c.name;
            EXPECT_EQ(pjp.CursorOffset(), before) << c.name;
            EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer, &length), c.next) << c.name;
        }
        // Unmapped before the next case overwrites walk.job.
        EXPECT_TRUE(pjp.UnmapJobFile());
    }
}

TEST(RecordWalk, ARecordLargerThanTheBufferStaysInPlace) {
    Stream stream;
    // The text is 8 + 100 + 1 = 109 characters; with the 12-byte head that makes 121, rounded up
    // to a multiple of four: the 124 expected below.
    stream.Token("COMMENT(" + std::string(100, 'x') + ")").Token("PRINTMODE(1)");
    PJP pjp(FileOf(stream, "large"), nullptr, 0);
    ASSERT_TRUE(pjp.MapJobFile(0, 0));
    uint8_t buffer[200];
    uint32_t length = 5;
    // The limit is the size passed in, 64, and not the 200 bytes the array really has.
    EXPECT_EQ(pjp.ReadNextToken(buffer, 64, &length), klv::TokenTooLarge);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(pjp.CursorOffset(), 0);
    EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer, &length), klv::TokenOther);
    EXPECT_EQ(length, 124u);
    EXPECT_EQ(pjp.LastRecordOffset(), 0);
    EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer, &length), klv::TokenOther);
    EXPECT_EQ(pjp.LastRecordOffset(), 124);
    EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer, &length), klv::TokenEndOfData);
    // Reporting the end of data does not count as a record, so the rewind goes to the start of the
    // last real one, at 124.
    pjp.RewindRecord();
    EXPECT_EQ(pjp.CursorOffset(), 124);
    // Going back 124 bytes lands exactly on the start of the mapping. One byte more would leave it
    // at the front, and 200 lies beyond its end, so both are turned down.
    EXPECT_TRUE(pjp.StepBack(124));
    EXPECT_FALSE(pjp.StepBack(1));
    EXPECT_FALSE(pjp.SeekRecord(200));
    pjp.UnmapJobFile();
}

TEST(RecordWalk, AWindowEndsTheWalkAtItsEnd) {
    Stream stream;
    stream.Header();
    while (stream.Size() < 9000) stream.Token("PRINTMODE(1)");
    stream.Token("PRINTMODE(5)").End();
    PJP pjp(FileOf(stream, "window"), nullptr, 0);
    // The first argument is the window's length and the second its offset; a length of 0, as used
    // further down, maps to the end of the file.
    ASSERT_TRUE(pjp.MapJobFile(8192, 0));
    EXPECT_EQ(pjp.MappedLength(), 8192u);
    EXPECT_TRUE(pjp.ParseHeader());
    // PRINTMODE(5) sits past byte 9000, outside this window, so only the repeated value 1 can be
    // seen.
    EXPECT_EQ(pjp.Settings().printMode, 1);
    // The record cut by the window's end is refused, not read past.
    uint8_t buffer[64];
    EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer), klv::TokenMalformed);
    pjp.UnmapJobFile();

    ASSERT_TRUE(pjp.MapJobFile(0, 0));
    EXPECT_TRUE(pjp.ParseHeader());
    EXPECT_EQ(pjp.Settings().printMode, 5);
    pjp.UnmapJobFile();
}

// Bytes an application passes through: read as records they would derail the
// reader (a head whose size runs past the page, a false page header, a length
// not a multiple of four, the closing text itself without its record).
TEST(RecordWalk, PassThroughBytesAreSteppedOver) {
    // Built with an explicit length of 8 because the bytes contain zeros. Type 1 and size 0x6c,
    // which is 108, match the 8 + 100 bytes given, so it would pass for a complete page header.
    const std::string header = std::string("\x01\0\0\0\x6c\0\0\0", 8) + std::string(100, '\0');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a focus escape", "KLVFOCUS"},
        {"a header record", header},
        {"five bytes", "abcde"},
        {"no bytes", ""},
        {"the closing text alone", "xxxCOMMENT(PASSTHROUGH END)xx"},
        {"the largest count", std::string(0xFFFF, '\xEE')},
    };
    for (const auto& c : cases) {
        Stream stream;
        stream.Header().Token("PRINTMODE(1)").PassThrough(c.bytes).Token("PRINTMODE(2)");
        stream.Token("SCAN(0,0,E,0,0)").Polyline().End();
        // Page one starts at 0, so this offset of page two is also the length of page one's
        // window.
        const uint64_t second = stream.Size();
        stream.Header().PassThrough(c.bytes).Token("PRINTMODE(3)").End();
        const std::string file = FileOf(stream, "passthrough");

        PJP pjp(file, nullptr, 0);
        ASSERT_TRUE(pjp.MapJobFile(second, 0)) << c.name;
        // The only SCAN record lies behind the pass-through, so finding it means the bytes were
        // stepped over.
        EXPECT_TRUE(pjp.HasRasterLines()) << c.name;
        EXPECT_TRUE(pjp.ParseHeader()) << c.name;
        // Mode 2 is set after the pass-through and mode 1 before it, so 2 proves that the walk
        // picked up again at the right record.
        EXPECT_EQ(pjp.Settings().printMode, 2) << c.name;
        std::vector<uint8_t> buffer(4096);
        EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096), klv::TokenScan) << c.name;
        EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096), klv::TokenVector) << c.name;
        EXPECT_EQ(pjp.ReadNextToken(buffer.data(), 4096), klv::TokenEndOfData) << c.name;
        // The record loop, from the page start, meets the pair once: the
        // opening comment as any other record, then what follows the close.
        ASSERT_TRUE(pjp.SeekRecord(0));
        std::vector<int> kinds;
        // The 0 only gets the loop started. The cap of ten ends it if a refused record keeps
        // returning the same answer.
        for (int kind = 0; kind != klv::TokenEndOfData && kinds.size() < 10;) {
            kind = pjp.ReadNextToken(buffer.data(), 4096);
            kinds.push_back(kind);
        }
        EXPECT_EQ(kinds, (std::vector<int>{klv::TokenOther, klv::TokenOther, klv::TokenOther, klv::TokenOther,
                                           klv::TokenScan, klv::TokenVector, klv::TokenEndOfData}))
            << c.name;
        pjp.UnmapJobFile();

        for (uint32_t window : {12u, 4096u, klv::kPageScanWindowBytes}) {
            std::vector<klv::JobPageStart> pages;
            EXPECT_TRUE(klv::FindJobPages(file, pages, window)) << c.name;
            // The false header inside the bytes must not be listed; the one entry is the real
            // second page.
            ASSERT_EQ(pages.size(), 1u) << c.name << ", window " << window;
            EXPECT_EQ(pages[0].offset, second) << c.name;
        }
        ASSERT_TRUE(pjp.MapJobFile(0, second)) << c.name;
        EXPECT_TRUE(pjp.ParseHeader()) << c.name;
        EXPECT_EQ(pjp.Settings().printMode, 3) << c.name;
        pjp.UnmapJobFile();
    }
}

// Without its closing comment a pass-through is read as it lies.
TEST(RecordWalk, AnUnclosedPassThroughIsReadAsRecords) {
    Stream stream;
    stream.Header().Token("COMMENT(PASSTHROUGH START)").Token("PRINTMODE(2)").End();
    PJP pjp(FileOf(stream, "unclosed"), nullptr, 0);
    ASSERT_TRUE(pjp.MapJobFile(0, 0));
    EXPECT_TRUE(pjp.ParseHeader());
    // The record right after the opening comment takes effect, so nothing was skipped while
    // looking for a close.
    EXPECT_EQ(pjp.Settings().printMode, 2);
    pjp.UnmapJobFile();
}

// A page of opening comments that are never closed (job files sit in a
// folder every signed-in user can write): each would search up to 64 KiB
// ahead; what one search ruled out is not searched again, so the page reads
// in about the time of one pass.
TEST(RecordWalk, UnclosedPassThroughsCostOnePass) {
    Stream stream;
    stream.Header();
    while (stream.Size() < (8u << 20)) stream.Token("COMMENT(PASSTHROUGH START)");
    stream.Token("PRINTMODE(2)").End();
    const std::string file = FileOf(stream, "unclosed-many");
    PJP pjp(file, nullptr, 0);
    ASSERT_TRUE(pjp.MapJobFile(0, 0));
    const auto started = std::chrono::steady_clock::now();
    // The page has no SCAN record, so this look-ahead has to go through all 8 MiB before it can
    // answer.
    EXPECT_TRUE(pjp.HasRasterLines() == false);
    EXPECT_TRUE(pjp.ParseHeader());
    EXPECT_EQ(pjp.Settings().printMode, 2);
    std::vector<uint8_t> buffer(64);
    // Back to the start for a full pass. Each opening comment takes 40 bytes, a 12-byte head and
    // 26 characters rounded up, so 8 MiB hold about 209,700 of them, hence the 200,000 checked
    // below. The cap of a million ends the loop if a refusal repeats.
    pjp.SeekRecord(0);
    int records = 0;
    while (pjp.ReadNextToken(buffer.data(), 64) != klv::TokenEndOfData && records < 1000000) ++records;
    std::vector<klv::JobPageStart> pages;
    // Windows of 1 MiB make the page scan cross several window ends within the run of opening
    // comments.
    EXPECT_TRUE(klv::FindJobPages(file, pages, 1u << 20));
    const auto took = std::chrono::steady_clock::now() - started;
    // Without the memo: 200000 searches of 64 KiB each, minutes; with it, about a pass.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 20000);
    EXPECT_GT(records, 200000);
    pjp.UnmapJobFile();
}

TEST(RecordWalk, NothingMappedReadsNothing) {
    PJP pjp(FileOf(Stream(), "empty"), nullptr, 0);
    // An empty file cannot be mapped. The calls that follow must still answer: a failed parse,
    // plain end of data rather than a malformed record, and nothing to unmap.
    EXPECT_FALSE(pjp.MapJobFile(0, 0));
    EXPECT_FALSE(pjp.ParseHeader());
    uint8_t buffer[16];
    EXPECT_EQ(pjp.ReadNextToken(buffer, sizeof buffer), klv::TokenEndOfData);
    EXPECT_FALSE(pjp.UnmapJobFile());

    PJP missing("no such file.job", nullptr, 0);
    EXPECT_FALSE(missing.MapJobFile(0, 0));
    std::vector<klv::JobPageStart> pages;
    EXPECT_FALSE(missing.PaginateMetaFile(pages));
}

}  // namespace
