#pragma once
// What differs between the programs that build the framework in: the module
// whose resources the skinned dialogs use, where localised texts come from,
// the message box template with its button captions, and the control ids of
// the dialog frame lines. Each program sets its build once at start-up (the
// control panel in WinMain, the settings library at its entry, the install
// helper in WinMain), before any framework window exists; every module has
// its own copy, so a library loaded into the control panel keeps its own.
#include <windows.h>

#include <cstdint>

#include "common/framework/MessageBoxRules.h"
#include "common/framework/StringSource.h"

namespace klv {

struct FrameLineIds {
    int left;
    int right;
    int bottom;
};

// The message box's bitmaps in the build's resources: its push buttons and
// the three parts of its header bar. Each program numbers its bitmaps its own
// way, so one build's ids name other pictures (or none) in another's module.
struct MessageBoxBitmapIds {
    int buttonNormal;
    int buttonPressed;
    int buttonHover;
    int buttonDisabled;
    int headerLeft;
    int headerRight;
    int headerMiddle;
};

struct FrameworkBuild {
    HINSTANCE resources = nullptr;          // module that holds the templates and bitmaps below
    const StringSource* strings = nullptr;  // localised texts; none: every text is "????"
    int messageBoxTemplate = 0;
    MessageBoxCaptionIds captions = {};
    FrameLineIds frameLines = {};
    MessageBoxBitmapIds messageBoxBitmaps = {273, 275, 274, 276, 163, 165, 166};  // the house skin's
};

// The control panel: template 912, captions 2046 "OK", 2047 "Cancel",
// 2048 "Yes", 2049 "No", frame lines 1042, 1043, 1045.
FrameworkBuild ControlPanelBuild(HINSTANCE resources, const StringSource* strings);
// The printer settings library: template 136, captions 2002 "OK" and 2003
// "Cancel" and the library's own Yes and No strings, frame lines 1112, 1113,
// 1114, the library's page buttons (267 normal, 268 pressed, 266 hover, 265
// disabled) and page header (213, 214, 215).
FrameworkBuild SettingsLibraryBuild(HINSTANCE resources, const StringSource* strings, uint32_t yesText,
                                    uint32_t noText);
// The install helper: template 102, captions 20001 "Ok", 20002 "Cancel",
// 20003 "Yes", 20004 "No", frame lines 1001, 1005, 1003.
FrameworkBuild InstallHelperBuild(HINSTANCE resources, const StringSource* strings);

void SetFrameworkBuild(const FrameworkBuild& build);
const FrameworkBuild& CurrentFrameworkBuild();

// LoadLocalizedString through the build's strings: the text of the id cut to
// the capacity (terminator included) and its length; without a text, "????"
// (at most 8 characters with the terminator) and 0.
int LoadFrameworkString(uint32_t id, wchar_t* buffer, int capacity);

}  // namespace klv
