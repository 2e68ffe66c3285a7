// The debug outputs' files in the root of drive C: written only when they are
// new or the driver's own, never through a link.
#include "driver/render/win/DebugFiles.h"

#include <gtest/gtest.h>

#include "driver/render/DebugOutputs.h"

namespace klv {
namespace {

// These are real files in the root of drive C, so a test that uses a further name must add it to
// TearDown's list, or the file stays behind for later tests.
constexpr wchar_t kDump[] = L"C:\\PRN8DATA_9990.BMP";
constexpr wchar_t kOtherDump[] = L"C:\\PREVIEW_PAGE9_9991.BMP";
constexpr wchar_t kLinkedDump[] = L"C:\\PRN8DATA_9992.BMP";
constexpr wchar_t kLog[] = L"C:\\JOB.LOG";

// Gives "(none)" for a file that cannot be opened, so a failed comparison shows that instead of an
// empty text. One read of at most 65536 bytes; anything longer is cut off there.
std::string Read(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    std::string text(1 << 16, '\0');
    DWORD got = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(file);
    text.resize(got);
    return text;
}

// Plants a file without going through OpenDebugFile: CREATE_ALWAYS replaces whatever is there,
// which lets a test put foreign content under one of the driver's names.
void Write(const wchar_t* path, const std::string& text) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Borrows the handle: WriteDump opens and closes it, and the sink must not be used after that.
class FileSink : public ByteSink {
public:
    explicit FileSink(HANDLE file) : file_(file) {}
    bool Put(const void* data, size_t size) override {
        return WriteDebugFile(file_, data, static_cast<DWORD>(size));
    }

private:
    HANDLE file_;
};

// A small dump of the form the driver writes.
bool WriteDump(const wchar_t* path, uint8_t value) {
    HANDLE file = OpenDebugFile(path, DebugFileKind::Bitmap);
    // A refused file comes back as null, not INVALID_HANDLE_VALUE.
    if (!file) return false;
    // Only the value differs between calls, so two dumps have the same size but different bytes,
    // which is how a rewrite is told from a leftover.
    const uint8_t pixels[8] = {value, value, value, value, value, value, value, value};
    FileSink sink(file);
    const int ok = SurfBMP_fwrite(sink, {pixels, 3, 2, 4, 8}, 0, 0, -1, -1, nullptr);
    CloseHandle(file);
    return ok == 1;
}

class DebugFilesTest : public ::testing::Test {
protected:
    // Runs after a failed assertion or a skip too. Names a test never made just fail to delete,
    // and deleting a link removes the link, not its target.
    void TearDown() override {
        for (const wchar_t* path : {kDump, kOtherDump, kLinkedDump, kLog, L"C:\\PRN8DATA_9993.BMP"})
            DeleteFileW(path);
    }
};

TEST_F(DebugFilesTest, DumpsReplaceOnlyTheirOwnKind) {
    ASSERT_TRUE(WriteDump(kDump, 1));
    const std::string first = Read(kDump);
    ASSERT_TRUE(WriteDump(kDump, 2));  // the driver's own: written anew
    const std::string second = Read(kDump);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);

    Write(kDump, "someone's notes that happen to bear a dump's name");
    EXPECT_FALSE(WriteDump(kDump, 3));
    EXPECT_EQ(Read(kDump), "someone's notes that happen to bear a dump's name");
}

TEST_F(DebugFilesTest, NeverThroughALink) {
    ASSERT_TRUE(WriteDump(kDump, 1));
    ASSERT_TRUE(CreateHardLinkW(kLinkedDump, kDump, nullptr));
    // Both names now belong to one file with two links, so the first name is refused as well as
    // the new one.
    EXPECT_FALSE(WriteDump(kLinkedDump, 2));  // a second name of a file
    EXPECT_FALSE(WriteDump(kDump, 2));
    DeleteFileW(kLinkedDump);

    using CreateLink = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    // Looked up at run time, so a system without the function skips the rest instead of failing to
    // load the test.
    const auto createLink = reinterpret_cast<CreateLink>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
    Write(L"C:\\PRN8DATA_9993.BMP", "a file the link points at");
    const bool linked = createLink && createLink(kLinkedDump, L"C:\\PRN8DATA_9993.BMP", 0);
    const DWORD attributes = GetFileAttributesW(kLinkedDump);
    // The attributes are those of the link itself, so a call that reports success without making a
    // link also ends in the skip.
    if (!linked || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no symbolic links here";
    EXPECT_FALSE(WriteDump(kLinkedDump, 2));
    EXPECT_EQ(Read(L"C:\\PRN8DATA_9993.BMP"), "a file the link points at");
}

TEST_F(DebugFilesTest, JobLogIsAppendedToOnlyWhenItIsTheDriversOwn) {
    // The first pass must create the log and the second must recognise it as the driver's own;
    // finding both lines afterwards shows that the second open did not truncate it.
    DeleteFileW(kLog);
    for (const char* text : {"JOBNAME:a", "ENDJOB"}) {
        HANDLE file = OpenDebugFile(kLog, DebugFileKind::JobLog);
        ASSERT_NE(file, nullptr);
        std::tm t{};
        t.tm_mday = 1;
        const std::string line = JobLogLine(t, text);
        EXPECT_TRUE(WriteDebugFile(file, line.data(), static_cast<DWORD>(line.size())));
        CloseHandle(file);
    }
    const std::string log = Read(kLog);
    EXPECT_NE(log.find("\tJOBNAME:a\n"), std::string::npos);
    EXPECT_NE(log.find("\tENDJOB\n"), std::string::npos);

    Write(kLog, "[settings]\r\nkeep=1\r\n");
    EXPECT_EQ(OpenDebugFile(kLog, DebugFileKind::JobLog), nullptr);
    EXPECT_EQ(Read(kLog), "[settings]\r\nkeep=1\r\n");
}

TEST_F(DebugFilesTest, OnlyTheDriversOwnDumpsAreDeleted) {
    ASSERT_TRUE(WriteDump(kOtherDump, 1));
    // A dump's name with foreign content: the name alone must not get it deleted.
    Write(kDump, "not a dump");
    DeleteOwnBandDumps();
    EXPECT_EQ(GetFileAttributesW(kOtherDump), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Read(kDump), "not a dump");
}

}  // namespace
}  // namespace klv
