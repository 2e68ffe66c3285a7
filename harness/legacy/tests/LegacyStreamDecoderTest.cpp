// The reader the legacy stream's tests stand on: a stream built byte by byte
// as an older engraver takes it must list as the commands it holds, and a
// stream that is cut short or framed wrongly must not read at all, so that a
// fault of the driver's writers cannot hide behind a lenient reader.
#include "harness/legacy/LegacyStreamDecoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/jobstream/RunLength.h"

namespace klv::legacy {
namespace {

constexpr uint8_t kEsc = 27;

std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
std::vector<uint8_t> Esc(char letter, std::vector<uint8_t> args = {}) {
    args.insert(args.begin(), {kEsc, static_cast<uint8_t>(letter)});
    return args;
}
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }
std::vector<uint8_t> Word(uint16_t value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
}

// Lists the stream, or returns its error after "ERROR ".
std::vector<std::string> List(const std::vector<uint8_t>& bytes, bool wordArguments) {
    std::vector<Command> commands;
    std::string error;
    if (!Decode(bytes.data(), bytes.size(), wordArguments, commands, error)) return {"ERROR " + error};
    return DescribeAll(commands);
}

TEST(LegacyStreamDecoder, JobFrameListsCommandByCommand) {
    // A comment's length word counts the framing: "JOBHEADER" is 9 + 6.
    const std::vector<uint8_t> stream = Bytes({
        std::vector<uint8_t>(4, 0),
        Text("\r\n"),
        Esc('Z'),
        Esc('j', Bytes({Word(15), Text("\r\n<JOBHEADER>\r\n")})),
        Esc('x', {150}),
        Esc('t', Text("Plaque      -03~")),
        Text(";SP0;"),
        Esc('b', Word(1)),
        Esc('#', {100, 0}),
        Esc('v', Word(10000)),
        Esc('p', Word(32000)),
        Esc('s', {50}),
        Esc('T', std::vector<uint8_t>(16, 7)),
        Esc('U'),
        Text("PA1,2PD3,4 5,6PU"),
        Esc('e'),
    });
    EXPECT_EQ(List(stream, true),
              (std::vector<std::string>{
                  "ZEROS 4", "TEXT \\r\\n", "ESC Z", "ESC j JOBHEADER", "ESC x 150", "ESC t Plaque      -03",
                  "TEXT ;SP0;", "ESC b 1", "ESC # 100 0", "ESC v 10000", "ESC p 32000", "ESC s 50",
                  "ESC T 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7", "ESC U", "TEXT PA1,2PD3,4 5,6PU", "ESC e"}));
}

// Generations 4 and below send the pen speed and power as one byte each;
// read with the word arguments of generations 5 and 6 the same bytes are
// other commands.
TEST(LegacyStreamDecoder, SpeedAndPowerTakeAByteBelowGenerationFive) {
    const std::vector<uint8_t> stream = Bytes({Esc('v', {100}), Esc('p', {100}), Esc('e')});
    EXPECT_EQ(List(stream, false), (std::vector<std::string>{"ESC v 100", "ESC p 100", "ESC e"}));
    EXPECT_EQ(List(stream, true), (std::vector<std::string>{"ESC v 25627", "TEXT pd", "ESC e"}));
}

TEST(LegacyStreamDecoder, DamagedStreamsDoNotRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    const Case cases[] = {
        {"ESC at the end", Bytes({Esc('Z'), {kEsc}}), "ERROR ESC without a letter at byte 2"},
        {"unknown letter", Bytes({Text("PU;"), Esc('?')}), "ERROR unknown command at byte 3"},
        {"word cut short", Bytes({Esc('b', {0})}), "ERROR arguments cut short at byte 0"},
        {"comment length cut short", Bytes({Esc('j', {0})}), "ERROR length word cut short at byte 0"},
        {"comment longer than the stream", Bytes({Esc('j', Bytes({Word(16), Text("\r\n<JOBHEADER>\r\n")}))}),
         "ERROR arguments cut short at byte 0"},
        {"comment without its brackets", Bytes({Esc('j', Bytes({Word(15), Text("\r\n JOBHEADER \r\n")}))}),
         "ERROR comment framed wrongly at byte 0"},
        {"job name without its end", Bytes({Esc('t', Text("Plaque-01"))}),
         "ERROR job name without its end at byte 0"},
        {"raster line cut short", Bytes({Esc('l', Bytes({Word(8), Word(1), Word(2), {0, 'E', 0xFF}}))}),
         "ERROR arguments cut short at byte 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(List(c.bytes, true), std::vector<std::string>{c.error}) << c.name;
}

// An uncoded line: length word (packed + 6), the two position words, a zero
// byte, the letter and the packed pixels.
TEST(LegacyStreamDecoder, UncodedRasterLine) {
    const std::vector<uint8_t> stream =
        Esc('l', Bytes({Word(2 + 6), Word(102), Word(17900), {0, 'W'}, {0xFF, 0x80}}));
    std::vector<Command> commands;
    std::string error;
    ASSERT_TRUE(Decode(stream.data(), stream.size(), true, commands, error)) << error;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(Describe(commands[0]), "ESC l W 102 17900 raw 2");
    RasterLine line;
    ASSERT_TRUE(ReadRasterLine(commands[0], line, error)) << error;
    EXPECT_EQ(line.letter, 'W');
    EXPECT_FALSE(line.coded);
    EXPECT_EQ(line.packed, (std::vector<uint8_t>{0xFF, 0x80}));
}

// A coded line: length word (coded + 8), the position words, a zero byte, the
// letter or-ed with 0x20, the packed length and the coded bytes; it reads
// back only when the code gives exactly the packed length.
TEST(LegacyStreamDecoder, CodedRasterLineDecodesToItsPackedLength) {
    const std::vector<uint8_t> packed(40, 0xAA);
    std::vector<uint8_t> code(RunLengthBound(packed.size()));
    code.resize(RunLengthEncode(code.data(), packed.data(), packed.size()));
    ASSERT_LT(code.size(), packed.size());
    const auto lineWith = [&](uint16_t packedLength) {
        return Esc('l', Bytes({Word(static_cast<uint16_t>(code.size() + 8)),
                               Word(5),
                               Word(6),
                               {0, 'J' | 0x20},
                               Word(packedLength),
                               code}));
    };
    std::vector<Command> commands;
    std::string error;
    std::vector<uint8_t> stream = lineWith(40);
    ASSERT_TRUE(Decode(stream.data(), stream.size(), true, commands, error)) << error;
    EXPECT_EQ(Describe(commands[0]), "ESC l j 5 6 coded 40");
    RasterLine line;
    ASSERT_TRUE(ReadRasterLine(commands[0], line, error)) << error;
    EXPECT_TRUE(line.coded);
    EXPECT_EQ(line.letter, 'J');
    EXPECT_EQ(line.packed, packed);

    stream = lineWith(41);  // the code gives one byte less than the line claims
    ASSERT_TRUE(Decode(stream.data(), stream.size(), true, commands, error)) << error;
    EXPECT_FALSE(ReadRasterLine(commands[0], line, error));
    EXPECT_EQ(error, "coded line decodes to another length");
}

// Nine pixels: two bytes at one bit a pixel, five at four bits; a two-beam
// pair alternates its lines eight pixels at a time at one bit, and shares
// each byte at four bits (first line in the high half).
TEST(LegacyStreamDecoder, UnpacksEveryPacking) {
    const std::vector<uint8_t> nine = {1, 0, 1, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(Unpack({0xB1, 0x80}, 9, false, false, 0), nine);
    const std::vector<uint8_t> levels = {15, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Unpack({0xF1, 0x23, 0x45, 0x67, 0x80}, 9, true, false, 0), levels);

    const std::vector<uint8_t> pair = {0xB1, 0xFF, 0x80, 0x00};
    EXPECT_EQ(Unpack(pair, 9, false, true, 0), nine);
    EXPECT_EQ(Unpack(pair, 9, false, true, 1), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 0}));
    const std::vector<uint8_t> shared = {0xF0, 0x1E, 0x20};
    EXPECT_EQ(Unpack(shared, 3, true, true, 0), (std::vector<uint8_t>{15, 1, 2}));
    EXPECT_EQ(Unpack(shared, 3, true, true, 1), (std::vector<uint8_t>{0, 14, 0}));
    // Pixels past the packed bytes are empty.
    EXPECT_EQ(Unpack({0xFF}, 9, false, false, 0), (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

}  // namespace
}  // namespace klv::legacy
