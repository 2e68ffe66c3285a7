#include "PortMon/mon/win/FtpUpload.h"

#include <utility>

#include "PortMon/mon/FtpNames.h"
#include "PortMon/mon/win/UploadHostLock.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

constexpr DWORD kReplyChars = 512;

// A WinINet handle closed through the calls that opened it.
class InternetHandle {
public:
    InternetHandle(WinInet& calls, HINTERNET handle) : calls_(calls), handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) calls_.Close(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return handle_; }

private:
    WinInet& calls_;
    HINTERNET handle_;
};

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

unsigned ReplyCode(const std::wstring& reply) {
    return FtpReplyCode(std::u16string_view(reinterpret_cast<const char16_t*>(reply.c_str()), reply.size()));
}

// The server's reply to the call that failed with `error`. WinINet keeps the
// thread's last reply, which after any other error is a reply of an earlier
// call, even of another session ("226 Transfer complete.").
std::wstring ReplyTo(WinInet& calls, DWORD error) {
    return error == ERROR_INTERNET_EXTENDED_ERROR ? calls.LastReply() : std::wstring();
}

bool IsNoSuchFile(DWORD error, const std::wstring& reply) {
    return error == ERROR_INTERNET_EXTENDED_ERROR && ReplyCode(reply) == kFtpFileUnavailable;
}

// A store the server refused for its name, not for want of room or a lost
// connection: a file of that name it would not send (so the probe took the
// name for free) and will not write over.
bool IsRefusedForItsName(DWORD error, const std::wstring& reply) {
    const unsigned code = ReplyCode(reply);
    return error == ERROR_INTERNET_EXTENDED_ERROR &&
           (code == kFtpFileUnavailable || code == kFtpFileNameNotAllowed);
}

UploadResult Failed(int code, UploadStep step, DWORD error, std::wstring reply = std::wstring()) {
    UploadResult result;
    result.code = code;
    result.failedAt = step;
    result.error = error;
    result.reply = std::move(reply);
    return result;
}

// Nothing to send: the file is gone or empty.
bool HasBytes(const wchar_t* path) {
    UniqueHandle file(CreateFileW(path, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    return GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0;
}

}  // namespace

HINTERNET WinInet::Open(const wchar_t* userAgent) {
    // Synchronous: every result below is read before the next step.
    return InternetOpenW(userAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
}

HINTERNET WinInet::Connect(HINTERNET session, const wchar_t* host) {
    return InternetConnectW(session, host, kEngraverFtpPort, L"anonymous", nullptr, INTERNET_SERVICE_FTP, 0,
                            0);
}

HINTERNET WinInet::OpenRemoteFile(HINTERNET connection, const wchar_t* name) {
    return FtpOpenFileW(connection, name, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, 0);
}

BOOL WinInet::PutFile(HINTERNET connection, const wchar_t* localPath, const wchar_t* remoteName) {
    return FtpPutFileW(connection, localPath, remoteName, FTP_TRANSFER_TYPE_BINARY, 0);
}

void WinInet::Close(HINTERNET handle) { InternetCloseHandle(handle); }

BOOL WinInet::SetOption(HINTERNET session, DWORD option, DWORD value) {
    return InternetSetOptionW(session, option, &value, sizeof value);
}

std::wstring WinInet::LastReply() {
    const DWORD error = GetLastError();
    wchar_t text[kReplyChars] = {};
    DWORD chars = kReplyChars;
    DWORD replyError = 0;
    if (!InternetGetLastResponseInfoW(&replyError, text, &chars)) text[0] = L'\0';
    text[kReplyChars - 1] = L'\0';
    SetLastError(error);
    return text;
}

void WinInet::Pause(DWORD milliseconds) { Sleep(milliseconds); }

WinInet& SystemWinInet() {
    static WinInet calls;
    return calls;
}

NameSearch FindFreeRemoteName(WinInet& calls, HINTERNET connection, unsigned& number, UploadResult& result) {
    for (; number < kRemoteNameCount; ++number) {
        HINTERNET remote = calls.OpenRemoteFile(connection, W(RemoteJobName(number)));
        if (remote != nullptr) {
            calls.Close(remote);
            continue;  // taken
        }
        const DWORD error = GetLastError();
        std::wstring reply = ReplyTo(calls, error);
        if (!IsNoSuchFile(error, reply)) {
            result = Failed(kUploadNotStored, UploadStep::NameProbe, error, std::move(reply));
            return NameSearch::ProbeFailed;
        }
        return NameSearch::Free;
    }
    // Overwriting one would destroy a job the engraver has not run yet.
    result = Failed(kUploadNotStored, UploadStep::NoFreeName, ERROR_FILE_EXISTS);
    return NameSearch::AllTaken;
}

UploadResult UploadSpoolFile(WinInet& calls, const wchar_t* userAgent, const wchar_t* host,
                             const wchar_t* path) {
    if (!HasBytes(path)) return UploadResult();
    // From before the probe that finds a name free until the store under it
    // ends; the whole session, so that a job waiting for its turn holds no
    // idle session the server may drop or count against its limit.
    const UploadHostLock hostLock(host);
    if (!hostLock.Held()) return Failed(kUploadNotStored, UploadStep::HostBusy, ERROR_BUSY);
    InternetHandle session(calls, calls.Open(userAgent));
    if (session.Get() == nullptr) return Failed(kUploadNotReached, UploadStep::Session, GetLastError());
    // A timeout that cannot be set leaves the system's default: no reason to
    // keep the job from the engraver.
    calls.SetOption(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    calls.SetOption(session.Get(), INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs);
    calls.SetOption(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);

    HINTERNET opened = nullptr;
    for (int attempt = 1;; ++attempt) {
        opened = calls.Connect(session.Get(), host);
        if (opened != nullptr) break;
        const DWORD error = GetLastError();
        if (error != ERROR_REMOTE_SESSION_LIMIT_EXCEEDED || attempt == kConnectAttempts)
            return Failed(kUploadNotReached, UploadStep::Connect, error, ReplyTo(calls, error));
        calls.Pause(kConnectRetryPauseMs);
    }
    InternetHandle connection(calls, opened);

    UploadResult refused;  // the last store refused for its name
    for (unsigned number = 0; number < kRemoteNameCount; ++number) {
        UploadResult result;
        const NameSearch search = FindFreeRemoteName(calls, connection.Get(), number, result);
        if (search == NameSearch::ProbeFailed) return result;
        // Its answer says more than "no free name" when a refusal used up the last one.
        if (search == NameSearch::AllTaken) return refused.failedAt == UploadStep::Put ? refused : result;
        const std::u16string remoteName = RemoteJobName(number);
        if (calls.PutFile(connection.Get(), path, W(remoteName))) {
            result.remoteName = W(remoteName);
            return result;
        }
        const DWORD error = GetLastError();
        std::wstring reply = ReplyTo(calls, error);
        const bool nextName = IsRefusedForItsName(error, reply);
        refused = Failed(kUploadNotStored, UploadStep::Put, error, std::move(reply));
        if (!nextName) return refused;
    }
    return refused;
}

}  // namespace klv
