/*
 * Builds the heads and fixed records that the writers put into the stream. Each one starts zeroed,
 * so reserved fields and padding words go out as zero.
 */
#include "common/jobstream/JobRecords.h"

namespace klv {

TokenHeaderRecord MakeTokenHeaderRecord() {
    TokenHeaderRecord record{};
    record.type = JobRecordTokenHeader;
    record.size = sizeof(TokenHeaderRecord);
    record.signature = kTokenHeaderSignature;
    record.version = kTokenHeaderVersion;
    return record;
}

TokenRecordHead MakeTokenRecordHead(uint32_t textLength, uint32_t payloadLength) {
    TokenRecordHead head{};
    head.type = JobRecordToken;
    // Text of 10 and payload of 4: dataLength is 10 + 1 + 4 = 15, size is 12 + 15 = 27 rounded up
    // to 28.
    head.size = TokenRecordSize(textLength, payloadLength);
    head.dataLength = textLength + 1 + payloadLength;
    return head;
}

PolylineRecordHead MakePolylineRecordHead(uint32_t count) {
    PolylineRecordHead head{};
    head.type = JobRecordPolyline;
    head.size = PolylineRecordSize(count);
    head.count = count;
    return head;
}

EndRecord MakeEndRecord() {
    EndRecord record{};
    record.type = JobRecordEnd;
    record.size = sizeof(EndRecord);
    record.lastRecordSize = sizeof(EndRecord);
    return record;
}

}  // namespace klv
