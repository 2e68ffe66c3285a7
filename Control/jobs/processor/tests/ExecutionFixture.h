#pragma once
// A job processor that plans on its own motion parameters and ramps, with the
// planners' traces off and no "Boost.txt", and helpers that give it pens and
// SCAN records the way a job stream does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Control/jobs/processor/PJP.h"
#include "Control/jobs/processor/tests/DumpFolder.h"
#include "Control/motion/MotionDebug.h"
#include "Control/motion/MotionParameters.h"
#include "Control/motion/RampTable.h"
#include "common/jobstream/JobStreamWriter.h"
#include "common/jobstream/RunLength.h"

namespace klv::test {

// One SCAN record as the codec writes it: coded when `coded`.
inline std::vector<uint8_t> ScanRecordBytes(int32_t x, int32_t y, char direction,
                                            const std::vector<uint8_t>& pixels, bool coded) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    std::vector<uint8_t> code(RunLengthBound(pixels.size()) + 1);
    WriteScanRecord(sink, {x, y, direction}, pixels.data(), static_cast<uint32_t>(pixels.size()),
                    coded ? code.data() : nullptr);
    return bytes;
}

// A SCAN record with any text and payload, for damaged records.
inline std::vector<uint8_t> TokenBytes(const std::string& text, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> bytes;
    ByteVectorSink sink(bytes);
    WriteTokenRecord(sink, text, payload.data(), payload.size());
    return bytes;
}

class ExecutionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        set_planner_traces(false);
        ASSERT_TRUE(build_all_ramps(ramps_, params_));
        job_.UsePlanContext(&params_, &ramps_);
        job_.UseBoostFile("no-such-folder/Boost.txt");
    }
    void TearDown() override { set_planner_traces(true); }

    void Apply(const std::string& text, const void* payload = nullptr, size_t payloadLength = 0) {
        std::vector<char> record(text.begin(), text.end());
        record.push_back('\0');
        const char* bytes = static_cast<const char*>(payload);
        if (payload != nullptr) record.insert(record.end(), bytes, bytes + payloadLength);
        const int index = job_.FindKeyword(record.data(), text.size());
        ASSERT_GE(index, 0) << text;
        job_.ApplyKeyword(index, record.data(), record.size());
    }

    // Pen n with a speed and power in per mille and a rate in pulses per
    // inch, made current.
    void UsePen(uint32_t n, uint32_t speed, int32_t power, int32_t rate) {
        pens_[n].Speed = speed;
        pens_[n].Power = power;
        pens_[n].Rate = rate;
        Apply("PENS(8)", pens_, sizeof pens_);
        job_.ChangePen(n);
    }

    MotionParameters params_;
    RampTable ramps_;
    PJP job_{"job", nullptr, 0};
    PenSettings pens_[PJP::kPenCount] = {};
};

}  // namespace klv::test
