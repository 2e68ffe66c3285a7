// The system page's alignment "Launch" in the sheet: the dialog runs on a
// page thread between ALIGNMENTMODEON and ALIGNMENTMODEOFF.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "Control/link/win/EventSets.h"
#include "Control/panel/system/tests/win/SystemTestSupport.h"
#include "Control/panel/system/win/SystemIds.h"

namespace klv::test {
namespace {

// Family 0: the base system page, which has the alignment group.
constexpr int32_t kBaseModel = 0;

class AlignmentLaunch : public SheetFixture {
protected:
    bool Commanded(int event) const {
        const std::vector<int> commands = machine_.Commands();
        return std::find(commands.begin(), commands.end(), event) != commands.end();
    }
};

// The page's machine knows no field: the dialog says so and closes, and the
// page still ends the alignment mode and comes back.
TEST_F(AlignmentLaunch, WithoutAFieldSizeTheMessageShowsAndTheModeStillEnds) {
    state_.ready = true;
    state_.connected = true;
    state_.tableKind = 0;
    Launch(kBaseModel, kSystem);
    const HWND page = Page(SheetPage::kSystem);
    ASSERT_NE(page, nullptr);
    Click(IDC_ALIGN_LAUNCH);
    const HWND box = WaitForDialog(sheet_->Window(), 5000, ::GetCurrentThreadId());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(AllText(box).find(L"The machine does not appear to be properly initialized."),
              std::wstring::npos);
    EXPECT_TRUE(Commanded(kCmdEvAlignmentModeOn));
    EXPECT_FALSE(::IsWindowEnabled(page));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return Commanded(kCmdEvAlignmentModeOff); }));
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(page) != FALSE; }));
    const std::vector<int> commands = machine_.Commands();
    const auto on = std::find(commands.begin(), commands.end(), kCmdEvAlignmentModeOn);
    const auto off = std::find(commands.begin(), commands.end(), kCmdEvAlignmentModeOff);
    EXPECT_LT(on, off);
    EXPECT_TRUE(machine_.Sent().empty());  // no pointer, no moves
}

}  // namespace
}  // namespace klv::test
