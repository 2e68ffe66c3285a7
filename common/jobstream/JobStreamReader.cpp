/*
 * Checks and takes apart records in place, without allocating. ReadRecordAt frames the record at
 * an offset, and its size is what the parsers take next. Token text and payload are views into the
 * window, so the window must outlive them. Behind a record that IsPassThroughStart accepts the
 * bytes are unframed, and FindPassThroughEnd gives the offset where ReadRecordAt can go on.
 */
#include "common/jobstream/JobStreamReader.h"

#include <algorithm>
#include <cstring>

namespace klv {

RecordRead ReadRecordAt(const uint8_t* window, size_t length, size_t offset, JobRecordHead& head) {
    if (window == nullptr || offset >= length) return RecordRead::End;
    const size_t left = length - offset;
    if (left < sizeof head) return RecordRead::Malformed;
    std::memcpy(&head, window + offset, sizeof head);
    // Comparing with the bytes left, not with offset + size, keeps a huge size from wrapping. The
    // lower bound also means a caller stepping by head.size moves forward.
    if (head.size < sizeof head || head.size > left) return RecordRead::Malformed;
    return RecordRead::Ok;
}

bool ParseTokenRecord(const uint8_t* record, size_t size, TokenView& token) {
    TokenRecordHead head;
    if (record == nullptr || size < sizeof head) return false;
    std::memcpy(&head, record, sizeof head);
    if (head.type != JobRecordToken || head.dataLength > size - sizeof head) return false;
    const char* data = reinterpret_cast<const char*>(record + sizeof head);
    const void* nul = std::memchr(data, 0, head.dataLength);
    if (nul == nullptr) return false;
    const size_t textLength = static_cast<size_t>(static_cast<const char*>(nul) - data);
    token.text = std::string_view(data, textLength);
    token.payload = record + sizeof head + textLength + 1;
    // The NUL lies inside the data, so textLength is below dataLength and this cannot drop below
    // zero. The record's padding is not counted.
    token.payloadLength = head.dataLength - textLength - 1;
    return true;
}

bool PolylinePointCount(const uint8_t* record, size_t size, uint32_t& count) {
    PolylineRecordHead head;
    if (record == nullptr || size < sizeof head) return false;
    std::memcpy(&head, record, sizeof head);
    if (head.type != JobRecordPolyline) return false;
    // Dividing the room avoids a product that could wrap: a record of 52 bytes holds (52 - 28) / 8
    // = 3 points.
    if (head.count > (size - sizeof head) / sizeof(PolylinePoint)) return false;
    count = head.count;
    return true;
}

// Checks nothing itself: index must be below the count PolylinePointCount gave for the same
// record. The copy allows for a record at an unaligned address.
PolylinePoint PolylinePointAt(const uint8_t* record, uint32_t index) {
    PolylinePoint point;
    std::memcpy(&point, record + sizeof(PolylineRecordHead) + size_t{index} * sizeof point, sizeof point);
    return point;
}

namespace {

bool IsCommentRecord(const uint8_t* record, size_t size, std::string_view text) {
    TokenView token;
    return ParseTokenRecord(record, size, token) && token.text == text && token.payloadLength == 0;
}

}  // namespace

bool IsPassThroughStart(const uint8_t* record, size_t size) {
    // The size first: every other record of a page is told apart for nothing.
    constexpr size_t kStartRecordSize =
        TokenRecordSize(static_cast<uint32_t>(kPassThroughStartText.size()), 0);
    return size == kStartRecordSize && IsCommentRecord(record, size, kPassThroughStartText);
}

bool FindPassThroughEnd(const uint8_t* window, size_t length, size_t from, size_t& next,
                        PassThroughSearchMemo* memo) {
    if (window == nullptr || from > length) return false;
    // The closing comment is found by its text; its head lies just before it.
    constexpr size_t kTextOffset = sizeof(TokenRecordHead);
    const size_t endRecordSize = TokenRecordSize(static_cast<uint32_t>(kPassThroughEndText.size()), 0);
    // Room for the largest pass-through and one whole closing record behind it.
    const size_t searchEnd = std::min(length, from + kPassThroughMaxBytes + endRecordSize);
    // Heads a failed search has ruled out are not looked at again.
    size_t start = from;
    // The memo helps only if from lies inside its range, and it holds for one window only; another
    // window needs a fresh one.
    if (memo != nullptr && memo->from <= from && memo->to > from) start = std::min(memo->to, searchEnd);
    // Starting a head's length further on means a hit has room for its head at or after start, so
    // the subtraction below cannot wrap.
    const uint8_t* first = window + start + std::min(kTextOffset, searchEnd - start);
    const uint8_t* last = window + searchEnd;
    const auto* text = reinterpret_cast<const uint8_t*>(kPassThroughEndText.data());
    for (;;) {
        const uint8_t* hit = std::search(first, last, text, text + kPassThroughEndText.size());
        if (hit == last) break;
        const size_t at = static_cast<size_t>(hit - window) - kTextOffset;
        JobRecordHead head;
        // The application's bytes may contain the same text by chance, so a hit counts only when a
        // valid comment record frames it. Otherwise the search resumes one byte on.
        if (ReadRecordAt(window, length, at, head) == RecordRead::Ok &&
            IsCommentRecord(window + at, head.size, kPassThroughEndText)) {
            next = at + head.size;
            return true;
        }
        first = hit + 1;
    }
    // Every head whose text would end inside the searched bytes was looked at.
    const size_t clearTo = searchEnd >= kTextOffset + kPassThroughEndText.size()
                               ? searchEnd - kTextOffset - kPassThroughEndText.size() + 1
                               : 0;
    // With searchEnd 100, a head at 64 has its 24 text bytes end at 64 + 12 + 24 = 100, so clearTo
    // is 65. Storing from is right even after a skip, since the old range covered the gap.
    if (memo != nullptr && clearTo > from) *memo = {from, clearTo};
    return false;
}

}  // namespace klv
