#pragma once
// Where the motion parameter overrides are kept: HKEY_LOCAL_MACHINE on
// Windows, a stand-in in tests. Keys are paths below HKEY_LOCAL_MACHINE.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace klv {

class MotionRegistry {
public:
    virtual ~MotionRegistry() = default;
    // A REG_DWORD value; false when the key or value is missing or not 4 bytes.
    virtual bool ReadDword(const std::u16string& key, const std::u16string& name, uint32_t& value) = 0;
    // A REG_BINARY value of exactly size bytes.
    virtual bool ReadBinary(const std::u16string& key, const std::u16string& name, void* data,
                            size_t size) = 0;
    // Creates the key when missing.
    virtual bool WriteDword(const std::u16string& key, const std::u16string& name, uint32_t value) = 0;
    virtual bool WriteBinary(const std::u16string& key, const std::u16string& name, const void* data,
                             size_t size) = 0;
};

#ifdef _WIN32
// The machine registry (HKEY_LOCAL_MACHINE).
std::unique_ptr<MotionRegistry> make_machine_motion_registry();
#endif

}  // namespace klv
