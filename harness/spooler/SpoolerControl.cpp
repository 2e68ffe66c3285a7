#include <cstring>

#include "harness/spooler/SpoolerStandIn.h"
#include "harness/spooler/SpoolerState.h"

using klv::spooler::State;

extern "C" {

void KlvSpoolReset() {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    s.printers.clear();
    s.jobs.clear();
    s.failingLevels.clear();
    s.xcvLog.clear();
    s.standardUser = false;
}

DWORD KlvSpoolXcvLog(wchar_t* log, DWORD capacity) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    if (log != nullptr && capacity > 0) {
        // Room is kept for the terminator. With a capacity of 4 and a log of 10 characters, 3 are
        // copied and 10 is returned, so the caller can see that the text was cut.
        const size_t n = s.xcvLog.size() < capacity - 1 ? s.xcvLog.size() : capacity - 1;
        wmemcpy(log, s.xcvLog.c_str(), n);
        log[n] = L'\0';
    }
    return static_cast<DWORD>(s.xcvLog.size());
}

BOOL KlvSpoolAddPrinter(const wchar_t* printer, const wchar_t* driver, const wchar_t* port) {
    if (!printer || !driver || !port) return FALSE;
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    // Adding a name that exists replaces its driver and port and keeps its stored DEVMODEs and
    // write counts.
    auto& p = s.printers[printer];
    p.driver = driver;
    p.port = port;
    return TRUE;
}

void KlvSpoolSetJobState(const wchar_t* printer, DWORD jobId, DWORD state) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    klv::spooler::JobRecord& job = s.jobs[{printer ? printer : L"", jobId}];
    // EnumJobsW lists only jobs marked here. SetJobW may create a record but doesn't mark it.
    job.queued = true;
    job.state = state;
}

void KlvSpoolSetDriverDirectory(const wchar_t* folder) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    s.driverDirectory = folder ? folder : L"";
}

BOOL KlvSpoolSetStored(const wchar_t* printer, DWORD level, const void* devMode, DWORD size) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(printer ? printer : L"");
    if (it == s.printers.end()) return FALSE;
    if (devMode == nullptr) {
        it->second.devModes.erase(level);
    } else {
        const auto* bytes = static_cast<const BYTE*>(devMode);
        // The bytes are kept exactly as given, without looking at the sizes inside them, and this
        // doesn't count as a write.
        it->second.devModes[level].assign(bytes, bytes + size);
    }
    return TRUE;
}

DWORD KlvSpoolGetStored(const wchar_t* printer, DWORD level, void* buffer, DWORD size) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(printer ? printer : L"");
    if (it == s.printers.end()) return 0;
    auto stored = it->second.devModes.find(level);
    if (stored == it->second.devModes.end()) return 0;
    const DWORD n = static_cast<DWORD>(stored->second.size());
    // Copied whole or not at all. The size is returned either way, so a null buffer asks for it.
    if (buffer && size >= n) std::memcpy(buffer, stored->second.data(), n);
    return n;
}

DWORD KlvSpoolWriteCount(const wchar_t* printer, DWORD level) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(printer ? printer : L"");
    if (it == s.printers.end()) return 0;
    auto count = it->second.writes.find(level);
    return count == it->second.writes.end() ? 0 : count->second;
}

void KlvSpoolFailLevel(DWORD level, BOOL fail) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    s.failingLevels[level] = fail != FALSE;
}

void KlvSpoolSetStandardUser(BOOL standard) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    s.standardUser = standard != FALSE;
}

DWORD KlvSpoolPublishAction(const wchar_t* printer) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(printer ? printer : L"");
    // Gives the action as SetPrinterW stored it, not the published state that GetPrinterW derives
    // from it.
    return it == s.printers.end() ? 0 : it->second.publishAction;
}

BOOL KlvSpoolSetDriverUi(const wchar_t* printer, const wchar_t* library) {
    auto& s = State();
    klv::ScopedLock hold(s.lock);
    auto it = s.printers.find(printer ? printer : L"");
    if (it == s.printers.end() || library == nullptr) return FALSE;
    // PrinterOf refuses a printer whose library name is empty, so this must be set before its
    // property sheets can open.
    it->second.userInterface = library;
    return TRUE;
}
}
