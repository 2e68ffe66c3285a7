/*
 * Puts records into a sink piece by piece, head first. Since the head already holds the sizes,
 * every length must be known before the first Put. Scan lines are therefore coded into a buffer,
 * then described in text, and finally written as an ordinary token record.
 */
#include "common/jobstream/JobStreamWriter.h"

#include <cctype>

#include "common/jobstream/RunLength.h"

namespace klv {

bool ByteVectorSink::Put(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Appends to the caller's vector, which must outlive the sink; data must not point into that
    // same vector.
    bytes_.insert(bytes_.end(), bytes, bytes + n);
    return true;
}

bool WriteTokenHeader(JobStreamSink& sink) {
    const TokenHeaderRecord record = MakeTokenHeaderRecord();
    return sink.Put(&record, sizeof record);
}

bool WriteEndRecord(JobStreamSink& sink) {
    const EndRecord record = MakeEndRecord();
    return sink.Put(&record, sizeof record);
}

bool WriteTokenRecord(JobStreamSink& sink, std::string_view text, const void* payload, size_t payloadLength) {
    // Without this the head would announce payload bytes that are never put.
    if (payload == nullptr) payloadLength = 0;
    const TokenRecordHead head =
        MakeTokenRecordHead(static_cast<uint32_t>(text.size()), static_cast<uint32_t>(payloadLength));
    static const uint8_t zeros[4] = {};
    bool ok = sink.Put(&head, sizeof head);
    // Empty parts are skipped because Put requires at least one byte.
    if (!text.empty()) ok &= sink.Put(text.data(), text.size());
    ok &= sink.Put(zeros, 1);
    if (payloadLength > 0) ok &= sink.Put(payload, payloadLength);
    // Between 0 and 3: text of 10 without payload gives 24 - 12 - 11 = 1.
    const size_t padding = head.size - sizeof head - head.dataLength;
    if (padding > 0) ok &= sink.Put(zeros, padding);
    return ok;
}

// The head fixes the record's length, so exactly count points must follow: 3 points make 28 + 24 =
// 52 bytes.
bool WritePolylineHead(JobStreamSink& sink, uint32_t count) {
    const PolylineRecordHead head = MakePolylineRecordHead(count);
    return sink.Put(&head, sizeof head);
}

bool WritePolylinePoint(JobStreamSink& sink, PolylinePoint point) { return sink.Put(&point, sizeof point); }

bool WritePolylineRecord(JobStreamSink& sink, const PolylinePoint* points, uint32_t count) {
    bool ok = WritePolylineHead(sink, count);
    if (count > 0 && points != nullptr) ok &= sink.Put(points, count * sizeof(PolylinePoint));
    return ok;
}

bool WriteScanRecord(JobStreamSink& sink, const ScanPlacement& line, const uint8_t* pixels,
                     uint32_t pixelCount, uint8_t* codeBuffer) {
    ScanArguments args;
    args.x = line.x;
    args.y = line.y;
    args.direction = line.direction;
    args.pixelCount = pixelCount;
    args.payloadLength = pixelCount;
    const uint8_t* payload = pixels;
    if (codeBuffer != nullptr) {
        // Coding comes first because the coded length is printed in the text.
        args.payloadLength = static_cast<uint32_t>(RunLengthEncode(codeBuffer, pixels, pixelCount));
        // The cast matters: tolower is undefined for negative char values.
        args.direction = static_cast<char>(std::tolower(static_cast<unsigned char>(line.direction)));
        payload = codeBuffer;
    }
    char text[kScanTextCapacity];
    const size_t length = FormatScanText(args, text, sizeof text);
    return WriteTokenRecord(sink, std::string_view(text, length), payload, args.payloadLength);
}

}  // namespace klv
