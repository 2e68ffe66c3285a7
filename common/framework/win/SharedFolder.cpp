/*
 * Builds shared folder paths from a registry value and applies one fixed access list to folders.
 * CreateSharedFolderSecurity turns the SDDL text into a descriptor; InitSharedFolderAttributes
 * hands it to the caller for a new folder, while SetSharedFolderAcl applies it to an existing path
 * and frees it itself.
 */
#include "common/framework/win/SharedFolder.h"

#include <aclapi.h>
#include <sddl.h>

#include <cwchar>

#include "common/framework/win/Registry.h"

namespace klv {

// 0x1301BF is read, write, execute and delete (FILE_GENERIC_READ |
// FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE) without WRITE_DAC and
// WRITE_OWNER.
const wchar_t kSharedFolderSddl[] =
    L"D:(D;OICI;GA;;;BG)(D;OICI;GA;;;AN)(A;OICI;0x1301bf;;;AU)(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)";

bool GetCommonAppDataPath(wchar_t* buffer, size_t capacity, const wchar_t* name) {
    // One character more than the value may fill, so the text always ends.
    wchar_t folder[MAX_PATH + 1] = {};
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE,
                           L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           L"Common AppData", folder, MAX_PATH * sizeof(wchar_t), nullptr))
        return false;
    const size_t folderLength = wcslen(folder);
    const size_t nameLength = wcslen(name);
    // Checked before the first copy, so a failure leaves the buffer untouched. A 14-character
    // folder with "ZRV" needs 14 + 4 + 3 + 1 = 22 characters.
    if (folderLength + 4 + nameLength + 1 > capacity) return false;
    wmemcpy(buffer, folder, folderLength);
    wmemcpy(buffer + folderLength, L"\\KLV", 4);
    // The extra character is the terminator, which the two copies before it leave out.
    wmemcpy(buffer + folderLength + 4, name, nameLength + 1);
    return true;
}

PSECURITY_DESCRIPTOR CreateSharedFolderSecurity() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSharedFolderSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return nullptr;
    return descriptor;
}

bool InitSharedFolderAttributes(SECURITY_ATTRIBUTES& attributes) {
    attributes.nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes.bInheritHandle = FALSE;
    attributes.lpSecurityDescriptor = CreateSharedFolderSecurity();
    return attributes.lpSecurityDescriptor != nullptr;
}

bool SetSharedFolderAcl(const wchar_t* path) {
    PSECURITY_DESCRIPTOR descriptor = CreateSharedFolderSecurity();
    if (descriptor == nullptr) return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // A descriptor without an access list must stop here: setting a null list would give everyone
    // full access.
    bool ok = GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present;
    if (ok) {
        ok = SetNamedSecurityInfoW(const_cast<wchar_t*>(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    }
    // The access list points into the descriptor, so it can be freed only after the list has been
    // applied.
    LocalFree(descriptor);
    return ok;
}

}  // namespace klv
