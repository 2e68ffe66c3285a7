// The upload against a real FTP server (harness/ftp), with a stand-in in
// front of the WinINet calls where a server cannot produce the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "PortMon/mon/FtpNames.h"
#include "PortMon/mon/win/FtpUpload.h"
#include "common/base/win/UniqueHandle.h"
#include "harness/ftp/TestFtpServer.h"

namespace klv {
namespace {

using namespace std::chrono;
using test::TestFtpServer;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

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
    BOOL SetOption(HINTERNET session, DWORD option, DWORD value) override {
        if (connects == 0) optionsBeforeConnect[option] = value;
        return WinInet::SetOption(session, option, value);
    }

    int sessionLimitAnswers = 0;
    int pretendTakenBelow = 0;
    int opens = 0;
    int connects = 0;
    int probes = 0;
    std::map<DWORD, DWORD> optionsBeforeConnect;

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
    void TearDown() override {
        DeleteFileW(kJobFile);
        DeleteFileW(kOtherJobFile);
    }

    static void WriteJob(const std::string& bytes, const wchar_t* path = kJobFile) {
        std::ofstream(std::string(path, path + wcslen(path)), std::ios::binary) << bytes;
    }
    UploadResult Upload(const std::wstring& host) {
        const auto start = steady_clock::now();
        UploadResult r = UploadSpoolFile(calls, L"KLV", host.c_str(), kJobFile);
        took = duration_cast<milliseconds>(steady_clock::now() - start);
        return r;
    }

    static constexpr wchar_t kJobFile[] = L"upload-job.tmp";
    static constexpr wchar_t kOtherJobFile[] = L"upload-other-job.tmp";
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
    // Wine's WinINet fails the login that follows the refusal (12110, no
    // server answer), and then the reply is not the error's to show.
    if (r.error == ERROR_INTERNET_EXTENDED_ERROR) {
        EXPECT_NE(r.reply.find(L"421"), std::wstring::npos) << "the server's own answer is kept";
    }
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

// A store refused for its name goes on to the next free name, up to the last
// one; when that is refused too, the job fails with the server's answer.
TEST_F(FtpUpload, StoreRefusedUnderEveryNameIsAFailure) {
    TestFtpServer::SetMode("refuse-stor");
    calls.pretendTakenBelow = kRemoteNameCount - 2;
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadNotStored);
    EXPECT_EQ(r.failedAt, UploadStep::Put);
    EXPECT_NE(r.reply.find(L"550"), std::wstring::npos);
    EXPECT_EQ(TestFtpServer::Count("STOR NEWFILE998.TMP"), 1);
    EXPECT_EQ(TestFtpServer::Count("STOR NEWFILE999.TMP"), 1);
    EXPECT_EQ(TestFtpServer::Count("STOR"), 2);
    EXPECT_EQ(calls.probes, static_cast<int>(kRemoteNameCount));
    EXPECT_FALSE(TestFtpServer::Has(L"NEWFILE999.TMP"));
}

// A store refused for want of room would be refused under any name.
TEST_F(FtpUpload, StoreRefusedForWantOfRoomFailsAtOnce) {
    TestFtpServer::SetMode("stor-full");
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadNotStored);
    EXPECT_EQ(r.failedAt, UploadStep::Put);
    EXPECT_NE(r.reply.find(L"452"), std::wstring::npos);
    EXPECT_EQ(TestFtpServer::Count("STOR"), 1);
}

// A name the server has but will not send answers the probe as a missing one
// does; the store under it is refused, and the job goes under the next name.
TEST_F(FtpUpload, NameTheServerWillNotSendIsPassedOver) {
    TestFtpServer::StoreUnreadable(L"NEWFILE0.TMP");
    WriteJob(kJobBytes);
    const UploadResult r = Upload(TestFtpServer::Address());
    EXPECT_EQ(r.code, kUploadDone) << TestFtpServer::Kind() << " " << r.error << " " << Narrow(r.reply);
    EXPECT_EQ(r.remoteName, L"NEWFILE1.TMP");
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE1.TMP"), kJobBytes);
}

// vsftpd, as other real servers may, keeps an anonymous upload from
// anonymous readers: the next job finds its name unreadable, not taken.
TEST_F(FtpUpload, JobsInARowGetNamesOfTheirOwn) {
    const std::string jobs[] = {"first " + kJobBytes, "second " + kJobBytes, "third " + kJobBytes};
    for (unsigned i = 0; i < std::size(jobs); ++i) {
        WriteJob(jobs[i]);
        const UploadResult r = Upload(TestFtpServer::Address());
        EXPECT_EQ(r.code, kUploadDone)
            << TestFtpServer::Kind() << " job " << i << ": " << r.error << " " << Narrow(r.reply);
        EXPECT_EQ(r.remoteName, L"NEWFILE" + std::to_wstring(i) + L".TMP");
    }
    for (unsigned i = 0; i < std::size(jobs); ++i)
        EXPECT_EQ(TestFtpServer::Read(L"NEWFILE" + std::to_wstring(i) + L".TMP"), jobs[i]) << i;
}

