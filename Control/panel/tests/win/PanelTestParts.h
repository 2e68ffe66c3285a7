/*
 * Tests set the public fields of these classes, pass the objects to panel code through their base
 * interfaces, and then read back what was recorded. The classes share no state with each other, so
 * each object can be set up and checked alone. Records keep the order of the calls, so a test can
 * check sequence as well as content. No method clears them: a test of a later step must empty the
 * record itself or expect the earlier entries too.
 */
#pragma once
// Stand-ins for what the control panel reaches outside itself: the machine
// (recording every call as text), the settings, the port monitor's
// acknowledgement and the user's message boxes.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Control/jobs/pages/tests/FakeProfile.h"
#include "Control/panel/win/MachineControl.h"
#include "Control/panel/win/PanelServices.h"
#include "Control/panel/win/PortAcknowledger.h"
#include "Control/panel/win/UserMessages.h"

namespace klv::test {

// Snapshot, EngraverPresent and LastAutomationInput answer without logging, so queries through
// them don't change the text a test compares.
class StubMachine final : public MachineControl {
public:
    // Read after the call is logged, so a failed sync still leaves "sync" in the log.
    bool syncWorks = true;
    MachineSnapshot snapshot;
    std::string log;  // "sync", "release", "signal:4", ... separated by blanks

    MachineSnapshot Snapshot() override { return snapshot; }
    bool EngraverPresent() override { return false; }
    void ConnectEngraver() override { Note("connect"); }
    void DisconnectEngraver() override { Note("disconnect"); }
    void OnDeviceArrival(const DEV_BROADCAST_HDR* h) override {
        // 99 stands for a null header and lies outside the Windows device types; a device
        // interface, type 5, gives "arrival:5".
        Note("arrival:" + std::to_string(h != nullptr ? h->dbch_devicetype : 99));
    }
    void OnDeviceRemoval(const DEV_BROADCAST_HDR*) override { Note("removal"); }
    void OnDeviceStatus() override { Note("device-status"); }
    void OnConnectionTimer(UINT_PTR id) override { Note("timer:" + std::to_string(id)); }
    void RequestPush(uint32_t code) override { Note("push:" + std::to_string(code)); }
    void SetPushValue(uint32_t code, int32_t value) override {
        Note("value:" + std::to_string(code) + "," + std::to_string(value));
    }
    bool SyncMachine() override {
        Note("sync");
        return syncWorks;
    }
    void ReleaseMachine() override { Note("release"); }
    void SetGotoXY(int32_t x, int32_t y) override {
        Note("goto:" + std::to_string(x) + "," + std::to_string(y));
    }
    void SetGotoZ(int32_t z) override { Note("gotoz:" + std::to_string(z)); }
    void SetFireRequest(const FireRequest& f) override {
        // Raw fields without scaling: time 10, frequency 20, power 505 and laser 1 give
        // "fire:10,20,505,1".
        Note("fire:" + std::to_string(f.timeMs) + "," + std::to_string(f.frequencyKHz) + "," +
             std::to_string(f.powerTenths) + "," + std::to_string(f.laser));
    }
    void SetPointer(bool on) override { Note(on ? "pointer:1" : "pointer:0"); }
    void SetOption(MachineOption option, bool on) override {
        // The log holds the enumerator's number, so reordering MachineOption changes the expected
        // texts.
        Note("option:" + std::to_string(static_cast<int>(option)) + "," + (on ? "1" : "0"));
    }
    void SetTravelExhaust(bool on) override { Note(on ? "travel:1" : "travel:0"); }
    void CopyAutomationFunctions(const int32_t*, const int32_t*) override { Note("automation"); }
    void CopyHeadPosition() override { Note("position"); }
    void ReadFocusParams() override { Note("focus"); }
    void RequestAutofocus() override { Note("autofocus"); }
    int32_t TakePendingFault() override {
        // The fault is not used up: each call returns 7 again. A caller that hands it on to
        // PauseOrResume leaves "fault pause:7".
        Note("fault");
        return 7;
    }
    int32_t LastAutomationInput() override { return -1; }
    bool SignalCommand(int index) override {
        Note("signal:" + std::to_string(index));
        return true;
    }
    void OnStartKey() override { Note("start"); }
    void PauseOrResume(int32_t fault) override { Note("pause:" + std::to_string(fault)); }
    void OnPowerKey() override { Note("power-key"); }
    void OnPowerButton() override { Note("power-button"); }
    void OnJobComplete() override { Note("complete"); }
    void UpdateRunningPens() override { Note("pens"); }
    void StartEstimate() override { Note("estimate"); }
    void OnJobTimer(UINT_PTR id) override { Note("job-timer:" + std::to_string(id)); }
    void DeleteJobProcessors() override { Note("drop-processors"); }

private:
    // The blank goes in only before a later entry, so "sync" then "release" gives "sync release"
    // with no blank at either end.
    void Note(const std::string& what) { log += (log.empty() ? "" : " ") + what; }
};

class StubServices final : public PanelServices {
public:
    std::map<std::wstring, int32_t> settings;
    bool folderReadable = true;
    std::u16string folder;  // the shared folder the panel is given
    // The automation port's section ("Input0" ...); without keys the panel has none.
    std::map<std::u16string, std::u16string> automation;

