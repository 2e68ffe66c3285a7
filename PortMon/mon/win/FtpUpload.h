#pragma once
// The upload of a finished network job to the engraver's own FTP server:
// anonymous, on port 21, as a new file with the first free name.
#include <windows.h>
#include <wininet.h>

#include <string>

namespace klv {

// The WinINet calls of one upload, one virtual each, so that a test can stand
// in front of them (the server's "too many sessions" error cannot be had from
// a real server). Failures leave their error in GetLastError.
class WinInet {
public:
    virtual ~WinInet() = default;
    virtual HINTERNET Open(const wchar_t* userAgent);
    virtual HINTERNET Connect(HINTERNET session, const wchar_t* host);
    // Opens a remote file for reading: the probe whether a name is taken.
    virtual HINTERNET OpenRemoteFile(HINTERNET connection, const wchar_t* name);
    virtual BOOL PutFile(HINTERNET connection, const wchar_t* localPath, const wchar_t* remoteName);
    virtual void Close(HINTERNET handle);
    // Sets a number option (a timeout) of the session and what it opens.
    virtual BOOL SetOption(HINTERNET session, DWORD option, DWORD value);
    // The server's last reply on this thread ("550 No such file.").
    virtual std::wstring LastReply();
    virtual void Pause(DWORD milliseconds);
};

// The calls as the system makes them.
WinInet& SystemWinInet();

// The user agent is the monitor's name; port 21 is where the engravers listen.
constexpr INTERNET_PORT kEngraverFtpPort = INTERNET_DEFAULT_FTP_PORT;
// A server with all its sessions taken answers at once; it is asked again
// 50 ms later, 60 times in all (about 3 s) before the job fails.
constexpr int kConnectAttempts = 60;
constexpr DWORD kConnectRetryPauseMs = 50;
// Without these a host that drops packets holds the spooler's thread of the
// job for the system's defaults. An engraver on the local network answers a
// connection within milliseconds: 10 s allows for a waking engraver and a
// crowded network.
constexpr DWORD kConnectTimeoutMs = 10000;
// The engraver's server answers each command at once and takes the job as
// fast as the network carries it: 30 s of silence means it is gone.
constexpr DWORD kSendTimeoutMs = 30000;
constexpr DWORD kReceiveTimeoutMs = 30000;

enum UploadCode {
    kUploadDone = 0,         // the job was stored, or there was nothing to send
    kUploadNotReached = -1,  // no WinINet session, or the server could not be reached
    kUploadNotStored = -2,   // the server was reached but did not take the job
};

// HostBusy: another job's upload to the same engraver did not end in time.
enum class UploadStep { None, Session, HostBusy, Connect, NameProbe, NoFreeName, Put };

struct UploadResult {
    int code = kUploadDone;
    UploadStep failedAt = UploadStep::None;
    DWORD error = 0;          // the error of the failed step
    std::wstring reply;       // the server's reply to the failed step
    std::wstring remoteName;  // where the job was stored
};

// Sends the spool file at `path` to `host` under the first free name, one
// upload at a time per host within the process (UploadHostLock). A name the
// server answers "no such file" for but refuses to store under (a file it
// has but will not send) is passed over for the next free one. An empty or
// missing file makes no connection.
UploadResult UploadSpoolFile(WinInet& calls, const wchar_t* userAgent, const wchar_t* host,
                             const wchar_t* path);

enum class NameSearch {
    Free,        // `number` is the first name from it on the server does not have
    AllTaken,    // every one of the names from `number` on is in use
    ProbeFailed  // a probe failed for another reason than "no such file"
};

// The first of NEWFILE<number>.TMP .. NEWFILE999.TMP that the server does
// not have, into `number`. Only the server's "no such file" answer (error
// 12003 with reply 550) frees a name: a probe that fails otherwise leaves
// the search with ProbeFailed, its error and reply in `result`.
NameSearch FindFreeRemoteName(WinInet& calls, HINTERNET connection, unsigned& number, UploadResult& result);

}  // namespace klv
