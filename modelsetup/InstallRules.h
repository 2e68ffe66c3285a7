#pragma once
// The install helper's decisions apart from its windows: the model mask and
// its check boxes, the Windows versions it runs on, the owner number of its
// command line, its language table and its exit codes.
#include <cstddef>
#include <cstdint>

namespace klv::install {

// Exit codes besides the model mask (0 when the user cancelled).
constexpr int kExitCancelled = 0;
constexpr int kExitWindowsTooOld = -1;
// The model dialog could not be shown: neither a selection nor a cancel.
constexpr int kExitNoDialog = -2;

// The exit code for the model dialog's result: the mask, 0 for a cancel,
// kExitNoDialog when the dialog could not be shown (its -1 would otherwise
// read as a Windows too old).
constexpr intptr_t kDialogNotShown = -1;
int ExitCodeForDialog(intptr_t dialogResult);

// The five model check boxes, in mask order: box i stands for bit
// kFirstModelBit + i (Model 38, 40, 60, 62, 64).
constexpr size_t kModelCount = 5;
constexpr int kModelBoxIds[kModelCount] = {1057, 1058, 1060, 1061, 1062};
constexpr uint32_t kFirstModelBit = 6;

constexpr uint32_t ModelBit(size_t box) { return 1u << (kFirstModelBit + box); }
// The mask of the checked boxes; bits outside the five are never set.
uint32_t MaskFromChecks(const bool (&checked)[kModelCount]);
// Whether a stored mask checks box i; other bits are not read.
bool BoxCheckedBy(uint32_t mask, size_t box);

// XP (5.1) and later within 5.x, and any 6.x, of the NT family.
bool WindowsVersionAccepted(bool ntPlatform, uint32_t major, uint32_t minor);

// A command line that begins with a decimal number (blanks and a sign
// allowed before it, as "%d" reads it) names the owner window; false when it
// does not begin with one or the number does not fit 32 bits.
bool ParseOwnerNumber(const char16_t* line, int32_t& number);

// The language table: nine rows indexed by the "Language" value.
constexpr uint32_t kLanguageCount = 9;
constexpr uint32_t kEnglishBase = 20000;
// The kept index: a value read and below kLanguageCount, else English (0).
uint32_t LanguageIndex(bool valueRead, uint32_t value);
// The language's string-id base, 0 for a row without a block of its own.
uint32_t LanguageBase(uint32_t index);
// The ids to try for an English id, in order; how many (0 for an index out
// of the table).
size_t LocalizedIdCandidates(uint32_t index, uint32_t englishId, uint32_t (&ids)[2]);

}  // namespace klv::install
