// The queue on the Windows host under Wine: real profile functions, file
// operations, registry and threads, in a folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Control/queue/JobQueue.h"
#include "Control/jobs/pages/ProfileSection.h"
#include "Control/jobs/processor/tests/SampleJobStream.h"
#include "Control/queue/win/Win32QueueHost.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {
namespace {

// On Windows wchar_t is 16 bits wide, so the units copy one for one and surrogate pairs stay
// whole.
std::u16string U(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::wstring MakeFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns a path that already ends in a backslash, so the name follows it
    // directly.
    std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Empties the folder depth first, because RemoveDirectoryW refuses a folder that still has
// entries. A folder that can't be searched skips the loop.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (search) {
        do {
            const std::wstring name = entry.cFileName;
            // Following these two entries would recurse into the same folder without end, or climb
            // out into the parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFileW fails on a read-only file, and one of the tests below creates such a
                // file.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search.Get(), &entry));
    }
    RemoveDirectoryW(folder.c_str());
}

// Returns the raw bytes, so a test can see the byte order mark and the zero halves of UTF-16
// units. A file that can't be opened gives an empty string.
std::string ReadAll(const std::wstring& path) {
    UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    return bytes;
}

class Win32QueueTest : public ::testing::Test {
protected:
    // The member initialisers, queueHost among them, have run before this body. The folder and
    // registry key set here must therefore take effect through a QueueHost that was already taken
    // from host.
    Win32QueueTest() : root(MakeFolder(L"klv-queue")) {
        host.UseFolder(root + L"\\KLVZRV");
        // The process id keeps test programs running side by side out of each other's key. The
        // destructor builds the same name again to delete it, so both places must change together.
        host.UseRegistryKey(L"Software\\KLV\\QueueTests\\" + std::to_wstring(GetCurrentProcessId()));
        host.CountFailuresQuietly();
        CreateDirectoryW((root + L"\\spool").c_str(), nullptr);
    }
    ~Win32QueueTest() override {
        // Each test's queue is a local of the test body and is gone by now, so its files are no
        // longer in use.
        RemoveTree(root);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE,
                      (L"Software\\KLV\\QueueTests\\" + std::to_wstring(GetCurrentProcessId())).c_str());
    }

    std::u16string SpoolJob(const std::u16string& name) {
        test::SamplePage page = test::MakeSamplePage(0);
        page.jobName = name;
        const test::Bytes bytes = test::WriteSampleJob({page, test::MakeSamplePage(1)});
        const std::wstring path = root + L"\\spool\\KLVPRINTFILE-" + std::to_wstring(++spooled) + L".TMP";
        // Share mode 0 shuts out other opens while this handle lives. It closes when the function
        // returns, so AddJob can then move the file.
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        return U(path);
    }
    std::unique_ptr<JobQueue> LoadedQueue() {
        auto queue = std::make_unique<JobQueue>(queueHost);
        for (int i = 0; i < 5000 && !queue->IsLoaded(); ++i) Sleep(1);
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // function that returns one.
        EXPECT_TRUE(queue->IsLoaded());
        return queue;
    }
    std::vector<std::u16string> Names(JobQueue& queue) {
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < queue.GetCount(); ++i) names.push_back(queue.GetJobAt(i)->GetJobName());
        return names;
    }
    size_t FolderEntries() {
        size_t entries = 0;
        WIN32_FIND_DATAW entry;
        UniqueFindHandle search(FindFirstFileW((root + L"\\KLVZRV\\*").c_str(), &entry));
        if (search) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") ++entries;
            } while (FindNextFileW(search.Get(), &entry));
        }
        return entries;
    }
    // Reads the name from the info file through the host, not from the queue, so it shows what
    // reached the disk. The fixed zeros leave room for one digit: position 2 gives ~KLV002.DAT,
    // and the helper suits positions 0 to 9 only.
    std::u16string InfoName(uint32_t position) {
        return host
            .OpenSection(U(root + L"\\KLVZRV\\~KLV00" + std::to_wstring(position) + L".DAT"), u"PRINTJOB")
            ->ReadText(u"JobName", 260);
    }

    std::wstring root;
    Win32QueueHost host;
    // Must stay declared after host, which has to be constructed before Host() is called on it.
    QueueHost queueHost = host.Host();
    int spooled = 0;
};

