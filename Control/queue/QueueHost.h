#pragma once
// What the job queue and its records need of the system: the files of the
// queue folder with the profile functions over them, and the registry,
// folder set-up, threads and messages of the program. The control panel
// passes the Windows forms; tests pass their own.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/framework/DateText.h"
#include "Control/jobs/pages/ProfileSection.h"

namespace klv {

// Paths are full UTF-16 paths; no operation reports why it failed.
class JobFiles {
public:
    // True when the file is there (the profile functions' and the system's
    // existence test; the path holds no wildcards).
    virtual bool Exists(const std::u16string& path) = 0;
    // Clears the file's attributes and deletes it.
    virtual bool Delete(const std::u16string& path) = 0;
    // Fails when the target exists.
    virtual bool Rename(const std::u16string& from, const std::u16string& to) = 0;
    // Moves over an existing target.
    virtual bool Replace(const std::u16string& from, const std::u16string& to) = 0;
    // Overwrites the target.
    virtual bool Copy(const std::u16string& from, const std::u16string& to) = 0;
    // A new empty file in the folder whose name starts with the prefix and
    // no other file has; empty when none can be made.
    virtual std::u16string MakeUniqueFile(const std::u16string& folder, std::u16string_view prefix) = 0;
    // Last write time in local time; false when the file cannot be opened
    // for reading.
    virtual bool LastWriteTime(const std::u16string& path, DateTime& time) = 0;
    // Creates the file anew holding only the UTF-16 byte-order mark, so that
    // the profile functions keep it in UTF-16.
    virtual bool CreateUnicodeFile(const std::u16string& path) = 0;
    // A section of an ini-format file, read and written key by key.
    virtual std::unique_ptr<ProfileSection> OpenSection(const std::u16string& path,
                                                        std::u16string_view section) = 0;
    // The name the job processor opens the file by (it takes narrow names);
    // false when the file has none.
    virtual bool NarrowName(const std::u16string& path, std::string& narrow) = 0;

protected:
    ~JobFiles() = default;
};

class QueuePlatform {
public:
    // The stored most jobs kept ("QueueSize"); false when it cannot be read.
    virtual bool ReadQueueSize(uint32_t& size) = 0;
    virtual void WriteQueueSize(uint32_t size) = 0;
    // The queue folder; false when the machine-wide data folder is unknown.
    virtual bool QueueFolder(std::u16string& folder) = 0;
    // Creates a missing folder with the shared folder's security; gives an
    // existing one that security again and removes the per-user copies the
    // system may have made of it.
    virtual void PrepareFolder(const std::u16string& folder) = 0;
    // Shows the system's text of the error that just made a job file fail
    // to enter the folder (call it straight after the failed move or copy).
    virtual void ReportTakeFailure() = 0;
    // Runs body(context) on a thread of its own; false when none starts.
    virtual bool StartThread(void (*body)(void*), void* context) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;

protected:
    ~QueuePlatform() = default;
};

struct QueueHost {
    JobFiles* files;
    QueuePlatform* platform;
};

}  // namespace klv
