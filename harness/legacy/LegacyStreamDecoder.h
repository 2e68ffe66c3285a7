#pragma once
// Reads a legacy command stream back into its commands, for tests and the
// sample print: the engravers that take this stream are its only reader in
// the field, so the tests list what the driver wrote and compare it with the
// bytes each command must have.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace klv::legacy {

struct Command {
    enum Kind { Escape, Text, Zeros };
    Kind kind = Text;
    uint8_t letter = 0;         // Escape: the command letter after ESC
    std::vector<uint8_t> args;  // Escape: the argument bytes as sent
    std::string text;           // Text; the text of a comment or job name; Zeros: empty
    size_t count = 0;           // Zeros: how many
    size_t offset = 0;          // where the command starts in the stream
};

// The stream's commands; false with `error` set when a command is cut short,
// framed wrongly or unknown. `wordArguments`: speed and power take a word
// (generations 5 and 6), else a byte.
bool Decode(const uint8_t* bytes, size_t size, bool wordArguments, std::vector<Command>& commands,
            std::string& error);

// One line per command, e.g. "ESC j JOBHEADER", "ESC v 10000", "ESC # 100 0",
// "ESC l E 102 17900 raw 2", "TEXT PU;\r\n" (control characters as escapes), "ZEROS 1024".
std::string Describe(const Command& command);
std::vector<std::string> DescribeAll(const std::vector<Command>& commands);

// A 16-bit argument (high byte first) at `at` of an escape command's arguments.
uint16_t WordAt(const Command& command, size_t at);

// An ESC l command: its position words, letter and packed pixel bytes (coded
// lines decoded).
struct RasterLine {
    uint8_t letter = 0;  // upper case; `coded` tells the lower-case form
    bool coded = false;
    uint16_t first = 0;
    uint16_t second = 0;
    std::vector<uint8_t> packed;
};
bool ReadRasterLine(const Command& command, RasterLine& line, std::string& error);

// The pixels of one line of a packed raster line (`which` 0, or 1 for the
// second line of a two-beam pair), n of them: levels 0..15 with four bits,
// else 0 or 1.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed, size_t n, bool fourBits, bool twoBeam,
                            int which);

}  // namespace klv::legacy
