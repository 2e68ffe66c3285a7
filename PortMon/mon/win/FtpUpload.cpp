#include "PortMon/mon/win/FtpUpload.h"

#include <utility>

#include "PortMon/mon/FtpNames.h"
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

bool IsNoSuchFile(DWORD error, const std::wstring& reply) {
    return error == ERROR_INTERNET_EXTENDED_ERROR &&
           FtpReplyCode(std::u16string_view(reinterpret_cast<const char16_t*>(reply.c_str()),
                                            reply.size())) == kFtpFileUnavailable;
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

NameSearch FindFreeRemoteName(WinInet& calls, HINTERNET connection, wchar_t* name, UploadResult& result) {
    for (unsigned number = 0; number < kRemoteNameCount; ++number) {
        const std::u16string candidate = RemoteJobName(number);
        HINTERNET remote = calls.OpenRemoteFile(connection, W(candidate));
        if (remote != nullptr) {
            calls.Close(remote);
            continue;  // taken
        }
        const DWORD error = GetLastError();
        std::wstring reply = calls.LastReply();
        if (!IsNoSuchFile(error, reply)) {
            result = Failed(kUploadNotStored, UploadStep::NameProbe, error, std::move(reply));
            return NameSearch::ProbeFailed;
        }
        wmemcpy(name, W(candidate), candidate.size() + 1);
        return NameSearch::Free;
    }
    // Overwriting one would destroy a job the engraver has not run yet.
    result = Failed(kUploadNotStored, UploadStep::NoFreeName, ERROR_FILE_EXISTS);
    return NameSearch::AllTaken;
}

UploadResult UploadSpoolFile(WinInet& calls, const wchar_t* userAgent, const wchar_t* host,
                             const wchar_t* path) {
    if (!HasBytes(path)) return UploadResult();
    InternetHandle session(calls, calls.Open(userAgent));
    if (session.Get() == nullptr) return Failed(kUploadNotReached, UploadStep::Session, GetLastError());

    HINTERNET opened = nullptr;
    for (int attempt = 1;; ++attempt) {
        opened = calls.Connect(session.Get(), host);
        if (opened != nullptr) break;
        const DWORD error = GetLastError();
        if (error != ERROR_REMOTE_SESSION_LIMIT_EXCEEDED || attempt == kConnectAttempts)
            return Failed(kUploadNotReached, UploadStep::Connect, error, calls.LastReply());
        calls.Pause(kConnectRetryPauseMs);
    }
    InternetHandle connection(calls, opened);

    UploadResult result;
    wchar_t remoteName[MAX_PATH] = {};
    if (FindFreeRemoteName(calls, connection.Get(), remoteName, result) != NameSearch::Free) return result;
    if (!calls.PutFile(connection.Get(), path, remoteName)) {
        const DWORD error = GetLastError();
        return Failed(kUploadNotStored, UploadStep::Put, error, calls.LastReply());
    }
    result.remoteName = remoteName;
    return result;
}

}  // namespace klv
