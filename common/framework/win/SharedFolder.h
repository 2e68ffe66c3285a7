#pragma once
// The shared data folder family under the machine-wide application data
// folder ("...\KLVZRV" for the queue and spool files), and the security every
// folder the control panel creates for shared use carries.
#include <windows.h>

#include <cstddef>

namespace klv {

// Common AppData + "\KLV" + name, e.g. "C:\ProgramData\KLVZRV" for "ZRV".
// False when the folder is not registered or the result and its terminator
// do not fit the capacity (in characters).
bool GetCommonAppDataPath(wchar_t* buffer, size_t capacity, const wchar_t* name);

// Guests and anonymous logons are denied; the local system and the
// administrators have full control; every signed-in user (the spooler's
// clients and the control panel's users) may create, read, write, run and
// delete files and folders, but not change their permissions or take
// ownership. Inherited by files and sub-folders.
extern const wchar_t kSharedFolderSddl[];

// The descriptor of kSharedFolderSddl, or null; free it with LocalFree.
PSECURITY_DESCRIPTOR CreateSharedFolderSecurity();

// Fills attributes for CreateDirectoryW; true when a descriptor was made.
// The caller frees attributes.lpSecurityDescriptor with LocalFree after use.
bool InitSharedFolderAttributes(SECURITY_ATTRIBUTES& attributes);

// Replaces the explicit entries of an existing file or folder with the
// shared folder's; entries inherited from the parent remain.
bool SetSharedFolderAcl(const wchar_t* path);

}  // namespace klv
