/*
 * Stores registry values in nested maps, by key and then by name, as raw bytes with a tag for
 * their type. The Set methods go through the same Write overrides that code under test uses, so a
 * value set up by a test reads back like a written one. Tests can also look at the map directly.
 */
#pragma once
// An in-memory registry for the motion parameter overrides.
#include <cstring>
#include <map>
#include <vector>

#include "Control/motion/MotionRegistry.h"

namespace klv {

class FakeMotionRegistry final : public MotionRegistry {
public:
    struct Value {
        bool dword;
        std::vector<unsigned char> bytes;
        // Lets whole key maps be compared, for example before and after an operation.
        bool operator==(const Value&) const = default;
    };
    std::map<std::u16string, std::map<std::u16string, Value>> keys;

    void SetDword(const std::u16string& key, const std::u16string& name, uint32_t v) {
        WriteDword(key, name, v);
    }
    void SetReal(const std::u16string& key, const std::u16string& name, double v) {
        WriteBinary(key, name, &v, sizeof v);
    }

    bool ReadDword(const std::u16string& key, const std::u16string& name, uint32_t& value) override {
        const Value* v = find(key, name);
        // A value of the other type or another size counts as missing, and the caller's variable
        // keeps what it held.
        if (!v || !v->dword || v->bytes.size() != sizeof value) return false;
        std::memcpy(&value, v->bytes.data(), sizeof value);
        return true;
    }
    bool ReadBinary(const std::u16string& key, const std::u16string& name, void* data, size_t size) override {
        const Value* v = find(key, name);
        if (!v || v->dword || v->bytes.size() != size) return false;
        std::memcpy(data, v->bytes.data(), size);
        return true;
    }
    bool WriteDword(const std::u16string& key, const std::u16string& name, uint32_t value) override {
        // Creates the key and the name when they are new; an existing value is replaced along with
        // its type.
        Value& v = keys[key][name];
        v.dword = true;
        v.bytes.assign(reinterpret_cast<unsigned char*>(&value),
                       reinterpret_cast<unsigned char*>(&value) + 4);
        return true;
    }
    bool WriteBinary(const std::u16string& key, const std::u16string& name, const void* data,
                     size_t size) override {
        Value& v = keys[key][name];
        v.dword = false;
        v.bytes.assign(static_cast<const unsigned char*>(data),
                       static_cast<const unsigned char*>(data) + size);
        return true;
    }

private:
    const Value* find(const std::u16string& key, const std::u16string& name) const {
        // Looks up with find() because operator[] would add an empty entry on a mere read.
        auto k = keys.find(key);
        if (k == keys.end()) return nullptr;
        auto v = k->second.find(name);
        return v == k->second.end() ? nullptr : &v->second;
    }
};

}  // namespace klv
