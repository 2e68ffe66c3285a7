#pragma once
// A temporary current folder for one test: the planners' dumps land in the
// current folder, and none may be left where the tests run from.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace klv::test {

// Entered on construction, left and removed with what it holds on destruction.
class DumpFolder {
public:
    DumpFolder() : previous_(std::filesystem::current_path()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Stamped: the same test may run in another build at the same time.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("klv-job-dumps-") + info->test_suite_name() + "-" + info->name() + "-" +
                   std::to_string(stamp));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    ~DumpFolder() {
        std::filesystem::current_path(previous_);
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    DumpFolder(const DumpFolder&) = delete;
    DumpFolder& operator=(const DumpFolder&) = delete;

    // The file's bytes; empty when there is none.
    static std::string Read(const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool Exists(const char* name) { return std::filesystem::exists(name); }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

}  // namespace klv::test
