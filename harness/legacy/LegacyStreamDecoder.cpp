/*
 * Splits an engraver's byte stream into commands, then turns those into readable lines or raster
 * pixels. Decode walks the bytes once from the front; FormOf tells it how many argument bytes each
 * escape letter takes, so the next command starts where those arguments end. ReadRasterLine takes
 * a decoded line command further, and Unpack spreads the packed bytes into pixels once the caller
 * names the bit depth and beam. No state is kept between calls.
 */
#include "harness/legacy/LegacyStreamDecoder.h"

#include <cstdio>

#include "common/jobstream/RunLength.h"

namespace klv::legacy {
namespace {

constexpr uint8_t kEsc = 27;
constexpr size_t kPowerTableEntries = 16;
constexpr size_t kLineHead = 6;  // position words, zero byte, letter

// How many argument bytes follow a letter: a fixed count, or one of the
// variable forms below.
enum Shape { Fixed, Comment, JobName, Line };

// `bytes` is the whole argument size for Fixed; for the other shapes it is 0 and Decode works the
// size out from the stream.
struct Form {
    uint8_t letter;
    Shape shape;
    size_t bytes;
};

// The two letters whose size depends on the generation are settled before the table, which holds
// the rest. False means the letter is in neither, and `form` is then left as it was.
bool FormOf(uint8_t letter, bool wordArguments, Form& form) {
    static const Form kForms[] = {
        {'Z', Fixed, 0},   {'j', Comment, 0}, {'x', Fixed, 1},
        {'t', JobName, 0}, {'b', Fixed, 2},   {'d', Fixed, 2},
        {'#', Fixed, 2},   {'r', Fixed, 1},   {'^', Fixed, 2},
        {'R', Fixed, 2},   {'s', Fixed, 1},   {'Y', Fixed, 1},
        {'a', Fixed, 1},   {'z', Fixed, 2},   {'T', Fixed, kPowerTableEntries},
        {'l', Line, 0},    {'&', Fixed, 2},   {'U', Fixed, 0},
        {'e', Fixed, 0},
    };
    if (letter == 'v' || letter == 'p') {
        form = {letter, Fixed, wordArguments ? 2u : 1u};
        return true;
    }
    for (const Form& f : kForms) {
        if (f.letter == letter) {
            form = f;
            return true;
        }
    }
    return false;
}

// The loop variable is unsigned so that a byte such as 0xE9 prints as \xE9 and not as a
// sign-extended negative number.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

// Returns false every time, so a caller can set the error and leave in one statement.
bool Fail(std::string& error, size_t at, const std::string& what) {
    error = what + " at byte " + std::to_string(at);
    return false;
}

}  // namespace

// Gives 0 when either byte lies past the arguments, so a short command cannot be told from a zero
// word here. The bytes 39 and 16 give 39 * 256 + 16 = 10000.
uint16_t WordAt(const Command& c, size_t at) {
    if (at + 1 >= c.args.size()) return 0;
    return static_cast<uint16_t>(c.args[at] << 8 | c.args[at + 1]);
}

// On failure `commands` still holds what was read before the damaged command, so the return value
// must be checked before the list is used.
bool Decode(const uint8_t* bytes, size_t size, bool wordArguments, std::vector<Command>& commands,
            std::string& error) {
    commands.clear();
    size_t i = 0;
    while (i < size) {
        Command c;
        c.offset = i;
        // Zeros are grouped only between commands; a zero inside an escape command's arguments is
        // taken by its count further down and never gets here.
        if (bytes[i] == 0) {
            c.kind = Command::Zeros;
            while (i < size && bytes[i] == 0) ++i, ++c.count;
            commands.push_back(c);
            continue;
        }
        if (bytes[i] != kEsc) {
            c.kind = Command::Text;
            while (i < size && bytes[i] != kEsc && bytes[i] != 0) c.text += static_cast<char>(bytes[i++]);
            commands.push_back(c);
            continue;
        }
        if (i + 1 >= size) return Fail(error, i, "ESC without a letter");
        c.kind = Command::Escape;
        c.letter = bytes[i + 1];
        i += 2;
        Form form{};
        // Without a known size there is no telling where the next command starts, so reading stops
        // instead of skipping the letter.
        if (!FormOf(c.letter, wordArguments, form)) return Fail(error, c.offset, "unknown command");
        size_t n = form.bytes;
        if (form.shape == Comment || form.shape == Line) {
            if (i + 2 > size) return Fail(error, c.offset, "length word cut short");
            // The length word does not count its own two bytes, yet they stay in `args`: a length
            // of 15 takes 17 bytes.
            n = 2 + (static_cast<size_t>(bytes[i]) << 8 | bytes[i + 1]);
        } else if (form.shape == JobName) {
            size_t end = i;
            while (end < size && bytes[end] != '~') ++end;
            if (end == size) return Fail(error, c.offset, "job name without its end");
            // The closing '~' counts as an argument byte, so the next command starts after it; it
            // is dropped again when the text is taken.
            n = end + 1 - i;
        }
        if (i + n > size) return Fail(error, c.offset, "arguments cut short");
        c.args.assign(bytes + i, bytes + i + n);
        i += n;
        if (form.shape == Comment) {
            const std::string body(c.args.begin() + 2, c.args.end());
            // The size test comes first: below 6 bytes the opening and closing frames would
            // overlap and the substr length would wrap around. Exactly 6 is a valid, empty
            // comment.
            if (body.size() < 6 || body.compare(0, 3, "\r\n<") != 0 ||
                body.compare(body.size() - 3, 3, ">\r\n") != 0)
                return Fail(error, c.offset, "comment framed wrongly");
            c.text = body.substr(3, body.size() - 6);
        } else if (form.shape == JobName) {
            c.text.assign(c.args.begin(), c.args.end() - 1);
        }
        commands.push_back(c);
    }
    return true;
}

// Indexes into `args` include the length word: 0-1 length, 2-3 and 4-5 the positions, 6 the zero
// byte, 7 the letter, and the data from 8 on.
bool ReadRasterLine(const Command& c, RasterLine& line, std::string& error) {
    if (c.kind != Command::Escape || c.letter != 'l' || c.args.size() < 2 + kLineHead) {
        error = "not a raster line";
        return false;
    }
    line = {};
    line.first = WordAt(c, 2);
    line.second = WordAt(c, 4);
    if (c.args[6] != 0) {
        error = "raster line without its zero byte";
        return false;
    }
    const uint8_t letter = c.args[7];
    line.coded = letter >= 'a' && letter <= 'z';
    // Clearing the case gap gives the same letter for both forms: 'j' (0x6A) becomes 'J' (0x4A),
    // and `coded` keeps the difference.
    line.letter = line.coded ? static_cast<uint8_t>(letter - 0x20) : letter;
    if (!line.coded) {
        line.packed.assign(c.args.begin() + 2 + kLineHead, c.args.end());
        return true;
    }
    if (c.args.size() < 2 + kLineHead + 2) {
        error = "coded line without its packed length";
        return false;
    }
    // In a coded line the packed length sits at 8-9 and the code starts at 10. The buffer is sized
    // from that length before decoding, and a result of any other length is refused.
    const size_t packed = WordAt(c, 8);
    const uint8_t* code = c.args.data() + 2 + kLineHead + 2;
    const size_t codeLength = c.args.size() - (2 + kLineHead + 2);
    line.packed.assign(packed, 0);
    if (RunLengthDecode(line.packed.data(), packed, code, codeLength) != packed) {
        error = "coded line decodes to another length";
        return false;
    }
    return true;
}

// The result has n pixels whatever the size of `packed`; those without a byte behind them stay 0.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed, size_t n, bool fourBits, bool twoBeam,
                            int which) {
    std::vector<uint8_t> pixels(n, 0);
    for (size_t i = 0; i < n; ++i) {
        size_t at = 0;
        uint8_t value = 0;
        if (fourBits && twoBeam) {
            at = i;
            if (at < packed.size()) value = which == 0 ? packed[at] >> 4 : packed[at] & 0x0F;
        } else if (fourBits) {
            at = i / 2;
            if (at < packed.size()) value = i % 2 == 0 ? packed[at] >> 4 : packed[at] & 0x0F;
        } else {
            // One bit a pixel, highest bit first. With two beams the lines take turns byte by
            // byte: pixel 8 of the second line is at 8 / 8 * 2 + 1 = 3, bit 7.
            at = (i / 8) * (twoBeam ? 2 : 1) + (twoBeam && which == 1 ? 1 : 0);
            if (at < packed.size()) value = (packed[at] >> (7 - i % 8)) & 1;
        }
        pixels[i] = value;
    }
    return pixels;
}