TEST_F(Win32QueueTest, InfoFilesAreUtf16AndKeepTheirValues) {
    auto queue = LoadedQueue();
    // Accented Latin, the euro sign and a Greek letter in one name: writing it through a narrow
    // code page such as 1252 would lose the Greek letter.
    const std::u16string name = u"Plaque \u00e9t\u00e9 \u20ac \u03a9";
    ASSERT_TRUE(queue->AddJob(SpoolJob(name), 0, true));
    const std::string bytes = ReadAll(root + L"\\KLVZRV\\~KLV000.DAT");
    ASSERT_GE(bytes.size(), 4u);
    // FF FE is the little-endian UTF-16 byte order mark. The next two bytes, 5B 00, are the
    // bracket that opens the section header.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFE);
    EXPECT_EQ(bytes[2], '[');
    EXPECT_EQ(bytes[3], '\0');
    EXPECT_EQ(InfoName(0), name);
    // The shoulder block in the system's struct form reads back, and is the
    // portable form too.
    PrintJob* job = queue->GetJobAt(0);
    auto section = host.OpenSection(queue->GetInfoFileName(0), u"PRINTJOB");
    ShoulderSettings shoulder{};
    ASSERT_TRUE(section->ReadStruct(u"Shoulder", &shoulder, sizeof shoulder));
    EXPECT_EQ(std::memcmp(&shoulder, &job->GetShoulder(), sizeof shoulder), 0);
    EXPECT_EQ(section->ReadText(u"Shoulder", 4000), FormatProfileStruct(&shoulder, sizeof shoulder));
    // The first queue is destroyed before the next one loads, so the values checked below can come
    // only from the folder.
    queue.reset();
    auto again = LoadedQueue();
    ASSERT_EQ(again->GetCount(), 1u);
    EXPECT_EQ(again->GetJobAt(0)->GetJobName(), name);
    EXPECT_EQ(again->GetJobAt(0)->GetPageCount(), 2);
    // A time that was never filled in would have year 0 and fail here.
    EXPECT_GE(again->GetJobAt(0)->GetSpoolFileTime().wYear, 2020);
}

TEST_F(Win32QueueTest, RenumbersInfoFilesOnARealFolder) {
    auto queue = LoadedQueue();
    for (const char16_t* name : {u"one", u"two", u"three", u"four"})
        ASSERT_TRUE(queue->AddJob(SpoolJob(name), 0, true));
    // Each job goes in at position 0, so the list is four, three, two, one, and position 1 is
    // "three". The info files after it must move down one number, leaving 0 to 2 without a gap.
    ASSERT_TRUE(queue->DeleteJob(1));
    EXPECT_EQ(Names(*queue), (std::vector<std::u16string>{u"four", u"two", u"one"}));
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(InfoName(i), queue->GetJobAt(i)->GetJobName());
    EXPECT_TRUE(queue->SaveInBackground(2));
    queue.reset();  // waits for the save
    auto again = LoadedQueue();
    EXPECT_EQ(Names(*again), (std::vector<std::u16string>{u"four", u"two", u"one"}));
}

TEST_F(Win32QueueTest, QueueSizeLivesInTheRegistry) {
    {
        // This scope ends the first queue, so the 7 read afterwards has to come from the registry.
        // The starting value of 2000 is what a queue reports with no size stored, which holds
        // because the fixture deletes its key after each test.
        auto queue = LoadedQueue();
        EXPECT_EQ(queue->GetQueueSize(), 2000u);
        EXPECT_TRUE(queue->SetQueueSize(7));
    }
    auto queue = LoadedQueue();
    EXPECT_EQ(queue->GetQueueSize(), 7u);
}

// The job processor opens files by narrow names: a queue folder outside the
// system code page is reached by its short name.
TEST_F(Win32QueueTest, AFolderOutsideTheCodePageStillTakesJobs) {
    const std::wstring folder = root + L"\\\u03a9\u4e2d";
    // Replaces the folder chosen by the fixture's constructor; it has to happen before the queue
    // is made, since loading starts from the host's folder.
    host.UseFolder(folder);
    auto queue = LoadedQueue();
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"wide"), 0, true));
    EXPECT_EQ(queue->GetJobAt(0)->GetPageCount(), 2);
    EXPECT_EQ(queue->GetJobAt(0)->GetMachineID(), 41);
}

