// The Print file in its own encoding: the section set in UTF-16 files (the
// system's own profile format) as UTF-16, in UTF-8 files behind their mark,
// in 8-bit files as bytes, and files that are none of these left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/motion/MotionPrintFile.h"

namespace klv {
namespace {

const std::vector<MotionPrintEntry>& Entries() {
    static const std::vector<MotionPrintEntry> entries = {{"Short Length ", "50"}, {"K Short ", "0.999900"}};
    return entries;
}

std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(MotionPrintFile, TellsTheEncodingByTheMarkAndRefusesWhatIsNoText) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        IniEncoding encoding;
    } cases[] = {
        {"", IniEncoding::Bytes},
        {"[A]\r\nkey=caf\xE9\r\n", IniEncoding::Bytes},  // a code page's letters
        {"\xEF\xBB\xBF[A]\r\n", IniEncoding::Utf8},
        {"\xFF\xFE", IniEncoding::Utf16Le},
        {"\xFF\xFE[\0A\0]\0"s, IniEncoding::Utf16Le},
        {"\xFE\xFF\0[\0A\0]"s, IniEncoding::Utf16Be},
        {"\xFF\xFE[\0A"s, IniEncoding::Unknown},  // half a unit at the end
        {"[\0A\0]\0"s, IniEncoding::Unknown},     // UTF-16 without its mark
        {"MZ\x90\0\x03\0"s, IniEncoding::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini_encoding(c.bytes), c.encoding) << c.bytes.size();
        std::string out = "left over";
        EXPECT_EQ(set_ini_section_in_file(c.bytes, kMotionPrintSection, Entries(), out),
                  c.encoding != IniEncoding::Unknown);
        if (c.encoding == IniEncoding::Unknown) {
            EXPECT_TRUE(out.empty());
        }
    }
}

// A UTF-16 profile file keeps every character, unpaired surrogates
// included; the section's keys go in as UTF-16 (replaced where present).
TEST(MotionPrintFile, SetsTheSectionOfAUtf16FileInUtf16) {
    const std::u16string before =
        u"[PRINTJOB]\r\nJobName=Caf\u00e9 \u2603 \U0001F600 \xD800x\r\n"
        u"[motion parameters]\r\nK Short =1.0\r\n\r\n[LAST]\r\nA=\u00df\r\n";
    const std::u16string after =
        u"[PRINTJOB]\r\nJobName=Caf\u00e9 \u2603 \U0001F600 \xD800x\r\n"
        u"[motion parameters]\r\nK Short =0.999900\r\nShort Length =50\r\n\r\n[LAST]\r\nA=\u00df\r\n";
    for (const bool bigEndian : {false, true}) {
        std::string out;
        ASSERT_TRUE(
            set_ini_section_in_file(Utf16Bytes(before, bigEndian), kMotionPrintSection, Entries(), out));
        EXPECT_EQ(out, Utf16Bytes(after, bigEndian)) << bigEndian;
    }
    // A file of the mark alone gets the section.
    std::string out;
    ASSERT_TRUE(set_ini_section_in_file(Utf16Bytes(u"", false), kMotionPrintSection, Entries(), out));
    EXPECT_EQ(out, Utf16Bytes(u"[MOTION PARAMETERS]\r\nShort Length =50\r\nK Short =0.999900\r\n", false));
}

// The mark of a UTF-8 file stays in front and does not hide the section on
// the first line; 8-bit text is set as bytes.
TEST(MotionPrintFile, SetsTheSectionOfUtf8And8BitFilesAsBytes) {
    std::string out;
    ASSERT_TRUE(
        set_ini_section_in_file("\xEF\xBB\xBF[MOTION PARAMETERS]\r\nShort Length =7\r\nx=\xC3\xA9\r\n",
                                kMotionPrintSection, Entries(), out));
    EXPECT_EQ(out,
              "\xEF\xBB\xBF[MOTION PARAMETERS]\r\nShort Length =50\r\nx=\xC3\xA9\r\nK Short =0.999900\r\n");
    const std::string ansi = "[A]\r\nkey=caf\xE9\r\n";
    ASSERT_TRUE(set_ini_section_in_file(ansi, kMotionPrintSection, Entries(), out));
    EXPECT_EQ(out, set_ini_section(ansi, kMotionPrintSection, Entries()));
}

}  // namespace
}  // namespace klv
