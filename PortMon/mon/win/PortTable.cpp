/*
 * Holds the monitor's table of ports and answers the spooler's questions about it. OpenPortTable
 * must run first, since the lock, the events and the module handle it sets up are what
 * LoadPortTable works with. Loading turns each stored profile value into a filled entry; EnumPorts
 * then copies these entries out, and OpenPort hands out an entry's address as the port handle,
 * which PortSlot turns back into a slot. ClosePortTable comes last, once nobody waits on an event
 * or holds the lock.
 */
#include "PortMon/mon/win/PortTable.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "common/base/Utf16.h"
#include "common/base/win/UniqueHandle.h"
#include "common/protocol/JobArrivalProtocol.h"

namespace klv {

// Entries never move, because their addresses serve as port handles. Slot 0 holds port 1, slot 3
// port 4.
PortEntry g_ports[kPortSlots];
HMODULE g_module = nullptr;

namespace {

CRITICAL_SECTION g_lock;
UniqueHandle g_handOverEvents[kPortSlots];  // auto-reset, one per port
volatile LONG g_shutdowns = 0;

// Byte sizes of the PortEntry text fields, terminator included: 6, 4 and 32 characters of 2 bytes.
// They must change together with those fields.
constexpr DWORD kPortInfoNameBytes = 12;
constexpr DWORD kPortInfoMonitorBytes = 8;
constexpr DWORD kPortInfoDescriptionBytes = 64;

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void CopyWide(wchar_t* field, size_t capacity, const wchar_t* text) {
    CopyToField(reinterpret_cast<char16_t*>(field), capacity, reinterpret_cast<const char16_t*>(text));
}

// Expects the table lock to be held. The entry is cleared first, job handles included, so no job
// may be open. A cleared cbSize marks the slot unused, and an early return leaves it that way.
void LoadPortEntry(int slot) {
    PortEntry& entry = g_ports[slot];
    std::memset(&entry, 0, sizeof entry);
    const std::u16string name = protocol::PortName(slot + 1);
    wchar_t value[65] = {};
    GetProfileStringW(kProfileSection, W(name), L"", value, 65);
    PortConfig config{};
    // A value we cannot read stays in the profile untouched: the port is only
    // left out until someone puts its value right.
    if (value[0] == L'\0' || !ParsePortProfileValue(reinterpret_cast<const char16_t*>(value), config)) return;
    LoadStringW(g_module, kMonitorNameString, entry.monitorName, 4);
    LoadStringW(g_module, kUnconfiguredString, entry.description, 32);
    CopyWide(entry.portName, 6, W(name));
    config.cbSize = kPortConfigSize;
    config.index = static_cast<uint8_t>(slot);
    entry.config = config;
    UpdatePortDescription(entry);
}

}  // namespace

void RemoveEmptyProfileSection() {
    // A value kept because it could not be read still has its key here.
    wchar_t keys[8] = {};
    // Only zero or non-zero matters, so the tiny buffer is enough: a longer key list is cut short
    // but still returns a non-zero length.
    if (GetProfileSectionW(kProfileSection, keys, 8) == 0)
        WriteProfileStringW(kProfileSection, nullptr, nullptr);
}

void LockPortTable() { EnterCriticalSection(&g_lock); }
void UnlockPortTable() { LeaveCriticalSection(&g_lock); }

// Compares addresses without reading through the handle, so a foreign value just gives -1 and no
// lock is needed.
int PortSlot(HANDLE port) {
    for (int i = 0; i < kPortSlots; ++i)
        if (port == static_cast<HANDLE>(&g_ports[i])) return i;
    return -1;
}

bool InUse(const PortEntry& entry) { return entry.config.cbSize == kPortConfigSize; }
bool HasOpenJob(const PortEntry& entry) {
    return entry.spoolFile != nullptr && entry.spoolFile != INVALID_HANDLE_VALUE;
}

void WakeHandOver(int slot) { SetEvent(g_handOverEvents[slot].Get()); }
HANDLE HandOverEvent(int slot) { return g_handOverEvents[slot].Get(); }
// Exchanging 0 for 0 changes nothing; it is an atomic read.
LONG ShutdownCount() { return InterlockedCompareExchange(&g_shutdowns, 0, 0); }
void CountShutdown() { InterlockedIncrement(&g_shutdowns); }

BOOL WritePortProfile(const PortConfig& config, const wchar_t* portName) {
    const std::u16string value = FormatPortProfileValue(config);
    return WriteProfileStringW(kProfileSection, portName, W(value));
}

// The old description goes into DescribePort, so the new text is built completely before the field
// is overwritten.
void UpdatePortDescription(PortEntry& entry) {
    const std::u16string text =
        DescribePort(entry.config, reinterpret_cast<const char16_t*>(entry.description));
    CopyWide(entry.description, 32, W(text));
}

BOOL WINAPI EnumPorts(HANDLE, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                      LPDWORD returned) {
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (needed == nullptr || returned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Held from counting to filling, so the number of ports cannot change between the size check
    // and the copy.
    PortTableLock hold;
    const DWORD fixed = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
    // With 4-byte pointers, a level 2 port takes 20 + 84 = 104 bytes, so two ports need 208.
    const DWORD strings =
        kPortInfoNameBytes + (level == 2 ? kPortInfoMonitorBytes + kPortInfoDescriptionBytes : 0);
    DWORD count = 0;
    for (const PortEntry& entry : g_ports) count += InUse(entry) ? 1 : 0;
    *needed = count * (fixed + strings);
    *returned = 0;
    // An empty table needs no buffer: the spooler's first call, without one, must succeed.
    if (size < *needed || (buffer == nullptr && *needed != 0)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* structures = buffer;
    // Structures grow up from the start while strings grow down from the end; the size check above
    // keeps them from meeting.
    BYTE* end = buffer + size;
    auto place = [&end](const wchar_t* text, DWORD bytes) {
        end -= bytes;
        std::memset(end, 0, bytes);
        // One character is held back for the terminator: 12 bytes take at most 5 characters, and
        // the cleared rest ends the string.
        const size_t n = wcsnlen(text, bytes / sizeof(wchar_t) - 1);
        std::memcpy(end, text, n * sizeof(wchar_t));
        return reinterpret_cast<LPWSTR>(end);
    };
    for (const PortEntry& entry : g_ports) {
        if (!InUse(entry)) continue;
        if (level == 1) {
            auto* info = reinterpret_cast<PORT_INFO_1W*>(structures);
            info->pName = place(entry.portName, kPortInfoNameBytes);
        } else {
            auto* info = reinterpret_cast<PORT_INFO_2W*>(structures);
            info->pPortName = place(entry.portName, kPortInfoNameBytes);
            info->pMonitorName = place(entry.monitorName, kPortInfoMonitorBytes);
            info->pDescription = place(entry.description, kPortInfoDescriptionBytes);
            info->fPortType = PORT_TYPE_WRITE;
            info->Reserved = 0;
        }
        structures += fixed;
    }
    *returned = count;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI OpenPort(HANDLE, LPWSTR name, PHANDLE handle) {
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *handle = INVALID_HANDLE_VALUE;
    PortTableLock hold;
    for (PortEntry& entry : g_ports) {
        // The comparison is case-sensitive.
        if (InUse(entry) && name != nullptr && lstrcmpW(entry.portName, name) == 0) {
            *handle = &entry;
            return TRUE;
        }
    }
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
}

// --- The table's life with the module ---------------------------------------

void OpenPortTable(HMODULE module) {
    g_module = module;
    InitializeCriticalSection(&g_lock);
    for (UniqueHandle& event : g_handOverEvents) event.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
}

void ClosePortTable() {
    for (UniqueHandle& event : g_handOverEvents) event.Reset();
    DeleteCriticalSection(&g_lock);
}

void LoadPortTable() {
    PortTableLock hold;
    bool anyPort = false;
    for (int slot = 0; slot < kPortSlots; ++slot) {
        LoadPortEntry(slot);
        anyPort = anyPort || InUse(g_ports[slot]);
    }
    if (!anyPort) RemoveEmptyProfileSection();
}

}  // namespace klv
