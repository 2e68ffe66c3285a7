#include "modelsetup/InstallRules.h"

#include <climits>

namespace klv::install {
namespace {

// The bases of the language rows (English, Espanol, Francais, Nederland,
// Deutsch, Italiano, Japanese, Polski, Portugues); 0: no block of its own.
constexpr uint32_t kLanguageBases[kLanguageCount] = {20000, 22000, 24000, 28000, 26000, 30000, 0, 32000, 0};

constexpr uint32_t kXpMajor = 5;
constexpr uint32_t kXpMinor = 1;
constexpr uint32_t kVistaMajor = 6;

}  // namespace

int ExitCodeForDialog(intptr_t dialogResult) {
    if (dialogResult == kDialogNotShown) return kExitNoDialog;
    return static_cast<int>(dialogResult);
}

uint32_t MaskFromChecks(const bool (&checked)[kModelCount]) {
    uint32_t mask = 0;
    for (size_t i = 0; i < kModelCount; ++i)
        if (checked[i]) mask |= ModelBit(i);
    return mask;
}

bool BoxCheckedBy(uint32_t mask, size_t box) { return box < kModelCount && (mask & ModelBit(box)) != 0; }

bool WindowsVersionAccepted(bool ntPlatform, uint32_t major, uint32_t minor) {
    if (!ntPlatform) return false;
    return (major == kXpMajor && minor >= kXpMinor) || major == kVistaMajor;
}

bool ParseOwnerNumber(const char16_t* line, int32_t& number) {
    if (line == nullptr) return false;
    size_t at = 0;
    while (line[at] == u' ' || line[at] == u'\t' || line[at] == u'\n' || line[at] == u'\r' ||
           line[at] == u'\v' || line[at] == u'\f')
        ++at;
    bool negative = false;
    if (line[at] == u'+' || line[at] == u'-') negative = line[at++] == u'-';
    if (line[at] < u'0' || line[at] > u'9') return false;
    int64_t value = 0;
    for (; line[at] >= u'0' && line[at] <= u'9'; ++at) {
        value = value * 10 + (line[at] - u'0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    number = static_cast<int32_t>(value);
    return true;
}

uint32_t LanguageIndex(bool valueRead, uint32_t value) {
    return valueRead && value < kLanguageCount ? value : 0;
}

uint32_t LanguageBase(uint32_t index) { return index < kLanguageCount ? kLanguageBases[index] : 0; }

size_t LocalizedIdCandidates(uint32_t index, uint32_t englishId, uint32_t (&ids)[2]) {
    if (index >= kLanguageCount) return 0;
    size_t n = 0;
    const uint32_t base = kLanguageBases[index];
    if (base != 0 && base != kEnglishBase) ids[n++] = englishId + base - kEnglishBase;
    ids[n++] = englishId;
    return n;
}

}  // namespace klv::install
