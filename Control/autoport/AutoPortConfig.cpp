/*
 * Keeps the six input entries and two output codes in memory and turns them into settings text and
 * back. Load() fills the entries through the parse functions, the setters replace an entry and
 * mark it dirty, and the save functions format a dirty entry and write it. The entries and dirty
 * flags are shared between threads, so every method holds lock_ while it touches them.
 */
#include "Control/autoport/AutoPortConfig.h"

#include "Control/jobs/pages/ProfileSection.h"

namespace klv {
namespace {

// A stored input value is at most its three numbers with their blanks and the
// opening bracket (36 characters for the widest numbers), the longest
// message and the closing bracket; read with room to spare so that a value
// too long to have been saved is seen as such rather than cut.
constexpr size_t kInputNumbersChars = 36;
// The widest numbers take 11 + 1 + 11 + 1 + 10 + 1 characters and the bracket one more, which
// makes 36. With 1023 of text and the closing bracket a value has at most 1060, and 1124 are read.
constexpr size_t kInputValueChars = kInputNumbersChars + kAutoMessageMaxChars + 1;
constexpr size_t kInputReadCapacity = kInputValueChars + 64;
constexpr size_t kOutputReadCapacity = 32;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// One number as "%d" or "%u" reads it: blanks, an optional sign, at least one
// digit; kept to 32 bits.
bool ScanNumber(std::u16string_view text, size_t& at, uint32_t& value) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    // The sign must touch its digits, so "- 5" fails. On failure the position may already have
    // moved, but value is left alone.
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    const size_t first = at;
    // Unsigned arithmetic wraps instead of overflowing: "4294967296" gives 0, and "-1" gives
    // 4294967295, which the callers' cast to int32_t turns back into -1.
    uint32_t result = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        result = result * 10u + static_cast<uint32_t>(text[at++] - u'0');
    if (at == first) return false;
    value = negative ? 0u - result : result;
    return true;
}

// The 64-bit parameter holds both int32_t and uint32_t values unchanged, so a delay of 4294967295
// is not printed as -1.
std::u16string Decimal(int64_t value) {
    const bool negative = value < 0;
    uint64_t magnitude = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    std::u16string digits;
    // Digits come out lowest first and are put in front; the loop runs at least once so that 0
    // gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

bool InputInRange(int n) { return n >= 0 && n < kAutoPortInputs; }
bool OutputInRange(int n) { return n >= 0 && n < kAutoPortOutputs; }

}  // namespace

std::u16string AutoInputKey(int n) { return u"Input" + Decimal(static_cast<uint32_t>(n)); }
std::u16string AutoOutputKey(int n) { return u"Output" + Decimal(static_cast<uint32_t>(n)); }

// An entry of 7, 64, 0 and "Next plate" becomes "7 64 0 [Next plate]".
std::u16string FormatAutoInputValue(const AutoPortInput& input) {
    std::u16string value =
        Decimal(input.action) + u" " + Decimal(input.messageType) + u" " + Decimal(input.delayMs) + u" [";
    value.append(input.text, 0, kAutoMessageMaxChars);
    value += u']';
    return value;
}

void ParseAutoInputValue(std::u16string_view value, AutoPortInput& input) {
    size_t at = 0;
    uint32_t action = 0, type = 0, delay = 0;
    // The numbers go to locals first, so a value with only two of them changes none of the entry's
    // three.
    if (ScanNumber(value, at, action) && ScanNumber(value, at, type) && ScanNumber(value, at, delay)) {
        input.action = static_cast<int32_t>(action);
        input.messageType = static_cast<int32_t>(type);
        input.delayMs = delay;
    }
    // The bracket is searched from the start, so the text is taken even when the numbers failed. A
    // lone "[" keeps the old text, while "[]" clears it.
    const size_t bracket = value.find(u'[');
    if (bracket == std::u16string_view::npos) return;
    std::u16string_view text = value.substr(bracket + 1);
    // A saved text is at most the longest message and its closing bracket;
    // anything longer was not written here and is not taken.
    if (text.empty() || text.size() > kAutoMessageMaxChars + 1) return;
    if (text.back() == u']') text.remove_suffix(1);
    // Reached with 1024 characters that do not end in a bracket: too long for a message, although
    // the length test above let them through.
    if (text.size() > kAutoMessageMaxChars) return;
    input.text.assign(text.begin(), text.end());
}

bool ParseAutoOutputValue(std::u16string_view value, int32_t& code) {
    size_t at = 0;
    uint32_t number = 0;
    if (!ScanNumber(value, at, number)) return false;
    code = static_cast<int32_t>(number);
    return true;
}

void AutoPortConfig::Load(ProfileSection& section) {
    ScopedLock hold(lock_);
    for (int n = 0; n < kAutoPortInputs; ++n) {
        const std::u16string value = section.ReadText(AutoInputKey(n), kInputReadCapacity);
        if (!value.empty()) ParseAutoInputValue(value, inputs_[n]);
        inputDirty_[n] = false;
    }
    for (int n = 0; n < kAutoPortOutputs; ++n) {
        const std::u16string value = section.ReadText(AutoOutputKey(n), kOutputReadCapacity);
        // The result can be ignored because the code is written only when the number parses.
        if (!value.empty()) ParseAutoOutputValue(value, outputs_[n]);
        outputDirty_[n] = false;
    }
}

AutoPortInput AutoPortConfig::GetInput(int n) const {
    ScopedLock hold(lock_);
    // Returned as a copy made under the lock, so the caller's text is unaffected by a later edit.
    return inputs_[InputInRange(n) ? n : 0];
}

int32_t AutoPortConfig::GetOutput(int n) const {
    ScopedLock hold(lock_);
    return outputs_[OutputInRange(n) ? n : 0];
}

void AutoPortConfig::SetInput(int n, const AutoPortInput& input) {
    if (!InputInRange(n)) return;
    ScopedLock hold(lock_);
    inputs_[n] = input;
    inputDirty_[n] = true;
}

void AutoPortConfig::SetOutput(int n, int32_t code) {
    if (!OutputInRange(n)) return;
    ScopedLock hold(lock_);
    outputs_[n] = code;
    outputDirty_[n] = true;
}

bool AutoPortConfig::InputDirty(int n) const {
    ScopedLock hold(lock_);
    return InputInRange(n) && inputDirty_[n];
}

bool AutoPortConfig::OutputDirty(int n) const {
    ScopedLock hold(lock_);
    return OutputInRange(n) && outputDirty_[n];
}

bool AutoPortConfig::SaveInput(ProfileSection& section, int n) {
    ScopedLock hold(lock_);
    if (!InputInRange(n) || !inputDirty_[n]) return true;
    // The lock stays held from formatting to clearing the flag. Otherwise an edit made during the
    // write would have its dirty flag cleared without being stored.
    if (!section.WriteText(AutoInputKey(n), FormatAutoInputValue(inputs_[n]))) return false;
    inputDirty_[n] = false;
    return true;
}

bool AutoPortConfig::SaveOutput(ProfileSection& section, int n) {
    ScopedLock hold(lock_);
    if (!OutputInRange(n) || !outputDirty_[n]) return true;
    if (!section.WriteText(AutoOutputKey(n), Decimal(outputs_[n]))) return false;
    outputDirty_[n] = false;
    return true;
}

void AutoPortConfig::Functions(int32_t (&actions)[kAutoPortInputs],
                               int32_t (&outputs)[kAutoPortOutputs]) const {
    // One hold covers both lists, so the caller gets actions and outputs of the same moment.
    ScopedLock hold(lock_);
    for (int n = 0; n < kAutoPortInputs; ++n) actions[n] = inputs_[n].action;
    for (int n = 0; n < kAutoPortOutputs; ++n) outputs[n] = outputs_[n];
}

}  // namespace klv
