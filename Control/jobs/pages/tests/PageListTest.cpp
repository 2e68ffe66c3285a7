/*
 * Checks the info-file form of the page list from the offset text up to whole lists, with a map
 * standing in for the file. Most list tests save a small known list, change single keys in the map
 * and load it into a fresh first node, then compare nodes and count. Others cover offset lookup
 * beyond 32 bits, the destruction of a very long list and the checksummed struct form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Control/jobs/pages/PageList.h"
#include "Control/jobs/pages/PageOffsetText.h"
#include "Control/jobs/pages/tests/FakeProfile.h"

namespace klv {
namespace {

// 2^32, the smallest offset whose high half is not 0.
constexpr uint64_t k4GiB = 0x100000000ull;

TEST(PageOffsetText, WritesBothFormsAndReadsThemBack) {
    const struct {
        uint64_t offset;
        const char16_t* text;
    } cases[] = {
        {0, u"0x0"},
        {0x1234, u"0x1234"},
        {0xFFFFFFFFull, u"0xffffffff"},
        {k4GiB, u"0x100000000"},
        {k4GiB + 16, u"0x100000010"},
        {0xABCDull << 32 | 0x5, u"0xabcd00000005"},
        {0xFFFFFFFFFFFFFFFFull, u"0xffffffffffffffff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPageOffset(c.offset), c.text);
        EXPECT_EQ(ParsePageOffset(c.text), c.offset);
    }
}

TEST(PageOffsetText, ReadsLooseText) {
    // In the last case the cut leaves 29 digits after "0x". The final eight are zeros, and the 21
    // before them exceed 32 bits, so the high half becomes 0xFFFFFFFF.
    const struct {
        const char16_t* text;
        uint64_t offset;
    } cases[] = {
        {u"", 0},
        {u"zz", 0},
        {u"1F", 0x1F},  // no prefix
        {u"0X10", 0x10},
        {u"0x100000010 trailing", k4GiB + 16},
        {u"0x1000000000000000000000000000000",
         0xFFFFFFFF00000000ull},  // cut to 31 characters, high half saturates
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePageOffset(c.text), c.offset) << std::string(c.text, c.text + 3);
}

// Two nodes make a job of three pages, since page 0 has no node. Page 2 leaves its timer,
// rectangles and relocation unset, so the tests also see defaults written as zeros. The first node
// owns the second, and the caller owns the first.
std::unique_ptr<JobPage> ThreePageList() {
    auto first = std::make_unique<JobPage>(1);
    first->SetEstimatedTime(11);
    first->SetTimer(1500);
    first->SetZoomRect({1, 2, 3, 4});
    first->SetOptimalZoomRect({-5, 6, -7, 8});
    first->SetOffset(k4GiB + 16);
    first->SetRelocation({-9, 10});
    auto* second = new JobPage(2);
    second->SetEstimatedTime(22);
    second->SetOffset(3 * k4GiB);
    first->SetNext(second);
    return first;
}

TEST(PageList, SavesPageKeysCountAndCurrentPage) {
    const auto first = ThreePageList();
    FakeProfile file;
    // An older value shows that saving resets the key to 0.
    file.keys[u"CurrentPage"] = u"2";
    SavePageList(first.get(), file);

    const std::map<std::u16string, std::u16string> expected = {
        {u"EstimatdTime1", u"11"},
        {u"Timer1", u"1500"},
        {u"rcZoom1", u"1 2 3 4"},
        {u"rcZoomOptimal1", u"-5 6 -7 8"},
        {u"PageOffset1", u"0x100000010"},
        {u"Relocation1", u"-9 10"},
        {u"EstimatdTime2", u"22"},
        {u"Timer2", u"0"},
        {u"rcZoom2", u"0 0 0 0"},
        {u"rcZoomOptimal2", u"0 0 0 0"},
        {u"PageOffset2", u"0x300000000"},
        {u"Relocation2", u"0 0"},
        {u"PageCount", u"3"},
        {u"CurrentPage", u"0"},
    };
    // Comparing the whole map also catches a key that should not be there.
    EXPECT_EQ(file.keys, expected);
}

TEST(PageList, LoadsWhatWasSaved) {
    FakeProfile file;
    // The temporary list lives until the end of this statement, long enough for the save.
    SavePageList(ThreePageList().get(), file);
    // Saving writes 0, so a 1 set by hand shows that the returned value comes from the file.
    file.keys[u"CurrentPage"] = u"1";

    JobPage first(1);
    first.SetNext(new JobPage(2));
    first.GetNext()->SetNext(new JobPage(3));  // stale nodes are replaced
    // 0 makes the load take the count from "PageCount".
    int32_t pageCount = 0;
    EXPECT_EQ(LoadPageList(&first, file, pageCount), 1);
    EXPECT_EQ(pageCount, 3);
    const JobPage* second = first.GetNext();
    // Stops the test here on failure, since the lines below dereference second.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPageNumber(), 2);
    EXPECT_EQ(second->GetNext(), nullptr);
    EXPECT_EQ(first.GetOffset(), k4GiB + 16);
    EXPECT_EQ(second->GetOffset(), 3 * k4GiB);
    EXPECT_EQ(first.GetTimer(), 1500);
    EXPECT_EQ(first.GetEstimatedTime(), 11);
    EXPECT_EQ(second->GetEstimatedTime(), 22);
    const JobRect optimal = first.GetOptimalZoomRect();
    EXPECT_EQ(optimal.left, -5);
    EXPECT_EQ(optimal.bottom, 8);
    EXPECT_EQ(first.GetRelocation().x, -9);
    EXPECT_EQ(first.GetRelocation().y, 10);
}

TEST(PageList, MissingAndPartialKeysReadAsZero) {
    FakeProfile file;
    // Two of four numbers: left and top are filled, right and bottom become 0.
    file.keys[u"rcZoom1"] = u"7 8";
    file.keys[u"Relocation1"] = u"x";
    JobPage first(1);
    // A value from before the load shows that a missing key overwrites it with 0.
    first.SetTimer(99);
    int32_t pageCount = 2;  // given by the caller: "PageCount" is not read
    EXPECT_EQ(LoadPageList(&first, file, pageCount), 0);
    // A count of 2 needs only the first node. The loop ends before it looks for a "PageOffset" of
    // page 2, so the count stays as given.
    EXPECT_EQ(pageCount, 2);
    EXPECT_EQ(first.GetTimer(), 0);
    const JobRect zoom = first.GetZoomRect();
    EXPECT_EQ(zoom.left, 7);
    EXPECT_EQ(zoom.top, 8);
    EXPECT_EQ(zoom.right, 0);
    EXPECT_EQ(zoom.bottom, 0);
    EXPECT_EQ(first.GetRelocation().x, 0);
    EXPECT_EQ(first.GetOffset(), 0u);
    EXPECT_EQ(first.GetNext(), nullptr);

    // Without a first node only the counts are read.
    file.keys[u"PageCount"] = u"4";
    file.keys[u"CurrentPage"] = u"3";
    pageCount = 0;
    EXPECT_EQ(LoadPageList(nullptr, file, pageCount), 3);
    // With no node to fill, the count is returned as read: 4, although the file holds no page
    // offsets.
    EXPECT_EQ(pageCount, 4);
}

// The info files sit in a folder every signed-in user can write: a page
// count beyond the pages the file holds (each with its "PageOffset") ends the
// list at the last page it does hold, and the count follows the list.
TEST(PageList, CountIsBoundedByThePagesTheFileHolds) {
    // given is the caller's count, where 0 means read the key; counted is the count after the
    // load. With "-5" the loop does not run, so the count stays -5 and only the first node
    // remains. A given 1000 is cut to 3 in the same way as a count from the file.
    const struct {
        const char16_t* pageCount;
        int32_t given;
        int32_t counted;
        int nodes;
    } cases[] = {
        {u"3", 0, 3, 2}, {u"1000", 0, 3, 2}, {u"2147483647", 0, 3, 2},    {u"2147483647", 3, 3, 2},
        {u"2", 0, 2, 1}, {u"-5", 0, -5, 1},  {u"2147483647", 1000, 3, 2},
    };
    for (const auto& c : cases) {
        FakeProfile file;
        // The saved file holds offsets for pages 1 and 2, so a load can reach two nodes and a
        // count of 3 at most.
        SavePageList(ThreePageList().get(), file);
        file.keys[u"PageCount"] = c.pageCount;
        JobPage first(1);
        int32_t pageCount = c.given;
        LoadPageList(&first, file, pageCount);
        EXPECT_EQ(pageCount, c.counted) << c.given;
        int nodes = 0;
        for (const JobPage* page = &first; page != nullptr; page = page->GetNext()) ++nodes;
        EXPECT_EQ(nodes, c.nodes) << c.given;
    }
}

TEST(PageList, OffsetsAndLengthsKeepAll64Bits) {
    auto first = std::make_unique<JobPage>(1);
    first->SetOffset(1000);
    auto* second = new JobPage(2);
    second->SetOffset(k4GiB + 1000 + 24);  // page 1 is 4 GiB + 24 bytes long
    first->SetNext(second);
    auto* third = new JobPage(3);
    third->SetOffset(2 * k4GiB);
    second->SetNext(third);

    // Page 2 starts at 4 GiB + 1024 and page 3 at 8 GiB, so page 2 is 4 GiB - 1024 bytes long.
    const struct {
        int32_t page;
        uint64_t offset;
        uint64_t length;
    } cases[] = {
        {0, 0, 0},         {1, 1000, k4GiB + 24}, {2, k4GiB + 1024, k4GiB - 1024},
        {3, 2 * k4GiB, 0},  // the last page runs to the end of the file
        {4, 77, 0},         // not listed: offset unchanged
    };
    for (const auto& c : cases) {
        // No listed page starts at 77, so finding it afterwards proves that the lookup left the
        // offset alone.
        uint64_t offset = 77;
        EXPECT_EQ(GetPageOffsetInList(first.get(), c.page, offset), c.length) << c.page;
        EXPECT_EQ(offset, c.offset) << c.page;
    }
    // third still points to a live node, because the list owns it until first goes.
    EXPECT_EQ(FindPage(first.get(), 3), third);
    EXPECT_EQ(FindPage(first.get(), 5), nullptr);
}

TEST(JobPage, DestroysALongListWithoutRecursing) {
    auto first = std::make_unique<JobPage>(1);
    JobPage* last = first.get();
    // A destructor that called itself for each successor would nest about 200000 calls deep here.
    // Appending at the tail avoids walking the list for every new node.
    for (int32_t n = 2; n <= 200000; ++n) {
        last->SetNext(new JobPage(n));
        last = last->GetNext();
    }
    first.reset();  // leak and stack checks are the sanitizers'
}

// The profile functions' struct form: upper-case digits, then the byte sum.
TEST(ProfileStruct, WritesHexWithAChecksumAndRefusesDamagedText) {
    const uint8_t block[3] = {0x01, 0xAB, 0xFF};
    EXPECT_EQ(FormatProfileStruct(block, 3), u"01ABFFAB");
    uint8_t read[3] = {9, 9, 9};
    // Lower-case digits are read too, although only upper-case ones are written.
    EXPECT_TRUE(ParseProfileStruct(u"01abffab", read, 3));
    EXPECT_EQ(read[1], 0xAB);
    const uint8_t untouched[3] = {7, 7, 7};
    // In order: a wrong checksum, no checksum, one byte too many, a character that is not a
    // hexadecimal digit, and empty text.
    for (const char16_t* damaged : {u"01ABFFAC", u"01ABFF", u"01ABFFAB00", u"01ABGFAB", u""}) {
        std::copy(untouched, untouched + 3, read);
        EXPECT_FALSE(ParseProfileStruct(damaged, read, 3)) << std::string(damaged, damaged + 2);
        EXPECT_TRUE(std::equal(read, read + 3, untouched));
    }
    // FakeProfile does not override the struct methods, so this runs the defaults through its
    // WriteText and ReadText.
    FakeProfile section;
    EXPECT_TRUE(section.WriteStruct(u"Shoulder", block, 3));
    EXPECT_EQ(section.keys[u"Shoulder"], u"01ABFFAB");
    EXPECT_TRUE(section.ReadStruct(u"Shoulder", read, 3));
    // A missing key reads as empty text, which is shorter than the eight digits that three bytes
    // need.
    EXPECT_FALSE(section.ReadStruct(u"Missing", read, 3));
}

}  // namespace
}  // namespace klv
