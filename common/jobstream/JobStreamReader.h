#pragma once
// Reading job stream records out of a window of bytes (a mapped job file, a
// buffer). Every read is bounded by the window: a record that runs past its
// end or is too short to hold its own head is reported, never read past.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/jobstream/JobRecords.h"

namespace klv {

enum class RecordRead {
    Ok,         // head read, the whole record lies inside the window
    End,        // no bytes left in the window
    Malformed,  // a head cut short, a size below 8, or a record past the end
};

// The record at `offset` of a window of `length` bytes.
RecordRead ReadRecordAt(const uint8_t* window, size_t length, size_t offset, JobRecordHead& head);

// Parts of one token record; `record` points at its head and `size` is its
// record size (already checked against the window).
struct TokenView {
    std::string_view text;   // the keyword text up to its NUL
    const uint8_t* payload;  // directly behind the NUL
    size_t payloadLength;    // up to the end of the record's data
};

// False when the record is not a token record, its data length does not fit
// the record, or its text has no NUL inside the data.
bool ParseTokenRecord(const uint8_t* record, size_t size, TokenView& token);

// Points of a polyline record; false when the record cannot hold its count.
bool PolylinePointCount(const uint8_t* record, size_t size, uint32_t& count);
PolylinePoint PolylinePointAt(const uint8_t* record, uint32_t index);

// An application's pass-through escape puts its bytes into the page once,
// unframed, between two comment records. A reader steps over them: taken for
// records, their first eight bytes would be read as a record head and the
// rest of the page lost.
constexpr std::string_view kPassThroughStartText = "COMMENT(PASSTHROUGH START)";
constexpr std::string_view kPassThroughEndText = "COMMENT(PASSTHROUGH END)";
// The escape carries a 16-bit byte count.
constexpr size_t kPassThroughMaxBytes = 0xFFFF;

// True when the record (`size` bytes, checked against the window) is the
// comment that opens a pass-through.
bool IsPassThroughStart(const uint8_t* record, size_t size);
// What failed searches for a closing comment learned about a window: no
// closing comment starts at an offset in [from, to). With it a run of opening
// comments that are never closed costs one pass over their bytes rather than
// a search of up to 64 KiB each.
struct PassThroughSearchMemo {
    size_t from = 0;
    size_t to = 0;
};

// The offset just past the comment that closes a pass-through whose bytes
// begin at `from`: the first such comment lying whole in the window no more
// than kPassThroughMaxBytes after `from`. False when there is none.
bool FindPassThroughEnd(const uint8_t* window, size_t length, size_t from, size_t& next,
                        PassThroughSearchMemo* memo = nullptr);

}  // namespace klv
