// Network jobs through the monitor in the spooler stand-in, to a real FTP
// server: stored and marked sent, or kept in the queue with the reason.
#include <string>

#include "PortMon/mon/PortConfig.h"
#include "PortMon/mon/tests/win/MonitorFixture.h"
#include "common/base/Utf16.h"
#include "harness/ftp/TestFtpServer.h"

namespace klv {
namespace {

using test::Exists;
using test::JobResult;
using test::SpoolFile;
using test::TestFtpServer;

const std::vector<DWORD> kSent{JOB_CONTROL_SENT_TO_PRINTER};

std::string NarrowText(const std::wstring& text) { return std::string(text.begin(), text.end()); }

uint32_t AddressValue(const std::wstring& text) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    swscanf(text.c_str(), L"%u.%u.%u.%u", &a, &b, &c, &d);
    return a | b << 8 | c << 16 | d << 24;
}

class NetworkJob : public test::MonitorTest {
protected:
    void SetUp() override {
        if (!TestFtpServer::Running()) GTEST_SKIP() << "not started beside an FTP server (with-ftp-server)";
        MonitorTest::SetUp();
        TestFtpServer::Reset();
        CreateDirectoryW(test::SpoolFolder().c_str(), nullptr);  // the control panel's part
        Load({{L"ZRV-2", L"0,4294967295,ZRV"}});
    }

    // Port 2 set up for the network as the port dialog does it.
    void Configure(uint8_t type, uint32_t address, const char16_t* networkId) {
        PortConfig config{};
        config.cbSize = kPortConfigSize;
        config.index = 1;
        config.connectionType = type;
        config.ipAddress = address;
        CopyToField(config.networkId, networkId);
        HANDLE admin = OpenXcv(SERVER_ACCESS_ADMINISTER);
        ASSERT_EQ(Xcv(admin, L"SetPort", &config, sizeof config, nullptr, 0), 0u);
        ClosePrinter(admin);
    }
};

const std::string kJob("TOKEN_HEADER\0network job \xff\r\n", 28);

TEST_F(NetworkJob, JobByAddressLandsOnTheServerAndIsMarkedSent) {
    Configure(ConnectionFixedIp, AddressValue(TestFtpServer::Address()), u"ZRV");
    TestFtpServer::Store(L"NEWFILE0.TMP", "waiting job");
    const JobResult r = RunJob(2, 51, kJob);
    EXPECT_TRUE(r.ok) << r.error << " " << NarrowText(Status(51));
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE1.TMP"), kJob);
    EXPECT_EQ(TestFtpServer::Count("USER anonymous"), 1);
    EXPECT_EQ(Commands(51), kSent);
    EXPECT_FALSE(Exists(SpoolFile(2)));
}

// A job whose first free-looking name the engraver will not store under
// goes under the next one, and so does every job after it.
TEST_F(NetworkJob, NameTheEngraverRefusesIsPassedOver) {
    Configure(ConnectionFixedIp, AddressValue(TestFtpServer::Address()), u"ZRV");
    TestFtpServer::StoreUnreadable(L"NEWFILE0.TMP");
    const JobResult r = RunJob(2, 53, kJob);
    EXPECT_TRUE(r.ok) << r.error << " " << NarrowText(Status(53));
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE1.TMP"), kJob);
    EXPECT_EQ(Commands(53), kSent);
}

TEST_F(NetworkJob, JobByNetworkIdLandsOnTheServer) {
    if (!TestFtpServer::NamesResolve()) GTEST_SKIP() << "network ids do not resolve here";
    Configure(ConnectionNetworkId, 0xFFFFFFFF, u"ZRV07");
    const JobResult r = RunJob(2, 52, kJob);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(TestFtpServer::Read(L"NEWFILE0.TMP"), kJob);
    EXPECT_EQ(Commands(52), kSent);
}

// A job the engraver did not take stays in the queue with the reason beside it.
TEST_F(NetworkJob, UndeliveredJobsStayQueuedWithTheirReason) {
    struct Case {
        const char* what;
        const char* mode;
        bool unreachable;
        DWORD error;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"server has no room for the job", "stor-full", false, ERROR_WRITE_FAULT,
         L"did not store the job (452"},
        {"connection lost while probing names", "probe-drop", false, ERROR_WRITE_FAULT,
         L"did not say which job names are free"},
        {"no server at the address", "", true, ERROR_UNKNOWN_PORT, L"cannot be reached"},
    };
    DWORD jobId = 60;
    for (const Case& c : cases) {
        TestFtpServer::Reset();
        TestFtpServer::SetMode(c.mode);
        const std::wstring host =
            c.unreachable ? TestFtpServer::UnreachableAddress() : TestFtpServer::Address();
        Configure(ConnectionFixedIp, AddressValue(host), u"ZRV");
        const JobResult r = RunJob(2, ++jobId, kJob);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_TRUE(Commands(jobId).empty()) << c.what;
        const std::wstring status = Status(jobId);
        EXPECT_NE(status.find(c.reason), std::wstring::npos) << c.what;
        EXPECT_NE(status.find(L"the engraver " + host), std::wstring::npos) << c.what;
        EXPECT_FALSE(TestFtpServer::Has(L"NEWFILE0.TMP")) << c.what;
        EXPECT_FALSE(Exists(SpoolFile(2))) << c.what;
    }
}

}  // namespace
}  // namespace klv
