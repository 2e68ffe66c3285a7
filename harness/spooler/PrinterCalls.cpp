// The spooler's printer calls, answered from the stand-in's own printers.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "harness/spooler/SpoolerState.h"

namespace klv::spooler {

// The function's static object is created on the first call and then shared by every printer call
// and control function. Callers take its lock themselves before they touch the printers, jobs or
// log.
SpoolerState& State() {
    static SpoolerState state;
    return state;
}

namespace {

// ClosePrinter overwrites this mark before it frees the object. FromHandle compares against it to
// tell this code's handles from other values.
constexpr DWORD kHandleMagic = 0x4B4C5648;

// One type serves both kinds of handle. For a printer only the name matters, and for a transceive
// object the channel carries the work. Most calls accept just one kind and answer
// ERROR_INVALID_HANDLE for the other.
struct PrinterHandle {
    DWORD magic = kHandleMagic;
    std::wstring name;
    bool transceive = false;  // a ",XcvPort"/",XcvMonitor" object
    XcvChannel channel;
};

PrinterHandle* FromHandle(HANDLE handle) {
    auto* p = static_cast<PrinterHandle*>(handle);
    return p != nullptr && p->magic == kHandleMagic ? p : nullptr;
}

// Lays out one information block: the structure first, then the data it
// points to, packed after it in the caller's buffer.
class BlockWriter {
public:
    // Starting at the end of the fixed structures keeps the added data from overlapping them. A
    // null buffer with size 0 turns the writer into a measuring pass. Measuring and writing must
    // add the same items in the same order, or the size reported to the caller won't match the
    // layout.
    BlockWriter(BYTE* buffer, DWORD size, DWORD fixed) : buffer_(buffer), size_(size), used_(fixed) {}
    void* Add(const void* data, DWORD bytes) {
        // Each item starts at a multiple of eight, so a DEVMODEW or text is aligned relative to
        // the buffer. After a 10-byte text placed at 24 the end is 34, and the next item goes to
        // 40.
        used_ = (used_ + 7) & ~7u;
        void* where = nullptr;
        if (buffer_ != nullptr && used_ + bytes <= size_) {
            where = buffer_ + used_;
            std::memcpy(where, data, bytes);
        }
        // The count grows even when nothing was copied, which is what makes the measuring pass
        // work.
        used_ += bytes;
        return where;
    }
    wchar_t* AddText(const std::wstring& text) {
        // The terminator is counted and the size is in bytes, so "LPT1" takes 10.
        return static_cast<wchar_t*>(
            Add(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
    }
    DEVMODEW* AddDevMode(const std::vector<BYTE>& devMode) {
        // No stored data gives a null pointer and uses no space, in the measuring pass as well as
        // the writing one.
        if (devMode.empty()) return nullptr;
        return static_cast<DEVMODEW*>(Add(devMode.data(), static_cast<DWORD>(devMode.size())));
    }
    DWORD Used() const { return used_; }

private:
    BYTE* buffer_;
    DWORD size_;
    DWORD used_;
};

std::vector<BYTE> CopyDevMode(const DEVMODEW* devMode) {
    if (devMode == nullptr) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(devMode);
    // The driver's private data follows the public structure directly, so both sizes are needed.
    // With dmSize 220 and dmDriverExtra 100, 320 bytes are copied.
    return std::vector<BYTE>(bytes, bytes + devMode->dmSize + devMode->dmDriverExtra);
}

}  // namespace

// Lets the property sheet code get from a handle to its printer. Transceive objects are refused
// because their name isn't a printer's.
bool PrinterName(HANDLE handle, std::wstring& name) {
    const PrinterHandle* p = FromHandle(handle);
    if (p == nullptr || p->transceive) return false;
    name = p->name;
    return true;
}
}  // namespace klv::spooler

using namespace klv::spooler;

extern "C" {

BOOL WINAPI OpenPrinterW(LPWSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSW defaults) {
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *handle = nullptr;
    std::wstring object;
    XcvKind kind;
    // Transceive names are tried first, before the lock is taken and before the name is looked up
    // among the printers. The standard-user check below therefore applies to printers only; a
    // channel gets the requested access and OpenXcvChannel decides.
    if (ParseXcvName(name, kind, object)) {
        auto* p = new PrinterHandle;
        p->name = name;
        p->transceive = true;
        p->channel.kind = kind;
        p->channel.object = object;
        p->channel.access = defaults ? defaults->DesiredAccess : 0;
        if (!OpenXcvChannel(p->channel)) {
            // Freeing the object may change the last error, so the channel's own reason is kept
            // and set again afterwards.
            const DWORD error = GetLastError();
            delete p;
            SetLastError(error);
            return FALSE;
        }
        *handle = p;
        return TRUE;
    }
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    if (name == nullptr || s.printers.find(name) == s.printers.end()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Administration of a printer is for administrators only.
    constexpr ACCESS_MASK kAdministration = PRINTER_ACCESS_ADMINISTER | WRITE_DAC | WRITE_OWNER | DELETE;
    // Without defaults the caller asks for plain use, which a standard user is granted too.
    const ACCESS_MASK access = defaults ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
    if (s.standardUser && (access & kAdministration) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto* p = new PrinterHandle;
    p->name = name;
    *handle = p;
    return TRUE;
}

BOOL WINAPI ClosePrinter(HANDLE handle) {
    PrinterHandle* p = FromHandle(handle);
    if (p == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The channel is closed while the object that holds it still exists.
    if (p->transceive) CloseXcvChannel(p->channel);
    p->magic = 0;
    delete p;
    return TRUE;
}

BOOL WINAPI XcvDataW(HANDLE handle, PCWSTR command, PBYTE input, DWORD inputSize, PBYTE output,
                     DWORD outputSize, PDWORD needed, PDWORD status) {
    PrinterHandle* p = FromHandle(handle);
    if (p == nullptr || !p->transceive || status == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The transaction runs before the state's lock is taken here. Only the log entry is written
    // under the lock.
    const BOOL done = XcvTransact(p->channel, command, input, inputSize, output, outputSize, needed, status);
    // Locking and building the log text may change the last error, so the transaction's value is
    // saved here and restored before returning.
    const DWORD error = GetLastError();
    auto& s = State();
    {
        klv::ScopedLock hold(s.lock);
        // One line per call: the command, then the status number if the call went through, or
        // "failed" if it didn't. A call that went through with status 5 ends in " 5", so a refused
        // command and a failed call can be told apart.
        s.xcvLog += std::wstring(command ? command : L"") + L" " +
                    (done ? std::to_wstring(*status) : std::wstring(L"failed")) + L"\n";
    }
    SetLastError(error);
    return done;
}

BOOL WINAPI SetJobW(HANDLE handle, DWORD jobId, DWORD level, LPBYTE info, DWORD command) {
    PrinterHandle* p = FromHandle(handle);
    if (p == nullptr || p->transceive) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 0 && level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    // A job is identified by printer name and id together, so two printers may use the same id. An
    // unknown job gets a record here instead of an error.
    JobRecord& job = s.jobs[{p->name, jobId}];
    if (level == 1 && info != nullptr) {
        const wchar_t* text = reinterpret_cast<JOB_INFO_1W*>(info)->pStatus;
        // A null status text clears the stored one. At level 0, or with no information block, the
        // text stays as it was.
        job.status = text ? text : L"";
    }
    // Commands are only recorded, in the order they came. Zero means no command and leaves no
    // entry.
    if (command != 0) job.commands.push_back(command);
    return TRUE;
}

// The printer of a job call at level 1, or null with the last error set.
static PrinterHandle* JobPrinter(HANDLE handle, DWORD level, const void* needed) {
    PrinterHandle* p = FromHandle(handle);
    if (p == nullptr || p->transceive || needed == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    return p;
}

BOOL WINAPI GetJobW(HANDLE handle, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    PrinterHandle* p = JobPrinter(handle, level, needed);
    if (p == nullptr) return FALSE;
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    // Looking up an unknown job creates its record, so the call answers with that record's initial
    // values instead of failing.
    const std::wstring status = s.jobs[{p->name, jobId}].status;
    BlockWriter measure(nullptr, 0, sizeof(JOB_INFO_1W));
    measure.AddText(p->name);
    measure.AddText(status);
    *needed = measure.Used();
    // The size is already stored at this point, so a caller can ask with a null buffer, allocate
    // and call again.
    if (buffer == nullptr || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Fields not filled in below read as zero or null.
    std::memset(buffer, 0, sizeof(JOB_INFO_1W));
    BlockWriter out(buffer, size, sizeof(JOB_INFO_1W));
    auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer);
    info->JobId = jobId;
    info->pPrinterName = out.AddText(p->name);
    info->pStatus = out.AddText(status);
    info->Status = s.jobs[{p->name, jobId}].state;
    return TRUE;
}

// The printer's queued jobs in the order of their ids, from `firstJob` on.
BOOL WINAPI EnumJobsW(HANDLE handle, DWORD firstJob, DWORD noJobs, DWORD level, LPBYTE buffer, DWORD size,
                      LPDWORD needed, LPDWORD returned) {
    // A null `returned` is passed on as a null `needed`, so one check in JobPrinter covers both
    // pointers.
    PrinterHandle* p = JobPrinter(handle, level, returned ? needed : nullptr);
    if (p == nullptr) return FALSE;
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    // The list points into the stored records. The pointers stay good because the lock is held to
    // the end and no job is added or removed meanwhile.
    std::vector<std::pair<DWORD, const JobRecord*>> listed;
    for (const auto& [key, job] : s.jobs)
        if (key.first == p->name && job.queued) listed.push_back({key.second, &job});
    // A start at or past the end gives an empty list; erasing that far would run beyond the
    // vector. With jobs 3, 5, 8 and 9 queued, firstJob 1 and noJobs 2 leave 5 and 8.
    if (firstJob >= listed.size())
        listed.clear();
    else
        listed.erase(listed.begin(), listed.begin() + firstJob);
    if (listed.size() > noJobs) listed.resize(noJobs);
    // The structures form one array at the front of the buffer, and the texts of all jobs follow
    // the whole array.
    const DWORD fixed = static_cast<DWORD>(listed.size() * sizeof(JOB_INFO_1W));
    BlockWriter measure(nullptr, 0, fixed);
    for (const auto& job : listed) {
        measure.AddText(p->name);
        measure.AddText(job.second->status);
    }
    *needed = measure.Used();
    *returned = 0;
    if (buffer == nullptr || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(buffer, 0, fixed);
    BlockWriter out(buffer, size, fixed);
    auto* infos = reinterpret_cast<JOB_INFO_1W*>(buffer);
    for (size_t i = 0; i < listed.size(); ++i) {
        infos[i].JobId = listed[i].first;
        infos[i].pPrinterName = out.AddText(p->name);
        infos[i].pStatus = out.AddText(listed[i].second->status);
        infos[i].Status = listed[i].second->state;
    }
    *returned = static_cast<DWORD>(listed.size());
    return TRUE;
}

BOOL WINAPI GetPrinterW(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    PrinterHandle* p = FromHandle(handle);
    if (p == nullptr || p->transceive || needed == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(p->name);
    // A level set to fail by KlvSpoolFailLevel is reported with the same error as a missing
    // printer, before the level itself is checked.
    if (it == s.printers.end() || s.failingLevels[level]) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const StoredPrinter& printer = it->second;
    // Each level has its own stored DEVMODE. One written through level 8 isn't seen at level 2 or
    // 9.
    const auto devMode = printer.devModes.find(level);
    const std::vector<BYTE> none;
    const std::vector<BYTE>& stored = devMode == printer.devModes.end() ? none : devMode->second;

    if (level == 7) {
        // Whether the printer is published in the directory.
        *needed = sizeof(PRINTER_INFO_7W);
        if (buffer == nullptr || size < *needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* info = reinterpret_cast<PRINTER_INFO_7W*>(buffer);
        info->pszObjectGUID = nullptr;
        // The stored action is reduced to a state: nothing stored, or the unpublish bit, reads as
        // unpublished, and anything else as published. DSPRINT_UPDATE, for example, reads back as
        // DSPRINT_PUBLISH.
        info->dwAction = printer.publishAction == 0 || (printer.publishAction & DSPRINT_UNPUBLISH) != 0
                             ? DSPRINT_UNPUBLISH
                             : DSPRINT_PUBLISH;
        return TRUE;
    }
    DWORD fixed = 0;
    switch (level) {
    case 2: fixed = sizeof(PRINTER_INFO_2W); break;
    case 8: fixed = sizeof(PRINTER_INFO_8W); break;
    case 9: fixed = sizeof(PRINTER_INFO_9W); break;
    default: SetLastError(ERROR_INVALID_LEVEL); return FALSE;
    }
    // Measure first, then write only when everything fits.
    BlockWriter measure(nullptr, 0, fixed);
    if (level == 2) {
        measure.AddText(p->name);
        measure.AddText(printer.port);
        measure.AddText(printer.driver);
    }
    measure.AddDevMode(stored);
    *needed = measure.Used();
    if (buffer == nullptr || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(buffer, 0, fixed);
    BlockWriter out(buffer, size, fixed);
    if (level == 2) {
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        info->pPrinterName = out.AddText(p->name);
        info->pPortName = out.AddText(printer.port);
        info->pDriverName = out.AddText(printer.driver);
        info->pDevMode = out.AddDevMode(stored);
    } else {
        // Levels 8 and 9 are one pointer each.
        reinterpret_cast<PRINTER_INFO_8W*>(buffer)->pDevMode = out.AddDevMode(stored);
    }
    return TRUE;
}

BOOL WINAPI SetPrinterW(HANDLE handle, DWORD level, LPBYTE info, DWORD command) {
    PrinterHandle* p = FromHandle(handle);
    if (p == nullptr || p->transceive) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 2 && level != 7 && level != 8 && level != 9) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (level == 7) {
        // Publishing in the directory: only the actions the spooler knows.
        const auto* publish = reinterpret_cast<const PRINTER_INFO_7W*>(info);
        constexpr DWORD kKnownActions =
            DSPRINT_PUBLISH | DSPRINT_UPDATE | DSPRINT_UNPUBLISH | DSPRINT_REPUBLISH | DSPRINT_PENDING;
        // At least one action bit must be set and none outside the known ones. Combinations of
        // known bits pass.
        if (publish->dwAction == 0 || (publish->dwAction & ~kKnownActions) != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        auto& s = State();
        klv::ScopedLock hold(s.lock);
        auto it = s.printers.find(p->name);
        if (it == s.printers.end()) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        it->second.publishAction = publish->dwAction;
        ++it->second.writes[level];
        return TRUE;
    }
    // Levels 8 and 9 share a structure of one pointer, so one cast serves both. From level 2 only
    // the DEVMODE is taken.
    const DEVMODEW* devMode = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(info)->pDevMode
                                         : reinterpret_cast<PRINTER_INFO_8W*>(info)->pDevMode;
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(p->name);
    if (it == s.printers.end()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // A null DEVMODE leaves the stored one in place, but the write is still counted below.
    if (devMode != nullptr) it->second.devModes[level] = CopyDevMode(devMode);
    ++it->second.writes[level];
    return TRUE;
}

BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer,
                                       DWORD size, LPDWORD needed) {
    // A null `needed` is answered with the same error as a wrong level.
    if (level != 1 || needed == nullptr) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    *needed = static_cast<DWORD>((s.driverDirectory.size() + 1) * sizeof(wchar_t));
    if (buffer == nullptr || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, s.driverDirectory.c_str(), *needed);
    return TRUE;
}
}
