#pragma once
// What the engraver's FTP server is told and answers: the names a job may be
// stored under and the reply codes the upload acts on.
#include <string>
#include <string_view>

#include "PortMon/mon/PortConfig.h"

namespace klv {

// Jobs are stored as NEWFILE0.TMP .. NEWFILE999.TMP: the engraver takes them
// in number order and removes each once it has run it.
constexpr unsigned kRemoteNameCount = 1000;

// The server's reply to a request for a file it does not have, or may not
// read or write.
constexpr unsigned kFtpFileUnavailable = 550;
// The server's refusal to store under a name (one that exists and may not be
// written over, for one).
constexpr unsigned kFtpFileNameNotAllowed = 553;

// "NEWFILE<number>.TMP".
std::u16string RemoteJobName(unsigned number);

// The three-digit code that opens a server reply ("550 No such file." gives
// 550); 0 when the text does not start with one.
unsigned FtpReplyCode(std::u16string_view reply);

// The host a network port's jobs go to: the network id (type 1) or the
// address written "a.b.c.d" (type 2); empty for other types and for a
// network id that is not set.
std::u16string UploadHost(const PortConfig& config);

}  // namespace klv
