#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Control/jobs/processor/JobFileMap.h"
#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"

namespace {

using klv::PJP;
using klv::test::Bytes;

// A page written at a 64-bit file offset; the file before it is a hole.
std::string WritePageAt(const std::string& name, uint64_t offset, const Bytes& page) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
    return name;
}

TEST(JobFileMap, PagesBeyond256MiBMapTheirOwnBytes) {
    klv::test::SamplePage sample = klv::test::MakeSamplePage(0);
    sample.machineId = 77;
    const Bytes page = klv::test::WriteSampleJob({sample});
    // Just past 2^28, off the mapping granularity, so that a wrapped offset
    // would land in the hole at the file's start; past 2^31, where a 32-bit
    // program's signed file offsets turn negative; past 2^32, where they wrap.
    std::vector<uint64_t> offsets = {uint64_t{0x10000000} + 0x12344, uint64_t{0x30000000} + 4,
                                     uint64_t{0x90000000} + 0x12344};
#ifndef KLV_UNDER_QEMU_USER
    // Debian 12's user-mode emulator (qemu 7.2), which runs the 32-bit build
    // on hosts without 32-bit support, drops a mapping offset's bits above 32.
    offsets.push_back(uint64_t{0x100000000} + 0x12344);
#endif
    for (const uint64_t offset : offsets) {
        const std::string name = WritePageAt("far.job", offset, page);
        PJP pjp(name, nullptr, 0);
        ASSERT_TRUE(pjp.MapJobFile(static_cast<uint32_t>(page.size()), offset));
        EXPECT_EQ(pjp.MappedLength(), page.size());
        EXPECT_EQ(pjp.FileSize(), static_cast<uint32_t>(offset + page.size()));
        ASSERT_TRUE(pjp.ParseHeader());
        EXPECT_EQ(pjp.Settings().machineId, 77);
        EXPECT_TRUE(pjp.UnmapJobFile());

        std::vector<klv::JobPageStart> pages;
        EXPECT_FALSE(pjp.PaginateMetaFile(pages));  // the hole holds no header
        std::remove(name.c_str());
    }
}

TEST(JobFileMap, TwoReadersOfOneFileKeepTheirOwnWindows) {
    klv::test::SamplePage first = klv::test::MakeSamplePage(0);
    klv::test::SamplePage second = klv::test::MakeSamplePage(1);
    first.machineId = 11;
    second.machineId = 22;
    const Bytes job = klv::test::WriteSampleJob({first, second});
    const std::string name = klv::test::WriteTestFile("two.job", job);

    PJP header(name, nullptr, 0);
    std::vector<klv::JobPageStart> pages;
    ASSERT_TRUE(header.PaginateMetaFile(pages));
    ASSERT_EQ(pages.size(), 1u);

    PJP queue(name, nullptr, 0);
    PJP run(name, nullptr, 0);
    ASSERT_TRUE(queue.MapJobFile(2000, 0));
    ASSERT_TRUE(run.MapJobFile(0, pages[0].offset));
    EXPECT_EQ(queue.MappedLength(), 2000u);
    EXPECT_EQ(run.MappedLength(), job.size() - pages[0].offset);
    ASSERT_TRUE(queue.ParseHeader());
    ASSERT_TRUE(run.ParseHeader());
    EXPECT_EQ(queue.Settings().machineId, 11);
    EXPECT_EQ(run.Settings().machineId, 22);

    // Mapping again replaces the reader's window.
    ASSERT_TRUE(queue.MapJobFile(0, pages[0].offset));
    ASSERT_TRUE(queue.ParseHeader());
    EXPECT_EQ(queue.Settings().machineId, 22);
    EXPECT_TRUE(queue.UnmapJobFile());
    EXPECT_TRUE(run.UnmapJobFile());
}

TEST(JobFileMap, WindowsAreClippedToTheFile) {
    struct Case {
        uint64_t fileSize;
        uint64_t count;
        uint64_t offset;
        uint64_t viewLength;  // 0: nothing is mapped
    };
    const Case cases[] = {
        {100000, 0, 0, 100000},
        {100000, 8192, 0, 8192},
        {5000, 8192, 0, 5000},               // more than the file: to its end
        {100000, 8192, 65536 + 10, 8202},    // remainder in front of the job bytes
        {100000, 50000, 65536 + 10, 34464},  // window past the end: to the end
        {100000, 0, 100000, 0},              // nothing left to map
        {100000, 0, 200000, 0},
        {uint64_t{5} << 32, 0, 0, 0},  // a view too large to address
        // A page of 4 GiB and more is refused, not cut down to its low 32 bits.
        {uint64_t{5} << 32, (uint64_t{1} << 32) + 100, 0, 0},
        {uint64_t{5} << 32, uint64_t{1} << 32, 65536, 0},
        {uint64_t{5} << 32, 100, (uint64_t{1} << 32) + 65536, 100},  // a small page far into a large file
    };
    for (const Case& c : cases) {
        klv::JobViewPlan plan{};
        const bool mapped = klv::PlanJobView(c.fileSize, c.count, c.offset, 65536, plan);
        EXPECT_EQ(mapped ? plan.length : 0, c.viewLength) << c.fileSize << " " << c.count << " " << c.offset;
        if (mapped) {
            EXPECT_EQ(plan.rounded % 65536, 0u);
            EXPECT_EQ(plan.rounded + plan.dataStart, c.offset);
        }
    }
}

}  // namespace
