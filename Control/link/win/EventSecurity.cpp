/*
 * Builds the security attributes by way of text: the process token gives the user's SID, the SID
 * goes into an SDDL string, and Windows turns that into a descriptor. A failure at any step leaves
 * the descriptor null, which is how callers learn of it.
 */
#include "Control/link/win/EventSecurity.h"

#include <sddl.h>

#include <string>

#include "common/base/win/UniqueHandle.h"

namespace klv {

namespace {

std::wstring CurrentUserSid() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put())) return {};
    std::wstring text;
    DWORD size = 0;
    // This call only asks for the size and is expected to fail; a size still 0 means there is
    // nothing to read.
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size != 0) {
        std::string buffer(size, '\0');
        if (GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
            // The SID pointer leads into the buffer, so the text is made while the buffer lives.
            auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
            LPWSTR sid = nullptr;
            if (ConvertSidToStringSidW(user->User.Sid, &sid)) {
                text = sid;
                LocalFree(sid);
            }
        }
    }
    return text;
}

}  // namespace

EventSecurity::EventSecurity() {
    const std::wstring sid = CurrentUserSid();
    if (sid.empty()) return;
    // Protected DACL: full access for the system and for this user only.
    const std::wstring sddl = L"D:P(A;;GA;;;SY)(A;;GA;;;" + sid + L")";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_,
                                                              nullptr)) {
        descriptor_ = nullptr;
        return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

EventSecurity::~EventSecurity() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
}

}  // namespace klv
