#include "common/jobstream/JobStreamReader.h"

#include <cstring>

namespace klv {

RecordRead ReadRecordAt(const uint8_t* window, size_t length, size_t offset, JobRecordHead& head) {
    if (window == nullptr || offset >= length) return RecordRead::End;
    const size_t left = length - offset;
    if (left < sizeof head) return RecordRead::Malformed;
    std::memcpy(&head, window + offset, sizeof head);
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
    token.payloadLength = head.dataLength - textLength - 1;
    return true;
}

bool PolylinePointCount(const uint8_t* record, size_t size, uint32_t& count) {
    PolylineRecordHead head;
    if (record == nullptr || size < sizeof head) return false;
    std::memcpy(&head, record, sizeof head);
    if (head.type != JobRecordPolyline) return false;
    if (head.count > (size - sizeof head) / sizeof(PolylinePoint)) return false;
    count = head.count;
    return true;
}

PolylinePoint PolylinePointAt(const uint8_t* record, uint32_t index) {
    PolylinePoint point;
    std::memcpy(&point, record + sizeof(PolylineRecordHead) + size_t{index} * sizeof point, sizeof point);
    return point;
}

}  // namespace klv
