/*
 * Creates, checks and stores the salted hash of the service access code. Setting a code and
 * checking an entry both go through ServiceCodeEntry and then HashOf, so the two sides agree only
 * while they share that path. SerializeServiceCode and ParseServiceCode carry the record to and
 * from a fixed byte layout. The iteration limits are enforced when a record is made, parsed and
 * matched.
 */
#include "Control/panel/system/ServiceCode.h"

#include <vector>

#include "Control/panel/system/Sha256.h"

namespace klv {
namespace {

constexpr char16_t kFirstPrintable = u' ';

// The salt must point to kServiceCodeSaltBytes bytes. A change to the byte order here makes
// existing records stop matching.
Sha256Digest HashOf(const std::u16string& normalised, const uint8_t* salt, uint32_t iterations) {
    // The code's UTF-16 little-endian bytes, the same on every machine.
    std::vector<uint8_t> bytes;
    bytes.reserve(normalised.size() * 2);
    for (char16_t c : normalised) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return Pbkdf2Sha256(bytes.data(), bytes.size(), salt, kServiceCodeSaltBytes, iterations);
}

}  // namespace

std::u16string ServiceCodeEntry(const std::u16string& typed) {
    std::u16string entry = typed.substr(0, kServiceCodeMaxChars);
    for (char16_t& c : entry)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return entry;
}

bool MakeServiceCodeRecord(const std::u16string& code, const uint8_t (&salt)[kServiceCodeSaltBytes],
                           uint32_t iterations, ServiceCodeRecord& record) {
    // A longer code is refused rather than cut, since otherwise its first 15 characters alone
    // would open it.
    if (code.empty() || code.size() > kServiceCodeMaxChars) return false;
    if (iterations < kServiceCodeMinIterations || iterations > kServiceCodeMaxIterations) return false;
    for (char16_t c : code)
        if (c < kFirstPrintable) return false;
    ServiceCodeRecord made;
    for (size_t i = 0; i < kServiceCodeSaltBytes; ++i) made.salt[i] = salt[i];
    made.iterations = iterations;
    made.hash = HashOf(ServiceCodeEntry(code), made.salt.data(), iterations);
    // Assigned only after every check has passed, so a refused code leaves the caller's record as
    // it was.
    record = made;
    return true;
}

bool ServiceCodeMatches(const ServiceCodeRecord& record, const std::u16string& typed) {
    // A default record has 0 iterations and so matches nothing; the upper limit bounds the time a
    // damaged record can cost.
    if (record.iterations < kServiceCodeMinIterations || record.iterations > kServiceCodeMaxIterations)
        return false;
    const Sha256Digest hash = HashOf(ServiceCodeEntry(typed), record.salt.data(), record.iterations);
    uint8_t differs = 0;  // every byte compared: the time taken tells nothing
    for (size_t i = 0; i < hash.size(); ++i) differs |= static_cast<uint8_t>(hash[i] ^ record.hash[i]);
    return differs == 0;
}

std::array<uint8_t, kServiceCodeRecordBytes> SerializeServiceCode(const ServiceCodeRecord& record) {
    std::array<uint8_t, kServiceCodeRecordBytes> out{};
    size_t at = 0;
    for (uint8_t b : record.salt) out[at++] = b;
    // The salt takes bytes 0 to 15, the count 16 to 19 and the hash 20 to 51. A count of 20000
    // (0x4E20) is written as 20 4E 00 00.
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(record.iterations >> (8 * i));
    for (uint8_t b : record.hash) out[at++] = b;
    return out;
}

bool ParseServiceCode(const uint8_t* bytes, size_t size, ServiceCodeRecord& record) {
    if (bytes == nullptr || size != kServiceCodeRecordBytes) return false;
    ServiceCodeRecord parsed;
    size_t at = 0;
    for (uint8_t& b : parsed.salt) b = bytes[at++];
    // The bytes are ORed in, which relies on the count starting at 0 in a new record.
    for (int i = 0; i < 4; ++i) parsed.iterations |= uint32_t{bytes[at++]} << (8 * i);
    for (uint8_t& b : parsed.hash) b = bytes[at++];
    if (parsed.iterations < kServiceCodeMinIterations || parsed.iterations > kServiceCodeMaxIterations)
        return false;
    record = parsed;
    return true;
}

}  // namespace klv
