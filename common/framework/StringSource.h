#pragma once
// Where helpers that show text get their string resources from. The control
// panel hands in its localised strings; tests hand in a table of their own.
#include <cstdint>

namespace klv {

class StringSource {
public:
    // Copies the text of the string id into the buffer (terminated, cut to
    // the capacity in characters) and returns its length; 0 when the id has
    // no text. What lands in the buffer on 0 is up to the source.
    virtual int Load(uint32_t id, char16_t* buffer, int capacity) const = 0;

protected:
    ~StringSource() = default;
};

}  // namespace klv
