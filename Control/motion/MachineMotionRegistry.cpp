// The motion parameter overrides in HKEY_LOCAL_MACHINE, with plain registry
// calls; meant to move onto the shared registry helpers once they exist.
#include <windows.h>

#include "MotionRegistry.h"

namespace klv {
namespace {

// Works because wchar_t is 16 bits wide on Windows. The pointer belongs to the string and is valid
// only while that lives unchanged.
const wchar_t* wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Succeeds only when the stored value has exactly the expected type and size, so a value of
// another layout counts as missing.
bool read_value(const std::u16string& key, const std::u16string& name, DWORD expectedType,
                void* data, DWORD size)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(key), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    // Goes in as the room in data and comes back as the stored size. A larger value makes the
    // query fail; a smaller one is copied and then refused by the size check, so data can be
    // changed even though the result is false.
    DWORD got = size;
    const LONG rc = RegQueryValueExW(handle, wide(name), nullptr, &type, static_cast<BYTE*>(data), &got);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS && type == expectedType && got == size;
}

bool write_value(const std::u16string& key, const std::u16string& name, DWORD type,
                 const void* data, DWORD size)
{
    HKEY handle = nullptr;
    // Opens the key, or creates it with its missing parents, and keeps it across restarts. Without
    // write access to the machine hive this fails and the caller gets false.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(key), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExW(handle, wide(name), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

class MachineMotionRegistry final : public MotionRegistry {
public:
    bool ReadDword(const std::u16string& key, const std::u16string& name, uint32_t& value) override
    {
        // Read into a local first, so value keeps its old content when the read fails.
        DWORD raw = 0;
        if (!read_value(key, name, REG_DWORD, &raw, sizeof raw))
            return false;
        value = raw;
        return true;
    }
    bool ReadBinary(const std::u16string& key, const std::u16string& name, void* data, size_t size) override
    {
        // Here the caller's buffer is filled directly: after a false result its content must not
        // be relied on.
        return read_value(key, name, REG_BINARY, data, static_cast<DWORD>(size));
    }
    bool WriteDword(const std::u16string& key, const std::u16string& name, uint32_t value) override
    {
        const DWORD raw = value;
        return write_value(key, name, REG_DWORD, &raw, sizeof raw);
    }
    bool WriteBinary(const std::u16string& key, const std::u16string& name, const void* data, size_t size) override
    {
        return write_value(key, name, REG_BINARY, data, static_cast<DWORD>(size));
    }
};

} // namespace

// The object holds no open key, since each call opens and closes its own.
std::unique_ptr<MotionRegistry> make_machine_motion_registry()
{
    return std::make_unique<MachineMotionRegistry>();
}

} // namespace klv