// WinINet keeps the last server reply of the thread; a failure that is no
// server answer must not show the reply of an earlier session.
TEST_F(FtpUpload, FailedConnectShowsNoReplyOfAnEarlierSession) {
    WriteJob(kJobBytes);
    ASSERT_EQ(Upload(TestFtpServer::Address()).code, kUploadDone);
    const UploadResult r = Upload(TestFtpServer::UnreachableAddress());
    EXPECT_EQ(r.code, kUploadNotReached);
    EXPECT_NE(r.error, static_cast<DWORD>(ERROR_INTERNET_EXTENDED_ERROR));
    EXPECT_EQ(r.reply, L"") << Narrow(r.reply);
}

// Each upload is held after its first free-name probe until the other has
// probed too (or the window passed), the moment two ports sending to one
// engraver at once would both find the same name free.
class RacingWinInet : public WinInet {
public:
    RacingWinInet(HANDLE probed, HANDLE otherProbed) : probed_(probed), otherProbed_(otherProbed) {}
    HINTERNET OpenRemoteFile(HINTERNET connection, const wchar_t* name) override {
        HINTERNET remote = WinInet::OpenRemoteFile(connection, name);
        if (remote == nullptr && !held_) {
            held_ = true;
            const DWORD error = GetLastError();
            SetEvent(probed_);
            WaitForSingleObject(otherProbed_, kRaceWindowMs);
            SetLastError(error);
        }
        return remote;
    }

private:
    static constexpr DWORD kRaceWindowMs = 1500;  // far more than a probe on the loopback takes
    HANDLE probed_;
    HANDLE otherProbed_;
    bool held_ = false;
};

struct RacingUpload {
    RacingWinInet calls;
    const wchar_t* path;
    UploadResult result;

    static DWORD WINAPI Run(void* self) {
        auto* upload = static_cast<RacingUpload*>(self);
        const std::wstring host = TestFtpServer::Address();
        upload->result = UploadSpoolFile(upload->calls, L"KLV", host.c_str(), upload->path);
        return 0;
    }
};

TEST_F(FtpUpload, TwoJobsToOneEngraverAtOnceGetNamesOfTheirOwn) {
    constexpr DWORD kUploadLimitMs = 30000;
    const std::string jobA = "job A " + kJobBytes, jobB = "job B " + kJobBytes;
    WriteJob(jobA, kJobFile);
    WriteJob(jobB, kOtherJobFile);
    const UniqueHandle probedA(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const UniqueHandle probedB(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    RacingUpload a{RacingWinInet(probedA.Get(), probedB.Get()), kJobFile, {}};
    RacingUpload b{RacingWinInet(probedB.Get(), probedA.Get()), kOtherJobFile, {}};
    const UniqueHandle threadA(CreateThread(nullptr, 0, RacingUpload::Run, &a, 0, nullptr));
    const UniqueHandle threadB(CreateThread(nullptr, 0, RacingUpload::Run, &b, 0, nullptr));
    ASSERT_TRUE(threadA && threadB);
    ASSERT_EQ(WaitForSingleObject(threadA.Get(), kUploadLimitMs), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(threadB.Get(), kUploadLimitMs), WAIT_OBJECT_0);

    EXPECT_EQ(a.result.code, kUploadDone) << Narrow(a.result.reply);
    EXPECT_EQ(b.result.code, kUploadDone) << Narrow(b.result.reply);
    EXPECT_NE(a.result.remoteName, b.result.remoteName);
    EXPECT_EQ(TestFtpServer::Read(a.result.remoteName), jobA);
    EXPECT_EQ(TestFtpServer::Read(b.result.remoteName), jobB);
}

// A host that drops packets holds the spooler's thread only as long as these say.
TEST_F(FtpUpload, SessionTimeoutsAreSetBeforeConnecting) {
    WriteJob(kJobBytes);
    ASSERT_EQ(Upload(TestFtpServer::Address()).code, kUploadDone);
    const std::map<DWORD, DWORD> expected{{INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs},
                                          {INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs},
                                          {INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs}};
    EXPECT_EQ(calls.optionsBeforeConnect, expected);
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
