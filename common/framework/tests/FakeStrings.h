#pragma once
// A string source over a small table, for tests of helpers that load texts.
#include <map>
#include <string>

#include "common/base/Utf16.h"
#include "common/framework/StringSource.h"

namespace klv {

class FakeStrings : public StringSource {
public:
    FakeStrings(std::initializer_list<std::pair<const uint32_t, std::u16string>> texts) : texts_(texts) {}

    int Load(uint32_t id, char16_t* buffer, int capacity) const override {
        const auto it = texts_.find(id);
        if (it == texts_.end() || capacity <= 0) return 0;
        CopyToField(buffer, static_cast<size_t>(capacity), it->second);
        return static_cast<int>(BoundedLength(buffer, static_cast<size_t>(capacity)));
    }

private:
    std::map<uint32_t, std::u16string> texts_;
};

}  // namespace klv
