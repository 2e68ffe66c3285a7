/*
 * Runs ShowFileDialog against a fake dialog that answers from a script, so no window opens and
 * nobody has to click. The fakes are plain function pointers without a context argument, so they
 * reach the current Script through gScript, which has to be set before each call. FakeDialog logs
 * what it is given and returns the next scripted result; the test then compares the log with the
 * request.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "common/framework/tests/FakeStrings.h"
#include "common/framework/win/FileDialog.h"

namespace klv {
namespace {

// Records each dialog shown and answers from a script.
struct Script {
    // One answer per dialog expected, taken in order. The list must be at least as long as the
    // number of dialogs shown.
    std::vector<BOOL> results;
    DWORD error = 0;
    std::vector<std::wstring> shownNames;
    std::vector<DWORD> flags;
    std::wstring title;
    std::wstring filter;
    DWORD structSize = 0;
};
Script* gScript = nullptr;

BOOL WINAPI FakeDialog(OPENFILENAMEW* dialog) {
    // Stored as a copy, because the buffer behind lpstrFile is written again later, by the fake
    // itself or for a second attempt.
    gScript->shownNames.push_back(dialog->lpstrFile);
    gScript->flags.push_back(dialog->Flags);
    gScript->title = dialog->lpstrTitle;
    gScript->structSize = dialog->lStructSize;
    const wchar_t* f = dialog->lpstrFilter;
    gScript->filter.clear();
    // The filter is a run of strings, each ended by a null, with an empty string at the end.
    // Joining them with bars turns the list into one text that can be compared.
    while (*f) {
        gScript->filter += f;
        gScript->filter += L'|';
        f += wcslen(f) + 1;
    }
    // The name was logged above, so the size minus one is the index of this call: 0 for the first
    // dialog, 1 for the retry.
    const BOOL result = gScript->results[gScript->shownNames.size() - 1];
    if (result) wcscpy(dialog->lpstrFile, L"C:\\jobs\\chosen.emf");
    return result;
}
DWORD WINAPI FakeError() { return gScript->error; }

// Opening and saving use the same fake, so the test tells them apart by the flags it logged.
const FileDialogCalls kFakeCalls = {FakeDialog, FakeDialog, FakeError};
const FakeStrings kStrings = {
    {2050, u"Print Jobs (*.emf)"}, {2051, u"Save File As..."}, {2055, u"Any File (*.*)"}};

FileDialogRequest Request(const wchar_t* initial) {
    FileDialogRequest request{};
    wcscpy(request.file, initial);
    request.extension = L"emf";
    request.filterTextId = 2050;
    request.titleId = 2051;
    request.allFilesTextId = 2055;
    return request;
}

TEST(ShowFileDialog, SaveRetriesOnceWithATempNameWhenTheNameIsRejected) {
    const struct {
        bool save;
        std::vector<BOOL> results;
        DWORD error;
        bool chosen;
        size_t shown;
    } cases[] = {
        {true, {TRUE}, 0, true, 1},
        {true, {FALSE}, 0, false, 1},                             // cancelled
        {true, {FALSE, TRUE}, FNERR_INVALIDFILENAME, true, 2},    // retried and chosen
        {true, {FALSE, FALSE}, FNERR_INVALIDFILENAME, false, 2},  // retried and cancelled
        {false, {FALSE}, FNERR_INVALIDFILENAME, false, 1},        // opens never retry
    };
    for (const auto& c : cases) {
        Script script;
        script.results = c.results;
        script.error = c.error;
        gScript = &script;
        // Built anew for each case, because a chosen file overwrites the name in the request.
        FileDialogRequest request = Request(L"bad|name");
        EXPECT_EQ(ShowFileDialog(nullptr, request, c.save, kStrings, kFakeCalls), c.chosen);
        // Stops the test on a wrong count, since the checks below index into the log.
        ASSERT_EQ(script.shownNames.size(), c.shown);
        EXPECT_EQ(script.shownNames[0], L"bad|name");
        if (c.shown == 2) {
            EXPECT_EQ(script.shownNames[1], L"temp.emf");
        }
        EXPECT_EQ(script.flags[0], c.save ? 0x806u : 0x1804u);
        EXPECT_EQ(script.title, L"Save File As...");
        EXPECT_EQ(script.filter, L"Print Jobs (*.emf)|*.emf|Any File (*.*)|*.*|");
        EXPECT_EQ(script.structSize, sizeof(OPENFILENAMEW));
        if (c.chosen) {
            EXPECT_STREQ(request.file, L"C:\\jobs\\chosen.emf");
        }
    }
    // The last Script went out of scope with the loop, so the pointer is cleared.
    gScript = nullptr;
}

}  // namespace
}  // namespace klv