TEST_F(Win32QueueTest, AJobThatCannotBeMovedIsReported) {
    auto queue = LoadedQueue();
    const std::u16string spooled = SpoolJob(u"held");
    // Share mode 0 denies delete access too, which a move of the file needs, so AddJob must fail
    // for as long as this handle is open.
    UniqueHandle held(CreateFileW(reinterpret_cast<const wchar_t*>(spooled.c_str()), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    EXPECT_FALSE(queue->AddJob(spooled, 0, true));
    held.Reset();
    // The failure is counted once by the host, and the refused job leaves no entry in the queue.
    EXPECT_EQ(host.TakeFailures(), 1);
    EXPECT_EQ(queue->GetCount(), 0u);
}

// Another program holding a job's info file open without letting it be
// deleted (a scanner, an editor) makes the system refuse to replace it. A
// background save waits out a short hold; one that cannot land is counted
// and leaves the file as it was, and no copy of its own behind.
TEST_F(Win32QueueTest, ABackgroundSaveWaitsOutAProgramHoldingTheInfoFile) {
    constexpr DWORD kShortHoldMs = 200;   // well inside the save's retries
    constexpr int kSaveEndPolls = 10000;  // 1 ms each: the retries take about a second
    auto queue = LoadedQueue();
    ASSERT_TRUE(queue->AddJob(SpoolJob(u"before"), 0, true));
    PrintJob* job = queue->GetJobAt(0);
    const size_t entries = FolderEntries();
    const std::wstring info = root + L"\\KLVZRV\\~KLV000.DAT";
    auto hold = [&] {
        // Reading and writing are shared but deleting is not, so InfoName could still read the
        // file while replacing it is refused.
        return UniqueHandle(CreateFileW(info.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    };
    auto waitSaves = [&] {
        for (int i = 0; i < kSaveEndPolls; ++i) {
            {
                // The lock is taken anew for each look and released before the sleep, so a saving
                // thread that needs it can get on.
                ScopedLock locked(queue->Lock());
                if (!job->SavesRunning()) return true;
            }
            Sleep(1);
        }
        return false;
    };
    {
        // The hold starts before the save and ends with this scope, about 200 ms later. The save's
        // early tries meet a held file, and a later one has to succeed.
        UniqueHandle held = hold();
        ASSERT_TRUE(held.Valid());
        job->SetJobName(u"after");
        ASSERT_TRUE(queue->SaveInBackground(0));
        Sleep(kShortHoldMs);
    }
    ASSERT_TRUE(waitSaves());
    EXPECT_EQ(InfoName(0), u"after");
    EXPECT_EQ(queue->FailedSaves(), 0u);

    // This hold lasts until waitSaves has returned, so every retry is refused and the save has to
    // give up.
    UniqueHandle held = hold();
    ASSERT_TRUE(held.Valid());
    job->SetJobName(u"never placed");
    ASSERT_TRUE(queue->SaveInBackground(0));
    ASSERT_TRUE(waitSaves());
    held.Reset();
    // The job in memory is now called "never placed", while the file keeps the name from the last
    // save that landed.
    EXPECT_EQ(InfoName(0), u"after");
    EXPECT_EQ(queue->FailedSaves(), 1u);
    EXPECT_EQ(FolderEntries(), entries);  // its stream file and its info file
}

TEST_F(Win32QueueTest, PreparingAnExistingFolderRemovesTheVirtualStoreCopy) {
    const std::wstring local = root + L"\\local";
    const std::wstring store = local + L"\\VirtualStore\\ProgramData\\KLVZRV";
    // CreateDirectoryW makes one level at a time, so each parent comes before its child.
    CreateDirectoryW(local.c_str(), nullptr);
    CreateDirectoryW((local + L"\\VirtualStore").c_str(), nullptr);
    CreateDirectoryW((local + L"\\VirtualStore\\ProgramData").c_str(), nullptr);
    CreateDirectoryW(store.c_str(), nullptr);
    // The unnamed handle closes at the end of the statement, leaving an empty file. Being
    // read-only, it makes the removal deal with that attribute as well.
    UniqueHandle(CreateFileW((store + L"\\~KLV000.DAT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_READONLY, nullptr));
    wchar_t saved[MAX_PATH] = {};
    // The length is 0 when the variable isn't set. The last line then passes null, which removes
    // it again; otherwise it restores the saved text. The environment belongs to the whole
    // process, so later tests would see a value left behind.
    const DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    const std::u16string folder = U(root + L"\\KLVZRV");
    // The fixture makes only the root and spool folders and no queue runs here, so the queue
    // folder is still missing at this first call.
    host.PrepareFolder(folder);  // missing: made
    EXPECT_NE(GetFileAttributesW((root + L"\\KLVZRV").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(store.c_str()), INVALID_FILE_ATTRIBUTES);
    host.PrepareFolder(folder);  // there: the per-user copy goes
    EXPECT_EQ(GetFileAttributesW(store.c_str()), INVALID_FILE_ATTRIBUTES);
    SetEnvironmentVariableW(L"LOCALAPPDATA", had ? saved : nullptr);
}

}  // namespace
}  // namespace klv
