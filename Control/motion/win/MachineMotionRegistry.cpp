// The motion parameter overrides in HKEY_LOCAL_MACHINE.
#include <windows.h>

#include "Control/motion/MotionRegistry.h"
#include "common/framework/win/Registry.h"

namespace klv {
namespace {

// Reads UTF-16 text as wchar_t, which is also 16 bits wide on Windows. The pointer goes into the
// string's own buffer, so it holds only while that string lives unchanged.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A value counts only when it has the expected type and exactly the field's size.
bool read_value(const std::u16string& key, const std::u16string& name, DWORD expectedType, void* data,
                DWORD size) {
    DWORD type = 0;
    DWORD got = 0;
    // Type and size are compared only after a successful read. A REG_DWORD of 4 bytes passes for a
    // DWORD field; a REG_BINARY of 4 bytes does not.
    return ReadRegistryValue(HKEY_LOCAL_MACHINE, wide(key), wide(name), data, size, &type, &got) &&
           type == expectedType && got == size;
}

bool write_value(const std::u16string& key, const std::u16string& name, DWORD type, const void* data,
                 DWORD size) {
    return WriteRegistryValue(HKEY_LOCAL_MACHINE, wide(key), wide(name), data, size, type);
}

class MachineMotionRegistry final : public MotionRegistry {
public:
    bool ReadDword(const std::u16string& key, const std::u16string& name, uint32_t& value) override {
        // The read goes into a local, so the caller's value keeps its old content when false is
        // returned. ReadBinary differs: it hands the caller's buffer straight to the read, before
        // type and size are checked.
        DWORD raw = 0;
        if (!read_value(key, name, REG_DWORD, &raw, sizeof raw)) return false;
        value = raw;
        return true;
    }
    bool ReadBinary(const std::u16string& key, const std::u16string& name, void* data, size_t size) override {
        return read_value(key, name, REG_BINARY, data, static_cast<DWORD>(size));
    }
    bool WriteDword(const std::u16string& key, const std::u16string& name, uint32_t value) override {
        // The registry call takes an address and a byte count, so the number is first put into a
        // DWORD.
        const DWORD raw = value;
        return write_value(key, name, REG_DWORD, &raw, sizeof raw);
    }
    bool WriteBinary(const std::u16string& key, const std::u16string& name, const void* data,
                     size_t size) override {
        return write_value(key, name, REG_BINARY, data, static_cast<DWORD>(size));
    }
};

}  // namespace

std::unique_ptr<MotionRegistry> make_machine_motion_registry() {
    return std::make_unique<MachineMotionRegistry>();
}

}  // namespace klv
