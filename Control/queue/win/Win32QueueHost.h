#pragma once
// The job queue's host on Windows: the queue folder "KLVZRV" under the
// machine-wide application data folder with the shared folder's security,
// the profile functions over the info files, "QueueSize" in the registry,
// threads of the C runtime and the error box of a job that could not enter
// the folder.
#include <windows.h>

#include <atomic>
#include <string>

#include "Control/queue/QueueHost.h"

namespace klv {

class Win32QueueHost final : public JobFiles, public QueuePlatform {
public:
    Win32QueueHost() = default;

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
    void ReportTakeFailure() override;
    bool StartThread(void (*body)(void*), void* context) override;
    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }

    QueueHost Host() { return {this, this}; }

    // Tests: a folder of their own instead of the machine-wide one, a
    // registry key of their own, and failures counted instead of shown.
    void UseFolder(std::wstring folder) { folderOverride_ = std::move(folder); }
    void UseRegistryKey(std::wstring subkey) { registryKey_ = std::move(subkey); }
    void CountFailuresQuietly() { quiet_ = true; }
    int TakeFailures() const { return takeFailures_.load(); }

private:
    std::wstring folderOverride_;
    std::wstring registryKey_ = L"Software\\KLV\\NRQ";
    bool quiet_ = false;
    std::atomic<int> takeFailures_{0};
};

// Removes the per-user copy that file virtualisation may have made of the
// queue folder (LOCALAPPDATA\VirtualStore\ProgramData\KLVZRV).
void CleanVirtualStore();

}  // namespace klv
