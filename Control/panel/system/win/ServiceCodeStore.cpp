/*
 * Keeps the service code's record in one registry value and handles the command line that sets or
 * removes it. Set draws a salt, builds the record and writes it; IsSet and Opens share ReadRecord,
 * which reads the registry anew on each call, so a changed code counts without a restart.
 * RunServiceCodeCommand works on the default store and reports the outcome as an exit code.
 */
#include "Control/panel/system/win/ServiceCodeStore.h"

#include <windows.h>
#include <wincrypt.h>

#include "Control/panel/system/ServiceCode.h"
#include "common/base/win/UniqueHandle.h"
#include "common/framework/win/Registry.h"

namespace klv {
namespace {

constexpr wchar_t kCommand[] = L"/servicecode";
constexpr int kExitDone = 0, kExitRefused = 1;

bool ReadRecord(HKEY root, const std::wstring& key, ServiceCodeRecord& record) {
    uint8_t bytes[kServiceCodeRecordBytes + 1] = {};  // one more: a longer value is no record
    DWORD type = 0, read = 0;
    if (!ReadRegistryValue(root, key.c_str(), kServiceCodeValue, bytes, sizeof bytes, &type, &read))
        return false;
    return type == REG_BINARY && ParseServiceCode(bytes, read, record);
}

// The salt comes from the system's random source; the CryptoAPI one is the
// one every supported Windows has (XP has no BCrypt).
bool FillRandom(uint8_t* bytes, DWORD size) {
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, so the account needs none;
    // CRYPT_SILENT keeps the provider from showing any window.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    const bool filled = CryptGenRandom(provider, size, bytes) != FALSE;
    CryptReleaseContext(provider, 0);
    return filled;
}

}  // namespace

ServiceCodeStore::ServiceCodeStore(HKEY root, const wchar_t* key) : root_(root), key_(key) {}

bool ServiceCodeStore::IsSet() const {
    ServiceCodeRecord record;
    return ReadRecord(root_, key_, record);
}

bool ServiceCodeStore::Opens(const std::u16string& typed) const {
    ServiceCodeRecord record;
    return ReadRecord(root_, key_, record) && ServiceCodeMatches(record, typed);
}

bool ServiceCodeStore::Set(const std::u16string& code, uint32_t iterations) {
    uint8_t salt[kServiceCodeSaltBytes] = {};
    if (!FillRandom(salt, sizeof salt)) return false;
    ServiceCodeRecord record;
    if (!MakeServiceCodeRecord(code, salt, iterations != 0 ? iterations : kServiceCodeIterations, record))
        return false;
    const auto bytes = SerializeServiceCode(record);
    return WriteRegistryValue(root_, key_.c_str(), kServiceCodeValue, bytes.data(),
                              static_cast<DWORD>(bytes.size()), REG_BINARY);
}

bool ServiceCodeStore::Clear() {
    UniqueRegistryKey key;
    const LONG opened = RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE, key.Put());
    // A missing key means there is no code to remove, which counts as success; the same holds for
    // a missing value below.
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    const LONG status = RegDeleteValueW(key.Get(), kServiceCodeValue);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool RunServiceCodeCommand(const wchar_t* commandLine, int* exitCode) {
    if (commandLine == nullptr) return false;
    std::wstring line(commandLine);
    const size_t start = line.find_first_not_of(L' ');
    if (start == std::wstring::npos) return false;
    line.erase(0, start);
    // The array's 13 elements include the ending zero, which leaves 12 characters to match. The
    // character at index 12, if there is one, must then be a space, so "/servicecodes" is turned
    // down.
    const size_t commandChars = sizeof kCommand / sizeof kCommand[0] - 1;
    if (line.size() < commandChars || _wcsnicmp(line.c_str(), kCommand, commandChars) != 0) return false;
    if (line.size() > commandChars && line[commandChars] != L' ') return false;
    std::wstring code = line.substr(commandChars);
    // With nothing but spaces left, find_first_not_of gives npos and erase removes the lot, so the
    // empty code leads to Clear. Otherwise "  ab 12 " becomes "ab 12": inner spaces stay.
    code.erase(0, code.find_first_not_of(L' '));
    while (!code.empty() && code.back() == L' ') code.pop_back();
    ServiceCodeStore store;
    const bool done = code.empty() ? store.Clear() : store.Set(std::u16string(code.begin(), code.end()));
    *exitCode = done ? kExitDone : kExitRefused;
    // True means the command was recognised, even when the store refused it; *exitCode is written
    // only on this path.
    return true;
}

}  // namespace klv
