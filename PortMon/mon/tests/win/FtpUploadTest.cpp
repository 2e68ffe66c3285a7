// The upload against a real FTP server (harness/ftp), with a stand-in in
// front of the WinINet calls where a server cannot produce the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "PortMon/mon/win/FtpUpload.h"
#include "harness/ftp/TestFtpServer.h"

namespace klv {
namespace {

using namespace std::chrono;
using test::TestFtpServer;

// The WinINet calls as the system makes them, counted, with the server's
// "too many sessions" error put in front of the first connections.
class CountingWinInet : public WinInet {
public:
    HINTERNET Open(const wchar_t* agent) override {
        ++opens;
        return WinInet::Open(agent);
    }
    HINTERNET Connect(HINTERNET session, const wchar_t* host) override {
        if (++connects <= sessionLimitAnswers) {
            SetLastError(ERROR_REMOTE_SESSION_LIMIT_EXCEEDED);
            return nullptr;
        }
        return WinInet::Connect(session, host);
    }
    // Names below `pretendTakenBelow` are answered "taken" without asking the
    // server, so that a test need not store 999 files first.
    HINTERNET OpenRemoteFile(HINTERNET connection, const wchar_t* name) override {
        ++probes;
        if (NameNumber(name) < pretendTakenBelow) return kPretendFile;
        return WinInet::OpenRemoteFile(connection, name);
    }
    void Close(HINTERNET handle) override {
        if (handle != kPretendFile) WinInet::Close(handle);
    }

    int sessionLimitAnswers = 0;
    int pretendTakenBelow = 0;
    int opens = 0;
    int connects = 0;
    int probes = 0;

private:
    static inline const HINTERNET kPretendFile = reinterpret_cast<HINTERNET>(static_cast<uintptr_t>(0x7E57));
    static int NameNumber(const std::wstring& name) { return std::stoi(name.substr(7)); }  // NEWFILE<n>.TMP
};

class FtpUpload : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestFtpServer::Running()) GTEST_SKIP() << "not started beside an FTP server (with-ftp-server)";
        TestFtpServer::Reset();
    }
    void TearDown() override { DeleteFileW(kJobFile); }

    static void WriteJob(const std::string& bytes) {
        std::ofstream(std::string(kJobFile, kJobFile + wcslen(kJobFile)), std::ios::binary) << bytes;
    }
    UploadResult Upload(const std::wstring& host) {
        const auto start = steady_clock::now();
        UploadResult r = UploadSpoolFile(calls, L"KLV", host.c_str(), kJobFile);
        took = duration_cast<milliseconds>(steady_clock::now() - start);
        return r;
    }

    static constexpr wchar_t kJobFile[] = L"upload-job.tmp";
    CountingWinInet calls;
    milliseconds took{};
};

// Every byte value, line ends and a NUL: a text-mode transfer would change them.
const std::string kJobBytes = [] {
    std::string bytes("TOKEN_HEADER\0\r\n\n\r", 17);
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}();

TEST_F(FtpUpload, JobIsStoredByteForByteUnderTheFirstFreeName) {
    TestFtpServer::Store(L"NEWFILE0.TMP", "first job");
    TestFtpServer::Store(L"NEWFILE1.TMP", "second job");
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadDone) << r.error;
    EXPECT_EQ(r.remoteName, L"NEWFILE2.TMP");
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE2.TMP"), kJobBytes);
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE0.TMP"), "first job");
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE1.TMP"), "second job");
    EXPECT_EQ(TestFtpServer::Count("USER anonymous"), 1);
}

TEST_F(FtpUpload, NothingToSendMakesNoConnection) {
    WriteJob("");
    EXPECT_EQ(Upload(TestFtpServer::Address()).code, kUploadDone);
    DeleteFileW(kJobFile);
    EXPECT_EQ(Upload(TestFtpServer::Address()).code, kUploadDone) << "a missing file";
    EXPECT_EQ(calls.opens, 0);
    EXPECT_EQ(TestFtpServer::Count("SESSION"), 0);
}

TEST_F(FtpUpload, UnreachableServerFailsAtOnceWithoutRetry) {
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::UnreachableAddress());
    EXPECT_EQ(r.code, kUploadNotReached);
    EXPECT_EQ(r.failedAt, UploadStep::Connect);
    EXPECT_EQ(calls.connects, 1);
    EXPECT_LT(took.count(), 2000);
}

