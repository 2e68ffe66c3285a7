/*
 * Keeps a wave file path and an on/off flag per sound index, and plays the sound on request. The
 * constructor starts from built-in defaults and replaces them with registry values of the right
 * type; the setters change memory first and then write both values back. EventSounds::Play hands
 * the path to its player, which either plays it on a thread of its own, counted process-wide, or
 * records the call under a lock.
 */
#include "Control/panel/sheet/win/EventSounds.h"

#include <mmsystem.h>

#include <memory>

#include "common/framework/win/Registry.h"

namespace klv {
namespace {

struct SoundValues {
    const wchar_t* path;
    const wchar_t* flag;
    const wchar_t* defaultFile;
};
// Indexed by EventSound, so the rows must keep the enumerators' order. Each default file starts
// with a backslash because it is appended to the Windows folder.
constexpr SoundValues kSoundValues[kEventSoundCount] = {
    {L"JobCompletionSound", L"JobCompletionSoundEnable", L"\\Media\\tada.wav"},
    {L"PauseSound", L"PauseSoundEnable", L"\\Media\\chord.wav"},
    {L"ResumeSound", L"ResumeSoundEnable", L"\\Media\\ding.wav"},
};

bool ValidIndex(int index) { return index >= 0 && index < kEventSoundCount; }

std::atomic<long> playsUnderWay{0};

DWORD WINAPI PlayThread(void* parameter) {
    std::unique_ptr<std::wstring> path(static_cast<std::wstring*>(parameter));
    // No default sound for a missing file: it plays nothing.
    PlaySoundW(path->c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
    --playsUnderWay;
    return 0;
}

}  // namespace

void SystemSoundPlayer::Play(int, const std::wstring& path) {
    auto* copy = new (std::nothrow) std::wstring;
    if (copy == nullptr) return;
    copy->assign(path);
    // Counted before the thread exists, since a short play could otherwise decrement first and
    // take the counter to -1. Once started, the thread owns the copy and frees it.
    ++playsUnderWay;
    const HANDLE thread = CreateThread(nullptr, 0, PlayThread, copy, 0, nullptr);
    if (thread == nullptr) {
        --playsUnderWay;
        delete copy;
        return;
    }
    CloseHandle(thread);  // it ends with its sound
}

long SystemSoundPlayer::PlaysUnderWay() { return playsUnderWay.load(); }

void RecordingSoundPlayer::Play(int index, const std::wstring& path) {
    ScopedLock hold(lock_);
    plays_.push_back({index, path, GetTickCount()});
}

std::vector<RecordingSoundPlayer::RecordedPlay> RecordingSoundPlayer::Plays() const {
    ScopedLock hold(lock_);
    return plays_;
}

EventSounds::EventSounds(SoundPlayer& player, HKEY root, const wchar_t* key)
    : player_(player)
    , root_(root)
    , key_(key) {
    wchar_t windows[kSoundPathChars] = {};
    const UINT length = GetWindowsDirectoryW(windows, kSoundPathChars);
    // The call returns 0 on failure and the needed size when the buffer is too small; the fallback
    // folder covers both.
    const std::wstring folder = length > 0 && length < kSoundPathChars ? windows : L"C:\\Windows";
    for (int i = 0; i < kEventSoundCount; ++i) {
        paths_[i] = folder + kSoundValues[i].defaultFile;
        wchar_t path[kSoundPathChars] = {};
        DWORD type = 0;
        DWORD bytes = 0;
        // The terminating zero stays: one character less than the buffer is read.
        if (ReadRegistryValue(root_, key_.c_str(), kSoundValues[i].path, path, sizeof path - sizeof(wchar_t),
                              &type, &bytes) &&
            type == REG_SZ)
            paths_[i] = path;
        DWORD flag = 1;
        // A missing value or one of another type leaves the sound on.
        if (ReadRegistryValue(root_, key_.c_str(), kSoundValues[i].flag, &flag, sizeof flag, &type) &&
            type == REG_DWORD)
            enabled_[i] = flag != 0;
    }
}

bool EventSounds::IsEnabled(int index) const { return ValidIndex(index) && enabled_[index]; }

bool EventSounds::SetEnabled(int index, bool on) {
    if (!ValidIndex(index)) return false;
    enabled_[index] = on;
    return WriteIndex(index);
}

std::wstring EventSounds::GetPath(int index) const {
    return ValidIndex(index) ? paths_[index] : std::wstring();
}

bool EventSounds::SetPath(int index, const std::wstring& path) {
    if (!ValidIndex(index)) return false;
    paths_[index] = path.substr(0, kSoundPathChars - 1);
    return WriteIndex(index);
}

void EventSounds::Play(int index) {
    if (IsEnabled(index)) player_.Play(index, paths_[index]);
}

bool EventSounds::WriteIndex(int index) const {
    // The size includes the terminating zero: the 25 characters of C:\Windows\Media\tada.wav give
    // (25 + 1) * 2 = 52 bytes. The flag is written even when writing the path failed.
    const std::wstring& path = paths_[index];
    const DWORD flag = enabled_[index] ? 1 : 0;
    const bool pathWritten =
        WriteRegistryValue(root_, key_.c_str(), kSoundValues[index].path, path.c_str(),
                           static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)), REG_SZ);
    const bool flagWritten =
        WriteRegistryValue(root_, key_.c_str(), kSoundValues[index].flag, &flag, sizeof flag, REG_DWORD);
    return pathWritten && flagWritten;
}

}  // namespace klv
