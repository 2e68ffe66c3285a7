#pragma once
// The control panel's event sounds: a wave file played when a job (or an
// estimate) completes, when a job is paused and when one starts or resumes.
// Each has a path and an on/off flag under HKLM "Software\KLV\NRQ"; the
// system page changes them. The sounds reach the speaker through a
// SoundPlayer, so that tests (and CI, which has no sound device) record what
// would be heard.
#include <windows.h>

#include <atomic>
#include "common/framework/CriticalSection.h"
#include <string>
#include <vector>

namespace klv {

enum class EventSound { kJobComplete = 0, kPause = 1, kResume = 2 };
inline constexpr int kEventSoundCount = 3;
inline constexpr DWORD kSoundPathChars = 260;  // MAX_PATH, the stored value's limit

class SoundPlayer {
public:
    // Starts playing; never waits for the sound.
    virtual void Play(int index, const std::wstring& path) = 0;

protected:
    ~SoundPlayer() = default;
};

// Plays each sound with PlaySoundW on a short thread of its own, waiting
// there until it ends; a missing or unplayable file plays nothing and
// reports nothing.
class SystemSoundPlayer final : public SoundPlayer {
public:
    void Play(int index, const std::wstring& path) override;
    // Plays still under way in this process (tests wait for 0).
    static long PlaysUnderWay();
};

// Records every play with its tick count instead of playing it.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    struct RecordedPlay {
        int index;
        std::wstring path;
        DWORD tick;
    };
    void Play(int index, const std::wstring& path) override;
    std::vector<RecordedPlay> Plays() const;

private:
    mutable CriticalSection lock_;
    std::vector<RecordedPlay> plays_;
};

class EventSounds {
public:
    // Default paths (the Windows folder's Media) and flags on, then the
    // values found under root\key.
    EventSounds(SoundPlayer& player, HKEY root = HKEY_LOCAL_MACHINE,
                const wchar_t* key = L"Software\\KLV\\NRQ");

    bool IsEnabled(int index) const;
    // Index 0..2: stores the flag and writes both values of the index; true
    // only when both writes succeeded (false for any other index).
    bool SetEnabled(int index, bool on);
    // Empty for an index of 3 or more.
    std::wstring GetPath(int index) const;
    // As SetEnabled, for the path (at most kSoundPathChars - 1 characters are kept).
    bool SetPath(int index, const std::wstring& path);
    // When the index is below 3 and the sound is on, hands it to the player.
    void Play(int index);
    void Play(EventSound sound) { Play(static_cast<int>(sound)); }

private:
    bool WriteIndex(int index) const;

    SoundPlayer& player_;
    HKEY root_;
    std::wstring key_;
    std::wstring paths_[kEventSoundCount];
    bool enabled_[kEventSoundCount] = {true, true, true};
};

}  // namespace klv
