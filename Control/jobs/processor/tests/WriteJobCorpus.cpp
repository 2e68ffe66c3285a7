// Writes the seed corpus of the job reader's fuzz target: small job streams
// written with the codec. Run: write_job_corpus <folder>
#include <cstdio>
#include <string>

#include "Control/jobs/processor/tests/SampleJobStream.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_job_corpus <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    using klv::test::MakeSamplePage;
    klv::test::WriteTestFile(folder + "/one-page-stamp.job", klv::test::WriteSampleJob({MakeSamplePage(0)}));
    klv::test::WriteTestFile(folder + "/one-page-3d.job", klv::test::WriteSampleJob({MakeSamplePage(1)}));
    klv::test::WriteTestFile(folder + "/two-pages.job",
                             klv::test::WriteSampleJob({MakeSamplePage(2), MakeSamplePage(3)}));
    return 0;
}
