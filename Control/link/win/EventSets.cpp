/*
 * Creates, waits on and signals two sets of named events, each held as an array in which an
 * event's index picks both its handle and its name. A signal goes from index to name to a freshly
 * opened handle, so it needs no set object but succeeds only while an event of that name exists.
 * The events are manual-reset, and the waits reset the one they report, so several signals before
 * a wait count as one.
 */
#include "Control/link/win/EventSets.h"

#include "Control/link/win/EventSecurity.h"
#include "common/base/win/UniqueHandle.h"

namespace klv {

namespace {

// The order must match CommandEvent, since the index is the only tie between them:
// kCmdEvDataExchange is 28 and must find its name at position 28.
const wchar_t* const kCommandNames[kCommandEventCount] = {
    L"ZRV.QUIT",
    L"ZRV.START",
    L"ZRV.STOP",
    L"ZRV.RESUME",
    L"ZRV.HOMEXY",
    L"ZRV.HOMEZ",
    L"ZRV.STEPNORTH",
    L"ZRV.STEPSOUTH",
    L"ZRV.STEPLEFT",
    L"ZRV.STEPRIGHT",
    L"ZRV.STEPZUP",
    L"ZRV.STEPZDOWN",
    L"ZRV.MOVENORTH",
    L"ZRV.MOVESOUTH",
    L"ZRV.MOVELEFT",
    L"ZRV.MOVERIGHT",
    L"ZRV.MOVENORTHRIGHT",
    L"ZRV.MOVENORTHLEFT",
    L"ZRV.MOVESOUTHLEFT",
    L"ZRV.MOVESOUTHRIGHT",
    L"ZRV.MOVEZUP",
    L"ZRV.MOVEZDOWN",
    L"ZRV.HALTX",
    L"ZRV.HALTY",
    L"ZRV.HALT",
    L"ZRV.GOTOXY",
    L"ZRV.GOTOZ",
    L"ZRV.AUTOFOCUS",
    L"ZRV.DATAEXCHANGE",
    L"ZRV.SENDQUEUEDMSG",
    L"ZRV.UPDATELCDMENU",
    L"ZRV.UPDATEPRINTJOB",
    L"ZRV.LENSCAL",
    L"ZRV.AFCAL",
    L"ZRV.FIRELASER",
    L"ZRV.ROTARYOFFSET",
    L"ZRV.POWERBUTTON",
    L"ZRV.FOCUSMODE",
    L"ZRV.JOBESTIMATE",
    L"ZRV.ALIGNMENTMODEON",
    L"ZRV.ALIGNMENTMODEOFF",
    L"ZRV.LIMITZAXIS",
    L"ZRV.FREEZAXIS",
    L"ZRV.AFZ1",
    L"ZRV.AFZ2",
    L"ZRV.TIMER",
    L"ZRV.RESETAUTOOUTPUTS",
    L"ZRV.XYMENU",
    L"ZRV.ZMENU",
    L"ZRV.MAINMENU",
};

const wchar_t* const kNotificationNames[kNotificationEventCount] = {
    L"ZRV.WAKEPARENT",
    L"ZRV.RX",
    L"ZRV.TX",
    L"ZRV.DEVICE",
    L"ZRV.HWCOMMERROR",
    L"ZRV.KEYSTEPLEFT",
    L"ZRV.KEYSTEPRIGHT",
    L"ZRV.KEYSTEPNORTH",
    L"ZRV.KEYSTEPSOUTH",
    L"ZRV.KEYSTEPZUP",
    L"ZRV.KEYSTEPZDOWN",
    L"ZRV.KEYMOVELEFT",
    L"ZRV.KEYMOVERIGHT",
    L"ZRV.KEYMOVENORTH",
    L"ZRV.KEYMOVESOUTH",
    L"ZRV.KEYMOVEZUP",
    L"ZRV.KEYMOVEZDOWN",
    L"ZRV.KEYMOVENORTHLEFT",
    L"ZRV.KEYMOVENORTHRIGHT",
    L"ZRV.KEYMOVESOUTHLEFT",
    L"ZRV.KEYMOVESOUTHRIGHT",
    L"ZRV.KEYHALTX",
    L"ZRV.KEYHALTY",
    L"ZRV.KEYHALT",
    L"ZRV.KEYSTART",
    L"ZRV.KEYPAUSE",
    L"ZRV.KEYAUTOFOCUS",
    L"ZRV.KEYNEXTFILE",
    L"ZRV.KEYPREVFILE",
    L"ZRV.KEYPOWER",
    L"ZRV.KEYMENUCHANGE",
    L"ZRV.UPDATEPRNTPARMS",
    L"ZRV.MODELCHANGED",
    L"ZRV.JOBCOMPLETE",
    L"ZRV.AUTOFOCUSTOOTALL",
    L"ZRV.AUTOFOCUSTOOSHORT",
    L"ZRV.AUTOPORTINPUT",
};

HANDLE CreateNamedEvent(const wchar_t* name) {
    // Built on the first call and shared by both sets; if that one attempt fails, every later
    // creation returns null too.
    static EventSecurity security;
    SECURITY_ATTRIBUTES* attributes = security.Attributes();
    if (attributes == nullptr) return nullptr;
    return CreateEventW(attributes, TRUE, FALSE, name);
}

// The sets own their events; they keep them as plain arrays because the
// waits take all of them as one array.
void CloseAll(HANDLE* handles, int count) {
    for (int i = 0; i < count; ++i) {
        if (handles[i] != nullptr) CloseHandle(handles[i]);
        // Clearing the slot lets the destructor call Close again after an explicit Close without
        // closing a handle twice.
        handles[i] = nullptr;
    }
}

}  // namespace

const wchar_t* CommandEventName(int index) {
    return index >= 0 && index < kCommandEventCount ? kCommandNames[index] : nullptr;
}

const wchar_t* NotificationEventName(int index) {
    return index >= 0 && index < kNotificationEventCount ? kNotificationNames[index] : nullptr;
}

BOOL SignalCommandEventByName(const wchar_t* name) {
    if (name == nullptr) return FALSE;
    const UniqueHandle event(OpenEventW(EVENT_ALL_ACCESS, TRUE, name));
    if (!event) return FALSE;
    return SetEvent(event.Get());
}

BOOL SignalCommandEvent(int index) { return SignalCommandEventByName(CommandEventName(index)); }

void CommandEvents::Create() {
    // Slots are overwritten without being closed, so a set that is already open needs Close first.
    for (int i = 0; i < kCommandEventCount; ++i) handles_[i] = CreateNamedEvent(kCommandNames[i]);
}

void CommandEvents::Close() { CloseAll(handles_, kCommandEventCount); }

DWORD CommandEvents::Wait(DWORD timeoutMs) {
    // With several events signalled, the lowest index is reported, so QUIT at 0 comes before all
    // others. Being alertable, the wait also lets this thread's write completions run, and then
    // returns WAIT_IO_COMPLETION (192).
    const DWORD result = WaitForMultipleObjectsEx(kCommandEventCount, handles_, FALSE, timeoutMs, TRUE);
    // Only 0 to 49 name an event; a time-out (258), a completion or a failure lies above and
    // passes through with nothing reset.
    if (result < static_cast<DWORD>(kCommandEventCount)) ResetEvent(handles_[result]);
    return result;
}

BOOL CommandEvents::Signal(int index) { return SignalCommandEvent(index); }

bool NotificationEvents::Create() {
    for (int i = 0; i < kNotificationEventCount; ++i) {
        handles_[i] = CreateNamedEvent(kNotificationNames[i]);
        if (handles_[i] == nullptr) return false;
    }
    return true;
}

void NotificationEvents::Close() { CloseAll(handles_, kNotificationEventCount); }

DWORD NotificationEvents::Wait() {
    // Returns 37, one past the last event, when window input arrives. The input stays in the queue
    // for the caller, who should drain it, because messages already seen there do not wake the
    // next wait.
    const DWORD result =
        MsgWaitForMultipleObjects(kNotificationEventCount, handles_, FALSE, INFINITE, QS_ALLINPUT);
    if (result < static_cast<DWORD>(kNotificationEventCount)) ResetEvent(handles_[result]);
    return result;
}

BOOL NotificationEvents::Signal(int index) { return SignalCommandEventByName(NotificationEventName(index)); }

}  // namespace klv
