/*
 * Builds a USB device's interface path, sends it in a device broadcast to chosen top-level
 * windows, and deletes the device's registry entries. Sending first collects the matching windows,
 * then tells them one after another and waits for each. No state is kept between calls, so naming
 * and removal mean the same device only when given the same product and instance ids.
 */
#include "simulator/program/DeviceNotice.h"

#include <dbt.h>

#include <cstddef>
#include <cstring>

#include "Control/link/DeviceDiscovery.h"
#include "common/base/win/UniqueHandle.h"

namespace klv::sim {
namespace {

// The text form of kUsbDeviceInterfaceClass: the name's tail and the broadcast's class field must
// stay the same GUID.
constexpr wchar_t kInterfaceClassText[] = L"{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
constexpr wchar_t kDriverEnumKey[] = L"SYSTEM\\CurrentControlSet\\Services\\KlvPrint\\Enum";
constexpr wchar_t kFirstInstance[] = L"0";
constexpr size_t kClassNameChars = 256;

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

struct Recipients {
    const std::vector<std::wstring>* classes;
    std::vector<HWND> windows;
};

// EnumWindows goes on only while this returns TRUE, so a window whose class name cannot be read is
// passed over. A class listed twice enters its windows twice.
BOOL CALLBACK Collect(HWND window, LPARAM context) {
    auto* recipients = reinterpret_cast<Recipients*>(context);
    wchar_t name[kClassNameChars] = {};
    if (GetClassNameW(window, name, static_cast<int>(kClassNameChars)) == 0) return TRUE;
    for (const std::wstring& wanted : *recipients->classes)
        if (wanted == name) recipients->windows.push_back(window);
    return TRUE;
}

// The device's instance as the device tree knows it: its key under the
// enumeration root, with the instance id's own parts.
std::wstring DeviceKey(const std::wstring& productId, const std::wstring& instanceId) {
    return std::wstring(L"SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_") + Wide(UsbVendorId()) + L"&Pid_" +
           productId + L"\\" + instanceId;
}

}  // namespace

std::wstring DeviceInterfaceName(const std::wstring& productId, const std::wstring& instanceId) {
    std::wstring instance = instanceId;
    // A backslash would split the path: an instance id a\b becomes a#b here, while DeviceKey keeps
    // it as a further key level.
    for (wchar_t& c : instance)
        if (c == L'\\') c = L'#';
    return std::wstring(L"\\\\?\\USB#Vid_") + Wide(UsbVendorId()) + L"&Pid_" + productId + L"#" + instance +
           L"#" + kInterfaceClassText;
}

int AnnounceDevice(bool arrival, const std::wstring& interfaceName, const std::vector<std::wstring>& classes,
                   DWORD timeoutMs) {
    // The name is the structure's variable tail, so the size counts from its offset: 28 bytes
    // before it and 10 characters give 28 + 11 * 2 = 50, closing null included.
    const size_t bytes =
        offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (interfaceName.size() + 1) * sizeof(wchar_t);
    std::vector<unsigned char> block(bytes, 0);
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(block.data());
    broadcast->dbcc_size = static_cast<DWORD>(bytes);
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    broadcast->dbcc_classguid = kUsbDeviceInterfaceClass;
    std::memcpy(broadcast->dbcc_name, interfaceName.c_str(), (interfaceName.size() + 1) * sizeof(wchar_t));

    Recipients recipients{&classes, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&recipients));
    const WPARAM event = arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    int answered = 0;
    for (HWND window : recipients.windows) {
        DWORD_PTR result = 0;
        // A hung window or an elapsed timeout yields 0 and is not counted; the window's own reply
        // in `result` is not looked at.
        if (SendMessageTimeoutW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast),
                                SMTO_ABORTIFHUNG, timeoutMs, &result) != 0)
            ++answered;
    }
    return answered;
}

bool RemoveDeviceRegistration(const std::wstring& productId, const std::wstring& instanceId) {
    bool removed = true;
    UniqueRegistryKey enumKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverEnumKey, 0, KEY_SET_VALUE, enumKey.Put()) == ERROR_SUCCESS) {
        const LONG status = RegDeleteValueW(enumKey.Get(), kFirstInstance);
        removed = status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    // The instance key holds only its "Device Parameters": both go, the inner first.
    const std::wstring instance = DeviceKey(productId, instanceId);
    for (const std::wstring& key : {instance + L"\\Device Parameters", instance}) {
        // RegDeleteKeyW refuses a key that still has subkeys, hence the order. An absent key
        // counts as removed, and a failure on the first does not keep the second from being tried.
        const LONG status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) removed = false;
    }
    // The instance key's parent stays: other instances of the product may live there.
    return removed;
}

}  // namespace klv::sim
