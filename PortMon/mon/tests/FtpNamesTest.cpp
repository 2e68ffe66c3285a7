/*
 * Checks the naming and reply parsing helpers by comparing their results with fixed strings and
 * numbers, with no server involved.
 */
#include <gtest/gtest.h>

#include "PortMon/mon/FtpNames.h"
#include "common/base/Utf16.h"

namespace klv {
namespace {

TEST(FtpNames, RemoteNamesRunFromZeroTo999) {
    EXPECT_EQ(RemoteJobName(0), u"NEWFILE0.TMP");
    EXPECT_EQ(RemoteJobName(2), u"NEWFILE2.TMP");
    // The highest number is one below kRemoteNameCount, because the count includes NEWFILE0.TMP.
    EXPECT_EQ(RemoteJobName(kRemoteNameCount - 1), u"NEWFILE999.TMP");
}

TEST(FtpNames, ReplyCodeTable) {
    struct Case {
        const char16_t* reply;
        unsigned code;
    };
    // A code counts only when three digits open the reply and no fourth follows, so "5500" gives 0
    // while a bare "550" and "550-" give 550.
    const Case cases[] = {
        {u"550 No such file or directory.", 550},
        {u"550-First line\r\n550 Last line", 550},
        {u"450 File busy, try later.", 450},
        {u"200 Active data connection established.", 200},
        {u"550", 550},
        {u"5500 not a reply", 0},
        {u"55", 0},
        {u"", 0},
        {u"No reply", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FtpReplyCode(c.reply), c.code) << ToUtf8(c.reply);
}

TEST(FtpNames, UploadHostByConnectionType) {
    PortConfig config{};
    CopyToField(config.networkId, u"ZRV07");
    // 16820416 is 0x0100A8C0, and its lowest byte is the first part of the address: 192, 168, 0,
    // 1.
    config.ipAddress = 16820416;
    config.connectionType = ConnectionNetworkId;
    EXPECT_EQ(UploadHost(config), u"ZRV07");
    config.connectionType = ConnectionFixedIp;
    EXPECT_EQ(UploadHost(config), u"192.168.0.1");
    config.connectionType = ConnectionUsb;
    EXPECT_EQ(UploadHost(config), u"");
    config.connectionType = ConnectionNetworkId;
    CopyToField(config.networkId, u"");
    EXPECT_EQ(UploadHost(config), u"") << "no network id, no host";
}

}  // namespace
}  // namespace klv
