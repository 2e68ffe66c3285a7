#pragma once
// The queue's host over a folder of the test machine's own file system, for
// the portable tests: ini files in a plain text form (one "key=value" line
// each, UTF-8), threads of the standard library, and an in-memory registry.
// Tests can make single operations fail and watch or hold the writes.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/framework/CriticalSection.h"
#include "Control/queue/QueueHost.h"
#include "common/base/Thread.h"

namespace klv::test {

class FolderJobFiles : public JobFiles, public QueuePlatform {
public:
    // The queue folder is <folder>; it need not exist yet.
    explicit FolderJobFiles(std::u16string folder);

    bool Exists(const std::u16string& path) override;
    bool Delete(const std::u16string& path) override;
    bool Rename(const std::u16string& from, const std::u16string& to) override;
    bool Replace(const std::u16string& from, const std::u16string& to) override;
    bool Copy(const std::u16string& from, const std::u16string& to) override;
    std::u16string MakeUniqueFile(const std::u16string& folder, std::u16string_view prefix) override;
    bool LastWriteTime(const std::u16string& path, DateTime& time) override;
    bool CreateUnicodeFile(const std::u16string& path) override;
    std::unique_ptr<ProfileSection> OpenSection(const std::u16string& path,
                                                std::u16string_view section) override;
    bool NarrowName(const std::u16string& path, std::string& narrow) override;

    bool ReadQueueSize(uint32_t& size) override;
    void WriteQueueSize(uint32_t size) override;
    bool QueueFolder(std::u16string& folder) override;
    void PrepareFolder(const std::u16string& folder) override;
    void ReportTakeFailure() override { ++takeFailuresReported; }
    bool StartThread(void (*body)(void*), void* context) override;
    void Sleep(uint32_t milliseconds) override;

    QueueHost Host() { return {this, this}; }

    // What the tests set and read.
    std::u16string folder;
    bool hasFolder = true;
    bool hasQueueSize = false;
    uint32_t storedQueueSize = 0;
    bool threadsStart = true;
    std::atomic<int> takeFailuresReported{0};
    std::atomic<int> foldersPrepared{0};
    // A rename whose target ends with this name fails (once per setting).
    std::u16string failRenameTo;
    // Every successful rename, as (from, to) file names.
    std::vector<std::pair<std::u16string, std::u16string>> renames;
    // Asked before every replace (under the queue's lock: it must not wait
    // for the test); the replace is refused, as the system refuses one over
    // a file another program holds open, when it answers false.
    std::function<bool(const std::u16string& from, const std::u16string& to)> allowReplace;
    // Called before every key written through a section.
    std::function<void(const std::u16string& file, std::u16string_view key)> beforeWrite;

    // Helpers: the path of a name in the folder, whether it is there, its
    // bytes, and a key of an ini file written through this host.
    std::u16string In(std::u16string_view name) const;
    bool Has(std::u16string_view name);
    void WriteBytes(std::u16string_view name, const std::string& bytes);
    std::string ReadBytes(std::u16string_view name);
    std::u16string Key(std::u16string_view name, std::u16string_view key);

    // Sections of one file are read and written whole, one at a time.
    CriticalSection fileLock;

private:
    // The threads the queue started; joined when the host goes, after the
    // queues that used it.
    CriticalSection threadLock_;
    std::vector<std::unique_ptr<Thread>> threads_;
};

std::string Native(const std::u16string& path);

}  // namespace klv::test
