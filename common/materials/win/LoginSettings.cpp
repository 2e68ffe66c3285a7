/*
 * Reads the database user and password from one registry key into a DatabaseLogin. Each value is
 * fetched as raw bytes by ReadValue; then the user is converted to the process code page and the
 * password is unprotected. A missing key or value counts as success and keeps what login already
 * holds, while a value that is present but unusable makes the whole read fail.
 */
#include "common/materials/win/LoginSettings.h"

#include <wincrypt.h>

#include <string>

#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

// Longest user name the connection block carries.
constexpr DWORD kUserNameBytes = 256 * sizeof(wchar_t);

enum class ValueRead { kMissing, kRead, kUnreadable };

ValueRead ReadValue(HKEY key, const wchar_t* name, DWORD wantedType, std::string& bytes) {
    DWORD type = 0;
    DWORD size = 0;
    // This first query gets only the type and size, so a wrong type is refused before any data is
    // copied.
    const LONG probe = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (probe == ERROR_FILE_NOT_FOUND) return ValueRead::kMissing;
    if (probe != ERROR_SUCCESS || type != wantedType) return ValueRead::kUnreadable;
    bytes.assign(size, '\0');
    if (size > 0 && RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()),
                                     &size) != ERROR_SUCCESS) {
        WipeText(bytes);
        return ValueRead::kUnreadable;
    }
    // The second query puts the number of bytes it really read into size.
    bytes.resize(size);
    return ValueRead::kRead;
}

bool ToCodePage(const wchar_t* text, int length, std::string& narrow) {
    // WideCharToMultiByte treats a zero length as an error, so empty text is handled here.
    if (length == 0) {
        narrow.clear();
        return true;
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    narrow.assign(size_t(bytes), '\0');
    return WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), bytes, nullptr, nullptr) == bytes;
}

bool ReadUser(HKEY key, DatabaseLogin& login) {
    std::string bytes;
    switch (ReadValue(key, kDatabaseUserValue, REG_SZ, bytes)) {
    case ValueRead::kMissing: return true;
    case ValueRead::kUnreadable: return false;
    case ValueRead::kRead: break;
    }
    if (bytes.size() > kUserNameBytes) return false;
    // ENGRAVER stored with its NUL is 18 bytes, which gives 9 wide characters, and 8 once the
    // trailing NUL is dropped.
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty()) wide.assign(reinterpret_cast<const wchar_t*>(bytes.data()), wide.size());
    while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
    if (wide.empty()) return true;  // an empty value means the default user
    return ToCodePage(wide.data(), int(wide.size()), login.user);
}

bool ReadPassword(HKEY key, DatabaseLogin& login) {
    std::string sealed;
    switch (ReadValue(key, kDatabasePasswordValue, REG_BINARY, sealed)) {
    case ValueRead::kMissing: return true;
    case ValueRead::kUnreadable: return false;
    case ValueRead::kRead: break;
    }
    DATA_BLOB in = {DWORD(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    DATA_BLOB out = {};
    const bool opened =
        CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    WipeText(sealed);
    if (!opened) return false;
    WipeText(login.password);
    login.password.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The output buffer is this function's to release. The clear password is wiped first, because
    // LocalFree does not promise to erase the memory.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

}  // namespace

bool ReadDatabaseLogin(HKEY root, const wchar_t* keyName, DatabaseLogin& login) {
    UniqueRegistryKey key;
    const LONG opened = RegOpenKeyExW(root, keyName, 0, KEY_QUERY_VALUE, key.Put());
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    // The user is stored before the password is tried, so a false result can still leave
    // login.user changed.
    return ReadUser(key.Get(), login) && ReadPassword(key.Get(), login);
}

}  // namespace klv