    void InitSettingsFile() override {}
    void InitLanguages(HINSTANCE) override {}
    void FreeLanguages() override {}
    bool SharedFolder(std::u16string& out) override {
        // The folder is filled in even when the result is false, so a caller has to go by the
        // result.
        out = folder;
        return folderReadable;
    }
    void LoadMetricSetting() override {}
    int32_t ReadSetting(const wchar_t* key, int32_t defaultValue) override {
        // A lookup with find leaves the map unchanged; a key the test didn't set yields the
        // caller's default.
        const auto found = settings.find(key);
        return found == settings.end() ? defaultValue : found->second;
    }
    bool IsDualLaserModel(int32_t) override { return false; }
    bool VersionBelow(const VersionQuad&, uint16_t, uint16_t, uint16_t) override { return false; }
    std::unique_ptr<ProfileSection> OpenAutomationSection() override {
        if (automation.empty()) return nullptr;
        auto section = std::make_unique<FakeProfile>();
        // Each section gets its own copy of the keys, so changes made through it don't come back
        // into the map.
        section->keys = automation;
        return section;
    }
};

class RecordingAcknowledger final : public PortAcknowledger {
public:
    std::vector<unsigned> ports;
    std::function<void(unsigned)> during;  // runs inside the acknowledgement
    void Acknowledge(unsigned port) override {
        // Recorded before the hook runs, so the hook already finds this port at the end of the
        // list. An empty hook is skipped, since calling it would throw.
        ports.push_back(port);
        if (during) during(port);
    }
};

// The four Show methods record alike, so the list doesn't tell an error from a warning.
class RecordingMessages final : public UserMessages {
public:
    std::vector<std::wstring> shown;  // caption, a colon, the text
    void ShowError(const std::wstring& text, const std::wstring& caption) override { Add(text, caption); }
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        Add(text, caption);
    }
    void ShowErrorNow(const std::wstring& text, const std::wstring& caption) override { Add(text, caption); }
    void ShowWarning(const std::wstring& text, const std::wstring& caption) override { Add(text, caption); }
    // Answered at once with `answerYes`.
    void AskYesNo(const std::wstring& text, const std::wstring& caption,
                  std::function<void()> onYes) override {
        Add(text, caption);
        // Runs before AskYesNo returns, so messages shown by the callback follow the question in
        // the list. With a no, only the question is recorded.
        if (answerYes && onYes) onYes();
    }
    bool answerYes = false;
    bool ErrorBoxShown() const override { return errorBox; }
    // Set by the test alone; ShowError leaves it as it is.
    bool errorBox = false;

private:
    void Add(const std::wstring& text, const std::wstring& caption) {
        // The caption comes first although it is the second parameter: text "Done" with caption
        // "Panel" is stored as "Panel: Done".
        shown.push_back(caption + L": " + text);
    }
};

}  // namespace klv::test
