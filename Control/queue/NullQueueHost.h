/*
 * Answers every file and platform request with failure, null, an empty name or nothing done, so a
 * queue built on it gets no folder path and JobQueue::AddJob gives up at its first check. One
 * object plays both roles of a host, and Host hands out pointers to it.
 */
#pragma once
// A host without files or threads: the queue it serves stays empty. Used
// when the process-wide queue is asked for before the program gave a host.
#include "Control/queue/QueueHost.h"

namespace klv {

class NullQueueHost final : public JobFiles, public QueuePlatform {
public:
    bool Exists(const std::u16string&) override { return false; }
    bool Delete(const std::u16string&) override { return false; }
    bool Rename(const std::u16string&, const std::u16string&) override { return false; }
    bool Replace(const std::u16string&, const std::u16string&) override { return false; }
    bool Copy(const std::u16string&, const std::u16string&) override { return false; }
    std::u16string MakeUniqueFile(const std::u16string&, std::u16string_view) override { return {}; }
    bool LastWriteTime(const std::u16string&, DateTime&) override { return false; }
    bool CreateUnicodeFile(const std::u16string&) override { return false; }
    std::unique_ptr<ProfileSection> OpenSection(const std::u16string&, std::u16string_view) override {
        return nullptr;
    }
    bool NarrowName(const std::u16string&, std::string&) override { return false; }

    bool ReadQueueSize(uint32_t&) override { return false; }
    void WriteQueueSize(uint32_t) override {}
    bool QueueFolder(std::u16string&) override { return false; }
    void PrepareFolder(const std::u16string&) override {}
    void ReportTakeFailure() override {}
    // The routine is not called, now or later, so a caller must not wait for it.
    bool StartThread(void (*)(void*), void*) override { return false; }
    void Sleep(uint32_t) override {}

    // The result points at this object, which must outlive the queues and records that keep it.
    QueueHost Host() { return {this, this}; }
};

}  // namespace klv
