#pragma once
// The run-length code of raster lines: blocks of (count 3..127, byte) for runs
// and (0x80 + n, n bytes) for literals. The driver codes SCAN payloads and the
// legacy raster lines with it; the control panel decodes the SCAN payloads.
#include <cstddef>
#include <cstdint>

namespace klv {

constexpr size_t kRunLengthMaxBlock = 127;

// Worst-case coded length of n input bytes (all literal).
constexpr size_t RunLengthBound(size_t n) { return n + (n + kRunLengthMaxBlock - 1) / kRunLengthMaxBlock; }

// Codes n input bytes into output (which holds RunLengthBound(n) bytes) and
// returns the coded length; 0 for a missing buffer or no input.
size_t RunLengthEncode(uint8_t* output, const uint8_t* input, size_t n);

// Decodes codedLength bytes into output, writing at most capacity bytes, and
// returns the number written. A count byte up to 128 repeats the next byte
// (0 gives nothing); above 128 it copies count - 128 bytes. A block cut short
// by the end of the coded bytes gives what it holds and ends the decoding.
size_t RunLengthDecode(uint8_t* output, size_t capacity, const uint8_t* coded, size_t codedLength);

// The reader's form for lines that will drive the laser: as RunLengthDecode,
// but a block cut short by the end of the coded bytes (a run without its
// byte, a literal longer than the bytes left) makes the line unusable. False
// in that case; written holds the bytes decoded before the damaged block.
bool RunLengthDecodeExact(uint8_t* output, size_t capacity, const uint8_t* coded, size_t codedLength,
                          size_t& written);

}  // namespace klv
