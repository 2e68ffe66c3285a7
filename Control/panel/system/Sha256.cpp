/*
 * Computes SHA-256 digests and builds HMAC and one-block PBKDF2 on top of them. Hasher gathers
 * bytes into 64-byte blocks and folds each full block into eight state words; Finish pads the
 * message and reads the words out. Hmac runs two Hashers, the second over the digest of the first,
 * and Pbkdf2Sha256 repeats Hmac, feeding each result into the next. Every Hasher is a local
 * object, so calls share no mutable state.
 */
#include "Control/panel/system/Sha256.h"

#include <cstring>

namespace klv {
namespace {

constexpr size_t kBlockBytes = 64;
constexpr size_t kLengthBytes = 8;  // the message length in bits, big-endian, ends the last block
constexpr uint8_t kPadMark = 0x80;
constexpr uint8_t kInnerPad = 0x36, kOuterPad = 0x5C;

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie in 1 to 31, because a shift by 32 is undefined.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Serves one message: any number of Add calls, then a single Finish. Finish sends its padding
// through Add and so changes the state, which makes the object unfit for further use.
class Hasher {
public:
    Hasher() { std::memcpy(state_, kInitial, sizeof state_); }

    // Between calls used_ stays below 64, as a full block is compressed at once. With size 0 the
    // data pointer is not read, and Pbkdf2Sha256 relies on this when it passes a null second part.
    void Add(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            block_[used_++] = data[i];
            if (used_ == kBlockBytes) {
                Compress();
                used_ = 0;
            }
        }
        total_ += size;
    }

    Sha256Digest Finish() {
        // Taken before the padding, since Add counts padding bytes in total_ too.
        const uint64_t bits = total_ * 8;
        const uint8_t mark = kPadMark;
        Add(&mark, 1);
        // Zeros run until 56 bytes of a block are used. A 3-byte message gets the mark and 52
        // zeros; a 60-byte one has no room for the length, so 3 zeros complete its block and 56
        // more start another.
        const uint8_t zero = 0;
        while (used_ != kBlockBytes - kLengthBytes) Add(&zero, 1);
        // The eighth length byte fills the block and triggers the last Compress, so state_ is
        // final when it is read below.
        for (int i = 7; i >= 0; --i) {
            const uint8_t byte = static_cast<uint8_t>(bits >> (8 * i));
            Add(&byte, 1);
        }
        Sha256Digest out{};
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(state_[i] >> (24 - 8 * b));
        return out;
    }

private:
    void Compress() {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t{block_[4 * i]} << 24) | (uint32_t{block_[4 * i + 1]} << 16) |
                   (uint32_t{block_[4 * i + 2]} << 8) | block_[4 * i + 3];
        // Expands the 16 message words to 64. The sums here and in the rounds are meant to wrap
        // modulo 2^32, hence the unsigned type.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4], f = state_[5],
                 g = state_[6], h = state_[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 =
                h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
            const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The words move down one place from the end, so each is copied before it is
            // overwritten; t1 and t2 must be computed first.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the old state instead of replacing it chains each block to those before it.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
        state_[4] += e;
        state_[5] += f;
        state_[6] += g;
        state_[7] += h;
    }

    uint32_t state_[8];
    uint8_t block_[kBlockBytes] = {};
    size_t used_ = 0;
    uint64_t total_ = 0;
};

// HMAC-SHA-256 of a message given in two parts (the PBKDF2 salt and block index).
Sha256Digest Hmac(const uint8_t* key, size_t keySize, const uint8_t* first, size_t firstSize,
                  const uint8_t* second, size_t secondSize) {
    uint8_t keyBlock[kBlockBytes] = {};
    // A key longer than a block is replaced by its digest, and a shorter one keeps the zeros after
    // it. An empty key skips the copy, as its pointer may be null.
    if (keySize > kBlockBytes) {
        const Sha256Digest hashed = Sha256(key, keySize);
        std::memcpy(keyBlock, hashed.data(), hashed.size());
    } else if (keySize != 0) {
        std::memcpy(keyBlock, key, keySize);
    }
    uint8_t pad[kBlockBytes];
    for (size_t i = 0; i < kBlockBytes; ++i) pad[i] = keyBlock[i] ^ kInnerPad;
    Hasher inner;
    inner.Add(pad, kBlockBytes);
    inner.Add(first, firstSize);
    inner.Add(second, secondSize);
    const Sha256Digest innerDigest = inner.Finish();
    // Built again from keyBlock, because pad still holds the inner variant.
    for (size_t i = 0; i < kBlockBytes; ++i) pad[i] = keyBlock[i] ^ kOuterPad;
    Hasher outer;
    outer.Add(pad, kBlockBytes);
    outer.Add(innerDigest.data(), innerDigest.size());
    return outer.Finish();
}

}  // namespace

Sha256Digest Sha256(const uint8_t* data, size_t size) {
    Hasher hasher;
    hasher.Add(data, size);
    return hasher.Finish();
}

Sha256Digest Pbkdf2Sha256(const uint8_t* password, size_t passwordSize, const uint8_t* salt, size_t saltSize,
                          uint32_t iterations) {
    // The number of the only output block, big-endian; it follows the salt in the first HMAC
    // alone.
    const uint8_t firstBlock[4] = {0, 0, 0, 1};
    Sha256Digest u = Hmac(password, passwordSize, salt, saltSize, firstBlock, sizeof firstBlock);
    Sha256Digest result = u;
    // Starts at 1 because the HMAC above is the first iteration. A count of 0 would therefore give
    // the same result as 1.
    for (uint32_t i = 1; i < iterations; ++i) {
        u = Hmac(password, passwordSize, u.data(), u.size(), nullptr, 0);
        for (size_t b = 0; b < result.size(); ++b) result[b] ^= u[b];
    }
    return result;
}

}  // namespace klv
