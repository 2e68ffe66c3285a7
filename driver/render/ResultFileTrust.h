#pragma once
// Whether the folder of the materials program's result file, or the file
// itself, may be written and believed. The folder lies in the machine's
// common application data folder, where any local user may create entries;
// one that another user made (or turned into a link) could redirect the
// driver's write or carry another user's answer, so only entries of the
// system, the administrators or the driver's own account are used.
#include <cstdint>
#include <string_view>

namespace klv {

// The Windows file attributes the decisions look at.
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeReparsePoint = 0x400;  // a symbolic link, junction or mount point

// Accounts that own what the driver itself made, as SID text.
inline constexpr char16_t kSystemAccount[] = u"S-1-5-18";
inline constexpr char16_t kAdministratorsGroup[] = u"S-1-5-32-544";

// The largest result file believed: its keys with the longest values the
// driver reads (about 45 keys of 1024 characters) fit well below it.
constexpr uint64_t kLargestResultFileBytes = 256 * 1024;

// What is known of the folder or the file.
struct ResultEntryFacts {
    uint32_t attributes = 0;
    uint32_t names = 1;         // hard links of a file
    uint64_t bytes = 0;         // size of a file
    std::u16string_view owner;  // SID text; empty when it could not be read
    // False on a volume that keeps no owners and access lists (FAT): every
    // user may change everything there, so an owner tells nothing.
    bool ownersKept = true;
};

enum class ResultEntryVerdict {
    Trusted,
    Link,          // a reparse point: it leads elsewhere
    WrongKind,     // a file where the folder belongs, or a folder where the file does
    ForeignOwner,  // made by an account that is neither the system, nor the administrators, nor the driver's
    SeveralNames,  // a file with another name elsewhere: a write through it changes that file
    TooLarge,      // more than any answer the program gives
};

// `driverAccount`: the SID text of the account the driver's process runs as
// (the system under the spooler); empty when unknown.
bool OwnerTrusted(std::u16string_view owner, std::u16string_view driverAccount);
ResultEntryVerdict JudgeResultFolder(const ResultEntryFacts& folder, std::u16string_view driverAccount);
ResultEntryVerdict JudgeResultFile(const ResultEntryFacts& file, std::u16string_view driverAccount);

}  // namespace klv
