/*
 * Finds the engraver through the registry and opens its three pipes. FindDevice reads the first
 * entry of the driver's enum key and yields the instance id and productId; GetDevicePath builds
 * the device's parameters key from both and turns its SymbolicName into a path; Open adds a pipe
 * name to that path for each handle.
 */
#include "Control/link/win/UsbPipes.h"

#include <string>

#include "Control/link/win/DeviceControl.h"
#include "Control/link/win/RegistryText.h"

namespace klv {

namespace {

constexpr wchar_t kDriverEnumKey[] = L"SYSTEM\\CurrentControlSet\\Services\\KlvPrint\\Enum";
constexpr size_t kEnumValueChars = 1024;

// wchar_t and char16_t are both 16 bits wide on Windows, so these casts change only the pointer
// type.
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
const char16_t* Utf16(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

void CopyCut(const std::wstring& text, wchar_t* dest, size_t capacity) {
    // With capacity 5, a 7-character text keeps 4 characters and the terminator. Capacity must be
    // at least 1, or the subtraction wraps.
    const size_t take = text.size() < capacity - 1 ? text.size() : capacity - 1;
    text.copy(dest, take);
    dest[take] = L'\0';
}

}  // namespace

bool UsbPipes::FindDevice(wchar_t* dest, size_t capacity) {
    if (dest == nullptr || capacity == 0) return false;
    dest[0] = L'\0';
    std::wstring value;
    if (!ReadMachineString(kDriverEnumKey, L"0", kEnumValueChars, value)) return false;
    DeviceInstance instance;
    if (!ParseDriverEnumValue(Utf16(value.c_str()), value.size(), capacity, instance)) return false;
    for (size_t i = 0; i <= kProductIdChars; ++i) productId[i] = instance.productId[i];
    const std::wstring id(Wide(instance.instanceId.c_str()), instance.instanceId.size());
    CopyCut(id, dest, capacity);
    OutputDebugStringW((id + L"\n").c_str());
    return true;
}

bool UsbPipes::GetDevicePath(wchar_t* dest, size_t capacity) {
    if (dest == nullptr || capacity == 0) return false;
    dest[0] = L'\0';
    wchar_t instance[kDevicePathChars];
    if (!FindDevice(instance, kDevicePathChars)) return false;
    // FindDevice must have succeeded first, because it also fills productId.
    const std::u16string key = DeviceParametersKey(UsbVendorId(), Utf16(productId), Utf16(instance));
    std::wstring link;
    if (!ReadMachineString(Wide(key.c_str()), L"SymbolicName", kDevicePathChars, link)) return false;
    std::u16string path;
    if (!SymbolicNameToPath(Utf16(link.c_str()), link.size(), path)) return false;
    // Unlike an instance id, a path is refused rather than cut, since a shortened path would no
    // longer name the device. A 10-character path needs capacity 11.
    if (path.size() >= capacity) return false;
    CopyCut(std::wstring(Wide(path.c_str()), path.size()), dest, capacity);
    return true;
}

HANDLE UsbPipes::OpenPipe(const wchar_t* devicePath, int number) {
    static const wchar_t* const kNames[] = {L"PIPE00", L"PIPE01", L"PIPE02"};
    if (devicePath == nullptr || number < 0 || number > 2) return INVALID_HANDLE_VALUE;
    const std::wstring name = std::wstring(devicePath) + L"\\" + kNames[number];
    const DWORD access = number == kStatusPipe ? GENERIC_READ : GENERIC_WRITE;
    const DWORD share = number == kStatusPipe ? FILE_SHARE_READ : FILE_SHARE_WRITE;
    // ReadFileEx and WriteFileEx work only on handles opened with FILE_FLAG_OVERLAPPED.
    return CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr);
}

bool UsbPipes::Open() {
    wchar_t path[kDevicePathChars];
    if (!GetDevicePath(path, kDevicePathChars)) return false;
    statusPipe = OpenPipe(path, kStatusPipe);
    movePipe = OpenPipe(path, kMovePipe);
    commandPipe = OpenPipe(path, kCommandPipe);
    return statusPipe != INVALID_HANDLE_VALUE && movePipe != INVALID_HANDLE_VALUE &&
           commandPipe != INVALID_HANDLE_VALUE;
}

void UsbPipes::Close() {
    // Channels hold references to these handles, so resetting them makes IsOpen false there too
    // and keeps a second Close from closing a handle twice.
    for (HANDLE* pipe : {&statusPipe, &movePipe, &commandPipe}) {
        if (*pipe != INVALID_HANDLE_VALUE) CloseHandle(*pipe);
        *pipe = INVALID_HANDLE_VALUE;
    }
}

bool IsHighSpeedDevice(HANDLE pipe) {
    if (pipe == INVALID_HANDLE_VALUE || pipe == nullptr) return false;
    BYTE descriptor[256] = {};
    DWORD returned = 0;
    if (!CurrentDeviceControl().QueryConfiguration(pipe, descriptor, sizeof descriptor, &returned))
        return false;
    // Keeps the parser within the 256 bytes of the buffer.
    if (returned > sizeof descriptor) returned = sizeof descriptor;
    return IsHighSpeedDescriptor(descriptor, returned);
}

bool RescanDevices() { return CurrentDeviceControl().Reenumerate(); }

}  // namespace klv
