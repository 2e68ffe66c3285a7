/*
 * Judges a result folder or file purely from facts gathered beforehand. The tests run in a fixed
 * order and the first that fails names the verdict, so a link owned by a stranger is reported as
 * Link.
 */
#include "driver/render/ResultFileTrust.h"

namespace klv {

bool OwnerTrusted(std::u16string_view owner, std::u16string_view driverAccount) {
    // An unknown driver account is empty too, so without this an unreadable owner would match it.
    if (owner.empty()) return false;
    return owner == kSystemAccount || owner == kAdministratorsGroup || owner == driverAccount;
}

ResultEntryVerdict JudgeResultFolder(const ResultEntryFacts& folder, std::u16string_view driverAccount) {
    if (folder.attributes & kAttributeReparsePoint) return ResultEntryVerdict::Link;
    if (!(folder.attributes & kAttributeDirectory)) return ResultEntryVerdict::WrongKind;
    if (folder.ownersKept && !OwnerTrusted(folder.owner, driverAccount))
        return ResultEntryVerdict::ForeignOwner;
    return ResultEntryVerdict::Trusted;
}

ResultEntryVerdict JudgeResultFile(const ResultEntryFacts& file, std::u16string_view driverAccount) {
    if (file.attributes & kAttributeReparsePoint) return ResultEntryVerdict::Link;
    if (file.attributes & kAttributeDirectory) return ResultEntryVerdict::WrongKind;
    if (file.ownersKept && !OwnerTrusted(file.owner, driverAccount)) return ResultEntryVerdict::ForeignOwner;
    // Also refuses a count of 0.
    if (file.names != 1) return ResultEntryVerdict::SeveralNames;
    // Exactly 262144 bytes still passes.
    if (file.bytes > kLargestResultFileBytes) return ResultEntryVerdict::TooLarge;
    return ResultEntryVerdict::Trusted;
}

}  // namespace klv
