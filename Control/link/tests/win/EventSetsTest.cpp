/*
 * Exercises the named-event sets with real kernel objects, signalling and waiting on the test's
 * own thread. Signals go through functions that take no set object, yet they succeed only while a
 * set has its events open, so each test creates a local set before it signals. A wait takes one
 * signalled event, returns its index and resets it, and the tests read that index back. The last
 * test opens an event by its name and inspects who may use it.
 */
#include <gtest/gtest.h>

#include <aclapi.h>
#include <windows.h>

#include <string>

#include "Control/link/win/EventSets.h"

namespace klv {
namespace {

TEST(EventSetsTest, NamesByIndex) {
    struct Case {
        int index;
        const wchar_t* name;
    };
    const Case commands[] = {
        {0, L"ZRV.QUIT"},          {6, L"ZRV.STEPNORTH"},         {16, L"ZRV.MOVENORTHRIGHT"},
        {28, L"ZRV.DATAEXCHANGE"}, {46, L"ZRV.RESETAUTOOUTPUTS"}, {49, L"ZRV.MAINMENU"}};
    for (const Case& c : commands) EXPECT_STREQ(CommandEventName(c.index), c.name);
    const Case notes[] = {{0, L"ZRV.WAKEPARENT"},
                          {17, L"ZRV.KEYMOVENORTHLEFT"},
                          {31, L"ZRV.UPDATEPRNTPARMS"},
                          {36, L"ZRV.AUTOPORTINPUT"}};
    for (const Case& c : notes) EXPECT_STREQ(NotificationEventName(c.index), c.name);
    EXPECT_EQ(CommandEventName(50), nullptr);
    EXPECT_EQ(NotificationEventName(37), nullptr);
    EXPECT_EQ(NotificationEventName(-1), nullptr);
}

TEST(EventSetsTest, SignalsWithoutASetAreLost) {
    EXPECT_FALSE(SignalCommandEvent(kCmdEvStart));
    EXPECT_FALSE(NotificationEvents::Signal(kNoteRx));
}

TEST(EventSetsTest, WaitReportsOneSignalOnceAndResetsIt) {
    CommandEvents events;
    events.Create();
    EXPECT_FALSE(CommandEvents::Signal(50));
    EXPECT_TRUE(SignalCommandEvent(kCmdEvHomeZ));
    // The event is already set, so this signal succeeds but adds nothing: the first wait below
    // reports it and the second times out.
    EXPECT_TRUE(SignalCommandEvent(kCmdEvHomeZ));
    EXPECT_EQ(events.Wait(0), DWORD(kCmdEvHomeZ));
    EXPECT_EQ(events.Wait(0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(SignalCommandEventByName(L"ZRV.MAINMENU"));
    EXPECT_EQ(events.Wait(0), DWORD(kCmdEvMainMenu));
    events.Close();
    EXPECT_FALSE(SignalCommandEvent(kCmdEvHomeZ));
}

TEST(EventSetsTest, FailedWaitResetsNothing) {
    CommandEvents events;  // never created: every handle is null
    EXPECT_EQ(events.Wait(0), DWORD(WAIT_FAILED));
}

TEST(EventSetsTest, NotificationWaitSeesEventsAndQueuedInput) {
    NotificationEvents notes;
    ASSERT_TRUE(notes.Create());
    EXPECT_FALSE(NotificationEvents::Signal(37));
    EXPECT_TRUE(NotificationEvents::Signal(kNoteJobComplete));
    EXPECT_EQ(notes.Wait(), DWORD(kNoteJobComplete));
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    // The posted message wakes the wait too and is reported as the event count, one past the last
    // event index.
    EXPECT_EQ(notes.Wait(), DWORD(kNotificationEventCount));
}

TEST(EventSetsTest, OnlyThisUserAndTheSystemMayOpenTheEvents) {
    NotificationEvents notes;
    ASSERT_TRUE(notes.Create());
    // READ_CONTROL is the right that lets the DACL be read from this handle.
    HANDLE event = OpenEventW(READ_CONTROL, FALSE, L"ZRV.RX");
    ASSERT_NE(event, nullptr);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(event, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr);
    EXPECT_EQ(dacl->AceCount, 2);
    BYTE systemSid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof systemSid;
    ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &size));
    bool systemFound = false;
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        // The SID lies inline in the entry, starting at SidStart, so that field's address serves
        // as the SID pointer.
        if (EqualSid(&ace->SidStart, systemSid)) systemFound = true;
    }
    EXPECT_TRUE(systemFound);
    // The DACL points into this descriptor, so it is freed only after the loop.
    LocalFree(descriptor);
    CloseHandle(event);
}

}  // namespace
}  // namespace klv
