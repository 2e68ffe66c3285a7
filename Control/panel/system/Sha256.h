#pragma once
// SHA-256 and PBKDF2-HMAC-SHA-256: the one-way form in which the service
// access code is kept, so that the stored value does not reveal the code.
// Portable.
#include <array>
#include <cstddef>
#include <cstdint>

namespace klv {

inline constexpr size_t kSha256Bytes = 32;
using Sha256Digest = std::array<uint8_t, kSha256Bytes>;

Sha256Digest Sha256(const uint8_t* data, size_t size);

// PBKDF2 with HMAC-SHA-256, one output block (32 bytes).
Sha256Digest Pbkdf2Sha256(const uint8_t* password, size_t passwordSize, const uint8_t* salt, size_t saltSize,
                          uint32_t iterations);

}  // namespace klv
