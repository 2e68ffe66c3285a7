/*
 * Exercises the owners with real system handles: each test keeps the raw value beside its owner or
 * checks Valid(), so that closing, moving, releasing and failed creation can be told apart.
 */
#include "common/base/win/UniqueHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace klv {
namespace {

// Asks the system about the raw value, so it also works after the owner is gone. Create no other
// handle between the close and this check, because Windows may reuse the value.
bool IsOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(UniqueHandle, ClosesOnceWhenItGoesOutOfScope) {
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(IsOpen(raw));
    { UniqueHandle owner(raw); }
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, MovedOwnershipClosesInTheNewOwnerOnly) {
    UniqueHandle first(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE raw = first.Get();
    UniqueHandle second(std::move(first));
    EXPECT_FALSE(first.Valid());
    EXPECT_TRUE(IsOpen(raw));
    second.Reset();
    EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, InvalidHandleValueCountsAsEmpty) {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE rather than null, so a plain null test
    // would take this for an open file.
    UniqueHandle failedOpen(
        CreateFileW(L"Z:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(failedOpen.Valid());
    EXPECT_FALSE(failedOpen);
}

TEST(UniqueHandle, ReleaseGivesTheHandleUpWithoutClosing) {
    UniqueHandle owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE raw = owner.Release();
    EXPECT_FALSE(owner.Valid());
    EXPECT_TRUE(IsOpen(raw));
    // The owner no longer closes it after Release, so the test must.
    CloseHandle(raw);
}

TEST(UniqueFindHandle, AFailedSearchHoldsNothingAndAFoundOneIsHeld) {
    WIN32_FIND_DATAW entry;
    UniqueFindHandle none(FindFirstFileW(L"Z:\\no\\such\\folder\\*", &entry));
    EXPECT_FALSE(none.Valid());
    wchar_t folder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    UniqueFindHandle found(FindFirstFileW((std::wstring(folder) + L"*").c_str(), &entry));
    EXPECT_TRUE(found.Valid());
}

}  // namespace
}  // namespace klv
