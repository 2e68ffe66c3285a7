#pragma once
// The result file of the materials program, made safe to be written by the
// program and believed by the driver. Its folder lies in the common
// application data folder, where every local user may create entries: the
// driver makes the folder so that only the system and the administrators may
// change it (everyone may read it), refuses a folder or file that is a link
// or that another account made, and gives each run a new file that only the
// run's user may write, so that a handle kept from an earlier run cannot
// change this run's answer.
#include <windows.h>

#include <string>

namespace klv {

enum class ResultFileState {
    Ready,
    Refused,  // the folder or file is not the driver's own, or another holds the file open
    Failed,   // it could not be made
};

// While alive, the thread acts as the driver's process itself, not as the
// user it may impersonate (the spooler renders a job as the user who printed
// it): the result folder and file are then the process's account's, made and
// read with its rights. The impersonation is taken up again at the end.
class ActingAsProcess {
public:
    ActingAsProcess();
    ~ActingAsProcess();
    ActingAsProcess(const ActingAsProcess&) = delete;
    ActingAsProcess& operator=(const ActingAsProcess&) = delete;

private:
    HANDLE impersonation_ = nullptr;
};

// The SID text of the account the driver's process runs as; empty when unknown.
std::wstring ProcessAccount();

// Before a run: the folder of `path` made or checked and secured, and the
// file replaced by a new one that holds the previous file's text (the program
// may show the last choice) with "ExitCode" = "-1", writable by `runUser`.
ResultFileState PrepareResultFile(const wchar_t* path, PSID runUser);

// After a run: the folder and the file are still the driver's own, and the
// file is no larger than an answer. A file the program removed reads as no
// answer and is Ready.
ResultFileState CheckResultFile(const wchar_t* path);

}  // namespace klv
