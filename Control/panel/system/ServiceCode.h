#pragma once
// The service access code that guards the model change, the EEPROM cold
// start and the two-point autofocus calibration. No code is built into the
// program: an administrator sets one, and it is kept only as a salted,
// stretched hash (PBKDF2-HMAC-SHA-256), so that the stored value does not
// reveal it. While none is set the service actions say so and do nothing.
//
// The operator's entry is compared as the password dialog always compared
// it: at most the first 15 characters typed, ASCII lower case turned upper
// case, then equal in length and characters to the code (which is kept in
// upper case). Portable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace klv {

inline constexpr size_t kServiceCodeMaxChars = 15;  // characters of the entry compared
inline constexpr size_t kServiceCodeSaltBytes = 16;
// Iterations of the hash for a code set now: a guess costs this many HMACs.
inline constexpr uint32_t kServiceCodeIterations = 20000;
// The stored form: salt, iteration count (4 bytes, little-endian), hash.
inline constexpr size_t kServiceCodeRecordBytes = kServiceCodeSaltBytes + 4 + 32;
// A stored record outside these iteration counts is not taken as a code.
inline constexpr uint32_t kServiceCodeMinIterations = 1, kServiceCodeMaxIterations = 10000000;

struct ServiceCodeRecord {
    std::array<uint8_t, kServiceCodeSaltBytes> salt{};
    uint32_t iterations = 0;
    std::array<uint8_t, 32> hash{};
};

// What of an entry is compared: its first 15 characters, ASCII upper-cased.
std::u16string ServiceCodeEntry(const std::u16string& typed);

// A code as an administrator sets it: 1 to 15 characters, no control
// characters; it is upper-cased as entries are. False for any other.
bool MakeServiceCodeRecord(const std::u16string& code, const uint8_t (&salt)[kServiceCodeSaltBytes],
                           uint32_t iterations, ServiceCodeRecord& record);

// Whether the typed entry opens the code of the record.
bool ServiceCodeMatches(const ServiceCodeRecord& record, const std::u16string& typed);

std::array<uint8_t, kServiceCodeRecordBytes> SerializeServiceCode(const ServiceCodeRecord& record);
// False when the bytes are not a record (size, iteration count).
bool ParseServiceCode(const uint8_t* bytes, size_t size, ServiceCodeRecord& record);

}  // namespace klv