TEST_F(FtpUpload, ServerRefusingTheSessionIsNotReached) {
    TestFtpServer::SetMode("busy");
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadNotReached);
    EXPECT_EQ(r.failedAt, UploadStep::Connect);
    EXPECT_NE(r.reply.find(L"421"), std::wstring::npos) << "the server's own answer is kept";
    EXPECT_EQ(calls.connects, 1) << "only the session limit error is asked again";
    EXPECT_EQ(TestFtpServer::Count("SESSION refused"), 1);
    EXPECT_EQ(TestFtpServer::Count("STOR"), 0);
}

// The session limit answer is retried every 50 ms, 60 attempts in all.
TEST_F(FtpUpload, SessionLimitIsWaitedOutForSixtyAttempts) {
    WriteJob(kJobBytes);
    calls.sessionLimitAnswers = kConnectAttempts - 1;
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadDone) << r.error;
    EXPECT_EQ(calls.connects, kConnectAttempts);
    EXPECT_GE(took.count(), (kConnectAttempts - 1) * static_cast<long long>(kConnectRetryPauseMs) - 50);
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE0.TMP"), kJobBytes);
}

TEST_F(FtpUpload, SessionLimitAtAllSixtyAttemptsGivesUp) {
    WriteJob(kJobBytes);
    calls.sessionLimitAnswers = kConnectAttempts;
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadNotReached);
    EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_REMOTE_SESSION_LIMIT_EXCEEDED));
    EXPECT_EQ(calls.connects, kConnectAttempts);
    EXPECT_EQ(TestFtpServer::Count("SESSION"), 0);
}

TEST_F(FtpUpload, RefusedStoreIsAFailure) {
    TestFtpServer::SetMode("refuse-stor");
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadNotStored);
    EXPECT_EQ(r.failedAt, UploadStep::Put);
    EXPECT_NE(r.reply.find(L"550"), std::wstring::npos);
    EXPECT_EQ(TestFtpServer::Count("STOR NEWFILE0.TMP"), 1);
    EXPECT_FALSE(TestFtpServer::Has(L"NEWFILE0.TMP"));
}

// Only "no such file" frees a name; any other failed probe stops the upload.
TEST_F(FtpUpload, ProbeFailingOtherwiseIsNoFreeName) {
    for (const char* mode : {"probe-busy", "probe-drop"}) {
        TestFtpServer::Reset();
        TestFtpServer::SetMode(mode);
        WriteJob(kJobBytes);
        const UploadResult r = Upload(TestFtpServer::Address());
        EXPECT_EQ(r.code, kUploadNotStored) << mode;
        EXPECT_EQ(r.failedAt, UploadStep::NameProbe) << mode;
        EXPECT_EQ(TestFtpServer::Count("STOR"), 0) << mode;
        EXPECT_FALSE(TestFtpServer::Has(L"NEWFILE0.TMP")) << mode;
    }
}

TEST_F(FtpUpload, NoFreeNameFailsAndOverwritesNothing) {
    calls.pretendTakenBelow = 999;
    TestFtpServer::Store(L"NEWFILE999.TMP", "the last job the engraver holds");
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadNotStored);
    EXPECT_EQ(r.failedAt, UploadStep::NoFreeName);
    EXPECT_EQ(calls.probes, 1000);
    EXPECT_EQ(TestFtpServer::Count("RETR NEWFILE999.TMP"), 1) << "the last name was asked of the server";
    EXPECT_EQ(TestFtpServer::Count("STOR"), 0);
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE999.TMP"), "the last job the engraver holds");
}

TEST_F(FtpUpload, NetworkIdIsTheHostName) {
    if (!TestFtpServer::NamesResolve()) GTEST_SKIP() << "network ids do not resolve here";
    WriteJob(kJobBytes);
    EXPECT_EQ(Upload(L"ZRV07").code, kUploadDone);
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE0.TMP"), kJobBytes);
    EXPECT_EQ(Upload(L"ZRV13").code, kUploadNotReached);
}

}  // namespace
}  // namespace klv
