#pragma once
// The materials program klvdb, run for a job of a UI class 11 model: started
// as the user of the active console session's shell on that user's desktop,
// waited for until it ends (or the job is cancelled, or the spooler stops),
// and its result file read. One job's run at a time, across processes, so
// that no job reads the answer the program gave another.
#include <windows.h>

#include <string>

#include "driver/render/MaterialResult.h"

namespace klv {

struct PDEV;
class DriverHost;

// "<PROGRAMFILES>\KLVDb" and the program in it; false when the variable is unset.
bool GetMaterialProgramPath(std::wstring& program, std::wstring& folder);

// The result file: the common application data folder followed by
// "\KLVPL\klvdb.ini"; false when the folder is unknown or the whole does not
// fit `capacity` characters.
bool GetDatabaseIniPath(wchar_t* buffer, size_t capacity);

// The named mutex that serialises the runs of every job on the machine.
inline constexpr wchar_t kMaterialRunMutexName[] = L"Global\\KLV.KLVDB.RESULT";

// How often a wait looks at the job and the spooler.
constexpr DWORD kMaterialProgramPollMs = 250;

// True when the job of the device is being deleted or the spooler is stopping.
bool JobCancelled(const PDEV& pdev);

enum class RunAsUserResult { Finished, NoUser, NotStarted, Cancelled };

// Starts `program` (no command line, current folder `folder`) as the user of
// the console session's shell on that user's desktop and waits for it; a
// program still running when the job is cancelled is ended.
RunAsUserResult RunAsProcessUser(const PDEV& pdev, const wchar_t* program, const wchar_t* folder);

// The whole run: locate, serialise (waiting at most kMaterialRunLockWaitMs),
// make a new result file only the run's user may write, run, check the file
// is still the driver's own and read the answer.
MaterialProgramRun RunMaterialProgram(PDEV& pdev, MaterialResult& result);

// Test seams: the shell whose user runs the program, and the cancel check;
// null restores the real ones.
using ConsoleShellFinder = HANDLE (*)();
void SetConsoleShellFinder(ConsoleShellFinder finder);
using JobCancelCheck = bool (*)(const PDEV& pdev);
void SetJobCancelCheck(JobCancelCheck check);
// How long a job waits for the run lock; 0 restores kMaterialRunLockWaitMs.
void SetRunLockWait(DWORD ms);

}  // namespace klv
