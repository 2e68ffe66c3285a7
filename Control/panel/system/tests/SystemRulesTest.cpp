// The system page's and the diagnostics page's decisions, and the service
// access code's hash and comparison rules.
#include <gtest/gtest.h>

#include <string>

#include "Control/panel/system/DiagsRules.h"
#include "Control/panel/system/ServiceCode.h"
#include "Control/panel/system/Sha256.h"
#include "Control/panel/system/SystemRules.h"

namespace klv {
namespace {

// Writes the high half of each byte first, in lower case, because the expected digests are
// compared as strings and one upper-case letter would fail them.
std::string Hex(const Sha256Digest& d) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : d) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The range stops before the string's terminating zero, so "abc" is hashed as three bytes and not
// four.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Sha256, KnownDigestsAcrossBlockBoundaries) {
    const auto abc = Bytes("abc");
    EXPECT_EQ(Hex(Sha256(abc.data(), abc.size())),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 1000 bytes are 15 full blocks of 64 (960 bytes) and a rest of 40, so this case runs the
    // carry from block to block and the padding of a partly filled last block. "abc" alone would
    // fit in a single block.
    const std::string thousand(1000, 'a');
    EXPECT_EQ(Hex(Sha256(reinterpret_cast<const uint8_t*>(thousand.data()), thousand.size())),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(Sha256, Pbkdf2KnownKeys) {
    const auto p1 = Bytes("passwd"), s1 = Bytes("salt");
    // A single iteration checks the first round by itself, with no chaining that could hide where
    // an error comes from.
    EXPECT_EQ(Hex(Pbkdf2Sha256(p1.data(), p1.size(), s1.data(), s1.size(), 1)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    const auto p2 = Bytes("Password"), s2 = Bytes("NaCl");
    // 80000 iterations check that every round feeds the next. This is the slow case of the file,
    // and it leaves the other tests free to use few iterations.
    EXPECT_EQ(Hex(Pbkdf2Sha256(p2.data(), p2.size(), s2.data(), s2.size(), 80000)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
}

// A fixed salt makes the records the same on every run, so a failure can be repeated.
constexpr uint8_t kSalt[kServiceCodeSaltBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint32_t kFewIterations = 10;  // the rules, not the cost, are under test

TEST(ServiceCode, EntriesComparedUpperCasedOverTheirFirstFifteenCharacters) {
    ServiceCodeRecord record;
    ASSERT_TRUE(MakeServiceCodeRecord(u"SVC42", kSalt, kFewIterations, record));
    // This code uses the full length a code may have. Only with it can the table show that further
    // typed characters are cut off.
    ServiceCodeRecord fifteen;
    ASSERT_TRUE(MakeServiceCodeRecord(u"ABCDEFGHIJKLMNO", kSalt, kFewIterations, fifteen));
    // The rows point at the two records above, which must outlive the table. "abcdefghijklmnoXYZ"
    // has 18 characters; its first 15, upper-cased, equal the stored code and open it, while 14
    // characters do not.
    const struct {
        const ServiceCodeRecord* record;
        std::u16string typed;
        bool opens;
    } rows[] = {
        {&record, u"SVC42", true},
        {&record, u"svc42", true},  // lower case is upper-cased
        {&record, u"SvC42", true},
        {&record, u"SVC42 ", false},  // a trailing blank: another length
        {&record, u"SVC4", false},
        {&record, u"", false},
        {&fifteen, u"ABCDEFGHIJKLMNO", true},
        {&fifteen, u"abcdefghijklmnoXYZ", true},  // only the first 15 typed are compared
        {&fifteen, u"ABCDEFGHIJKLMN", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ServiceCodeMatches(*row.record, row.typed), row.opens)
            << std::string(row.typed.begin(), row.typed.end());
}

TEST(ServiceCode, ACodeIsSetUpperCasedAndOnlyWithinFifteenPrintableCharacters) {
    ServiceCodeRecord record;
    EXPECT_FALSE(MakeServiceCodeRecord(u"", kSalt, kFewIterations, record));
    // With 16 characters this is one too long. Setting a code refuses the excess, whereas
    // comparing a typed entry cuts it off.
    EXPECT_FALSE(MakeServiceCodeRecord(u"ABCDEFGHIJKLMNOP", kSalt, kFewIterations, record));
    // The tab is the only thing wrong with this entry: its length is within the limit, but the
    // character is not printable.
    EXPECT_FALSE(MakeServiceCodeRecord(u"AB\tC", kSalt, kFewIterations, record));
    // The code itself is acceptable here; the refusal comes from the iteration count of 0, which
    // ParseServiceCode turns down as well.
    EXPECT_FALSE(MakeServiceCodeRecord(u"ABC", kSalt, 0, record));
    ASSERT_TRUE(MakeServiceCodeRecord(u"lower", kSalt, kFewIterations, record));
    EXPECT_TRUE(ServiceCodeMatches(record, u"LOWER"));
}

TEST(ServiceCode, StoredFormKeepsNoCodeAndReadsBack) {
    ServiceCodeRecord record;
    ASSERT_TRUE(MakeServiceCodeRecord(u"SVC42", kSalt, kFewIterations, record));
    const auto bytes = SerializeServiceCode(record);
    const std::string stored(bytes.begin(), bytes.end());
    // Looks for the code as single bytes; the next check looks for it as 16-bit characters with
    // the low byte first.
    EXPECT_EQ(stored.find("SVC42"), std::string::npos);
    // The length 5 has to be given, since a string built from the literal alone would end at the
    // first zero byte and search for just "S".
    EXPECT_EQ(stored.find(std::string("S\0V\0C", 5)), std::string::npos);
    ServiceCodeRecord back;
    ASSERT_TRUE(ParseServiceCode(bytes.data(), bytes.size(), back));
    // The record read back must still match a lower-case entry, so salt, iteration count and hash
    // all have to survive the round trip.
    EXPECT_TRUE(ServiceCodeMatches(back, u"svc42"));
    // Another salt gives another hash of the same code.
    uint8_t otherSalt[kServiceCodeSaltBytes] = {};
    ServiceCodeRecord other;
    ASSERT_TRUE(MakeServiceCodeRecord(u"SVC42", otherSalt, kFewIterations, other));
    EXPECT_NE(other.hash, record.hash);
    // Cut or damaged records are no code.
    EXPECT_FALSE(ParseServiceCode(bytes.data(), bytes.size() - 1, back));
    // Only the four bytes after the salt, which hold the iteration count, are cleared in a copy of
    // full length. The refusal is therefore due to the count and not to the size.
    auto zeroIterations = bytes;
    for (size_t i = kServiceCodeSaltBytes; i < kServiceCodeSaltBytes + 4; ++i) zeroIterations[i] = 0;
    EXPECT_FALSE(ParseServiceCode(zeroIterations.data(), zeroIterations.size(), back));
    // A record that was never filled refuses even the empty entry, so "no code set" must not be
    // read as "any entry opens".
    EXPECT_FALSE(ServiceCodeMatches(ServiceCodeRecord{}, u""));
}

TEST(SystemRules, QueueSizeEdit) {
    // Values are pulled into 1 to 2000: 0 becomes 1 and 5000 becomes 2000. Leading blanks and
    // trailing text are skipped, so "  42x" gives 42. Text without a number keeps the current 300,
    // and a number too long for the type ends at the upper limit.
    const struct {
        std::u16string text;
        uint32_t expected;
    } rows[] = {{u"0", 1},   {u"5000", 2000}, {u"2000", 2000},
                {u"17", 17}, {u"  42x", 42},  {u"abc", 300},
                {u"", 300},  {u"-5", 2000},   {u"99999999999999999999", 2000}};
    for (const auto& row : rows)
        EXPECT_EQ(ReadQueueSize(row.text, 300), row.expected)
            << std::string(row.text.begin(), row.text.end());
    uint32_t result = 0;
    // The return value tells whether there is a step to take: 1999 goes up to 2000, but 2000
    // cannot go higher nor 1 lower.
    EXPECT_TRUE(SpinQueueSize(1999, true, result));
    EXPECT_EQ(result, 2000u);
    EXPECT_FALSE(SpinQueueSize(2000, true, result));
    EXPECT_FALSE(SpinQueueSize(1, false, result));
}

TEST(SystemRules, TuningEditSpinnerAndText) {
    // 99 lies outside the range of -30 to 30, so a call that returned true without writing would
    // be noticed.
    int32_t value = 99;
    EXPECT_TRUE(ReadTuning(u"-30", value));
    EXPECT_EQ(value, -30);
    EXPECT_TRUE(ReadTuning(u"+5", value));
    EXPECT_EQ(value, 5);
    // Out of range is refused here, not pulled to the limit as the queue size is.
    EXPECT_FALSE(ReadTuning(u"31", value));
    EXPECT_FALSE(ReadTuning(u"-31", value));
    EXPECT_FALSE(ReadTuning(u"x", value));
    // Still the 5 from "+5": the three failed reads left the value alone, so a caller can go on
    // using it.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(SpinTuning(30, true), 30);
    EXPECT_EQ(SpinTuning(-30, false), -30);
    EXPECT_EQ(SpinTuning(0, true), 1);
    EXPECT_EQ(TuningText(5, true), u"+5");
    EXPECT_EQ(TuningText(0, true), u"0");
    EXPECT_EQ(TuningText(-5, true), u"-5");
    EXPECT_EQ(TuningText(5, false), u"");
    // The text has its own limit of 480 either way, far wider than the 30 that the edit field and
    // the spinner allow.
    EXPECT_EQ(TuningText(1000, true), u"+480");
    EXPECT_EQ(TuningText(-1000, true), u"-480");
}

TEST(SystemRules, LensNames) {
    // The metric names are the inches times 25.4, such as 1.5 * 25.4 = 38.1. Type 5 has a name
    // instead of a length and reads the same in both units; 0 and 7 lie outside the known types
    // and give an empty name.
    const struct {
        int32_t type;
        const char16_t* inches;
        const char16_t* mm;
    } rows[] = {{1, u"1.5\"", u"38.1 mm"},
                {2, u"2.0\"", u"50.8 mm"},
                {3, u"2.5\"", u"63.5 mm"},
                {4, u"3.0\"", u"76.2 mm"},
                {5, u"QZLTA", u"QZLTA"},
                {6, u"4.0\"", u"101.6 mm"},
                {0, u"", u""},
                {7, u"", u""}};
    for (const auto& row : rows) {
        EXPECT_EQ(LensName(row.type, false), row.inches) << row.type;
        EXPECT_EQ(LensName(row.type, true), row.mm) << row.type;
    }
    // The position in this list gives the type, 1 to 6. The ids do not rise with it, as 1076
    // stands for type 5 and 1376 for type 6, so the type cannot be had by subtracting a base.
    const int radios[] = {1074, 1075, 1077, 1078, 1076, 1376};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LensTypeOfRadio(radios[i]), i + 1);
    // An unknown radio gives 0, a type for which LensName returns an empty text.
    EXPECT_EQ(LensTypeOfRadio(1073), 0);
}

TEST(SystemRules, ModelDialogsByFamily) {
    // Both arrays are indexed by family, and 0 means none. Template and caption are separate
    // answers: family 6 has template 922 but no caption, while families 1 and 5 share a caption
    // and not a template.
    const int templates[] = {0, 921, 922, 930, 0, 922, 922, 0};
    const uint32_t captions[] = {0, 2177, 2176, 2175, 0, 2177, 0, 0};
    for (int family = 0; family < 8; ++family) {
        EXPECT_EQ(ModelDialogTemplate(family), templates[family]) << family;
        EXPECT_EQ(ModelDialogCaptionId(family), captions[family]) << family;
    }
    EXPECT_EQ(ModelLabel(u"TBR 24", u"24 x 12"), u"TBR 24  (24 x 12)");
}

TEST(SystemRules, HotKeys) {
    using K = ServiceKey;
    using O = HotKeyOutcome;
    // Busy is decided first and gives kIgnored even when ready is set. After that the model change
    // runs without ready, but the cold start and the autofocus keys need it. The family counts
    // too: teaching runs in family 2 and not in family 1. The second focus point gives kBriefly
    // where the first gives kRun.
    const struct {
        K key;
        bool busy, ready;
        int32_t family;
        O outcome;
    } rows[] = {
        {K::kModelChange, true, true, 2, O::kIgnored}, {K::kAutofocusTeach, true, true, 2, O::kIgnored},
        {K::kModelChange, false, false, 2, O::kRun},   {K::kColdStart, false, false, 2, O::kNothing},
        {K::kReadFocus, false, false, 3, O::kNothing}, {K::kAutofocusTeach, false, true, 1, O::kNothing},
        {K::kAutofocusTeach, false, true, 2, O::kRun}, {K::kAfPoint1, false, true, 3, O::kRun},
        {K::kAfPoint2, false, true, 2, O::kBriefly},   {K::kAfPoint1, false, false, 3, O::kNothing},
        {K::kColdStart, false, true, 1, O::kRun},
    };
    for (const auto& row : rows)
        EXPECT_EQ(DecideHotKey(row.key, {row.busy, row.ready, row.family}), row.outcome)
            << static_cast<int>(row.key) << " family " << row.family;
}

TEST(SystemRules, TwoPointFocusWindowAndItsTexts) {
    // Lenses 6 and 4 have their own windows, and the other types tested, 0 included, share 400 to
    // 500. Every window here is 100 wide, with low below high also where both are negative.
    const struct {
        int32_t lens;
        int32_t low, high;
    } windows[] = {{6, -1600, -1500}, {4, -600, -500}, {0, 400, 500}, {1, 400, 500}, {5, 400, 500}};
    for (const auto& w : windows) {
        EXPECT_EQ(FocusWindowOf(w.lens).low, w.low) << w.lens;
        EXPECT_EQ(FocusWindowOf(w.lens).high, w.high) << w.lens;
    }
    // Heights are in thousandths of an inch, so -1500 reads as -1.50 inches.
    EXPECT_EQ(FormatFocusHeight(-1500, false), u"-1.50\"");
    EXPECT_EQ(FormatFocusHeight(-1600, false), u"-1.60\"");
    EXPECT_EQ(FormatFocusHeight(-1500, true), u"-38 mm");
    // Millimetres are cut towards zero, not rounded: -1600 * 0.0254 is -40.64 and shows as -40,
    // just as 400 gives 10.16 and shows as 10.
    EXPECT_EQ(FormatFocusHeight(-1600, true), u"-40 mm");
    EXPECT_EQ(FormatFocusHeight(500, false), u"0.50\"");
    EXPECT_EQ(FormatFocusHeight(400, true), u"10 mm");
    EXPECT_EQ(FormatFocusHeight(0, true), u"0 mm");
}

TEST(DiagsRules, Texts) {
    EXPECT_EQ(VersionText(0), u"v 0.0");
    // The last decimal digit is the part after the point: 15 splits into 1 and 5, 255 into 25 and
    // 5.
    EXPECT_EQ(VersionText(15), u"v 1.5");
    EXPECT_EQ(VersionText(255), u"v 25.5");
    EXPECT_EQ(NumberText(0), u"0");
    // Three decimals are kept, so 800 MHz reads as 0.800 and not as 0.8.
    EXPECT_EQ(ProcessorText(800), u"0.800 GHz");
    EXPECT_EQ(ProcessorText(2993), u"2.993 GHz");
    constexpr uint64_t kMib = 1024 * 1024, kKib = 1024;
    EXPECT_EQ(MemoryText(2048 * kMib), u"2048 MB");
    // Sizes are rounded to whole megabytes, and exactly half goes up: 1.5 gives 2.
    EXPECT_EQ(MemoryText(kMib + 512 * kKib), u"2 MB");
    EXPECT_EQ(MemoryText(kMib + 511 * kKib), u"1 MB");
    // One byte under the half goes down to 1, which pins the turning point more tightly than the
    // 511 KB case.
    EXPECT_EQ(MemoryText(kMib + 512 * kKib - 1), u"1 MB");
}

}  // namespace
}  // namespace klv
