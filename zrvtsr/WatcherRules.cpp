/*
 * Plain decisions and path building without system calls: callers pass in the session ids and the
 * environment value. The functions keep no state, so each answer depends on the arguments alone.
 */
#include "zrvtsr/WatcherRules.h"

namespace klv::watcher {
namespace {

constexpr char16_t kFolderName[] = u"\\KLV";
constexpr char16_t kProgramName[] = u"\\ZRVCONTROL.EXE";

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != u'\0') ++n;
    return n;
}

// Appends `tail` at `at`; the caller has checked that it fits.
size_t Append(char16_t* out, size_t at, const char16_t* tail) {
    for (size_t i = 0; tail[i] != u'\0'; ++i) out[at++] = tail[i];
    out[at] = u'\0';
    return at;
}

}  // namespace

bool StartsWithoutEvent(const char16_t* commandLine) {
    return commandLine == nullptr || commandLine[0] == u'\0';
}

bool EventArmsTimer(uint32_t event, bool ownSessionKnown, uint32_t ownSession, uint32_t consoleSession) {
    if (event != kConsoleConnect && event != kSessionUnlock) return false;
    return ownSessionKnown && ownSession == consoleSession;
}

bool BuildPanelProgramPath(const char16_t* programFiles, PanelProgramPath& path) {
    // Emptied first, so a failure leaves both strings empty; programFiles must therefore not point
    // into path.
    path = {};
    if (programFiles == nullptr || programFiles[0] == u'\0') return false;
    const size_t base = Length(programFiles);
    const size_t folderChars = base + Length(kFolderName);
    // The two names add 4 and 15 characters, so a base of up to 241 fits. The folder is shorter
    // than the program path, so this one test covers both buffers.
    if (folderChars + Length(kProgramName) > kPathChars) return false;
    size_t at = Append(path.folder, 0, programFiles);
    at = Append(path.folder, at, kFolderName);
    Append(path.program, Append(path.program, 0, path.folder), kProgramName);
    return true;
}

}  // namespace klv::watcher