std::string Describe(const Command& c) {
    switch (c.kind) {
    case Command::Zeros: return "ZEROS " + std::to_string(c.count);
    case Command::Text: return "TEXT " + Printable(c.text);
    case Command::Escape: break;
    }
    std::string out = "ESC ";
    out += static_cast<char>(c.letter);
    switch (c.letter) {
    case 'j':
    case 't': return out + " " + Printable(c.text);
    case 'b':
    case 'd':
    case '^':
    case 'R':
    case 'z': return out + " " + std::to_string(WordAt(c, 0));
    case 'v':
    // The argument count tells which form Decode read, so the flag is not needed again here.
    case 'p': return out + " " + std::to_string(c.args.size() == 2 ? WordAt(c, 0) : c.args[0]);
    case 'l': {
        RasterLine line;
        std::string error;
        // A damaged raster line is listed with its error in place of its values, so the rest of
        // the listing still comes out.
        if (!ReadRasterLine(c, line, error)) return out + " " + error;
        out += " ";
        // Puts back the lower case that ReadRasterLine removed, so the listing shows the letter as
        // sent.
        out += static_cast<char>(line.coded ? line.letter + 0x20 : line.letter);
        out += " " + std::to_string(line.first) + " " + std::to_string(line.second);
        out += (line.coded ? " coded " : " raw ") + std::to_string(line.packed.size());
        return out;
    }
    default: break;
    }
    // Letters without a case of their own list their arguments byte by byte, as in "ESC # 100 0".
    for (uint8_t b : c.args) out += " " + std::to_string(b);
    return out;
}

std::vector<std::string> DescribeAll(const std::vector<Command>& commands) {
    std::vector<std::string> out;
    for (const Command& c : commands) out.push_back(Describe(c));
    return out;
}

}  // namespace klv::legacy
