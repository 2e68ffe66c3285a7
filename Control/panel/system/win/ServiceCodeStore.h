#pragma once
// Where the service access code is kept: its salted hash (ServiceCode.h) as
// the binary value "ServiceCode" of HKEY_LOCAL_MACHINE\Software\KLV\ZrvControl,
// a key that only administrators may change. An administrator sets it with
// "zrvcontrol /servicecode CODE" (and removes it with "/servicecode" alone);
// the program itself only reads it. Tests use a key of their own.
#include <windows.h>

#include <string>

namespace klv {

inline constexpr wchar_t kServiceCodeKey[] = L"Software\\KLV\\ZrvControl";
inline constexpr wchar_t kServiceCodeValue[] = L"ServiceCode";

class ServiceCodeStore {
public:
    explicit ServiceCodeStore(HKEY root = HKEY_LOCAL_MACHINE, const wchar_t* key = kServiceCodeKey);

    // Whether a code is set (a well-formed record is stored).
    bool IsSet() const;
    // Whether the typed entry opens the stored code; false while none is set.
    bool Opens(const std::u16string& typed) const;
    // Stores the code's hash with a fresh salt; false when the code is not
    // one (1 to 15 printable characters) or the key may not be written.
    bool Set(const std::u16string& code, uint32_t iterations = 0);
    // Removes the code; true when none is stored afterwards.
    bool Clear();

private:
    HKEY root_;
    std::wstring key_;
};

// The administrator's command line "/servicecode [CODE]": sets (or, without
// a code, removes) the code and returns true with the exit code in
// *exitCode; false for any other command line.
bool RunServiceCodeCommand(const wchar_t* commandLine, int* exitCode);

}  // namespace klv
