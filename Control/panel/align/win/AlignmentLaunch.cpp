#include "Control/panel/align/win/AlignmentLaunch.h"

#include <atomic>
#include <memory>
#include <new>
#include <utility>

#include "Control/link/win/EventSets.h"
#include "Control/panel/EngraverConnection.h"
#include "Control/panel/align/win/AlignmentDialog.h"
#include "Control/panel/settings/ModelFamilies.h"
#include "Control/panel/settings/Units.h"
#include "Control/panel/sheet/win/PageThreads.h"
#include "Control/panel/system/win/SystemPage.h"
#include "Control/panel/view/win/ViewMachine.h"
#include "Control/queue/JobQueue.h"
#include "common/framework/win/PropPage.h"

namespace klv {
namespace {

// The engraver as the dialog's thread reaches it: the control panel's atomic
// copies, the queue under its lock, the page's window for command events
// (not at all once the sheet's teardown began) and the control panel's
// window with the program's voucher. The teardown's flag is kept, not read
// through the sheet: a thread still parking the head outlasts the sheet's
// bounded wait for it, and the sheet is gone when it goes on.
class PageAlignmentMachine final : public AlignmentMachine {
public:
    PageAlignmentMachine(HWND page, const SheetContext& context, std::shared_ptr<std::atomic<bool>> closing)
        : page_(page)
        , context_(context)
        , closing_(std::move(closing)) {}

    AlignmentHead Head() const override {
        return {context_.state->positionX.load(), context_.state->positionY.load()};
    }
    int32_t MachineState() const override { return context_.state->machineState.load(); }
    bool JobActive() const override {
        return context_.queue != nullptr && context_.queue->GetMode() == kQueueProcessing;
    }
    void SignalStop() override { Signal(kCmdEvStop); }
    LRESULT SendToPanel(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (Closing() || context_.viewMachine == nullptr) return 0;
        return context_.viewMachine->SendToPanel(message, wParam, lParam);
    }
    void Signal(int event) {
        if (!Closing()) ::SendMessageW(page_, kMsgPageSignal, static_cast<WPARAM>(event), 0);
    }
    // Through the page while it stands; once the sheet is going, through the
    // control panel's machine, which outlives the sheet: the engraver's
    // session would otherwise stay in alignment mode.
    void EndAlignmentMode() {
        if (!Closing())
            Signal(kCmdEvAlignmentModeOff);
        else if (context_.viewMachine != nullptr)
            context_.viewMachine->SignalCommand(kCmdEvAlignmentModeOff);
    }
    void PageDone() {
        if (!Closing()) ::SendMessageW(page_, kMsgPageEnable, 0, 0);
    }

private:
    bool Closing() const { return closing_ == nullptr || closing_->load(); }

    HWND page_;
    SheetContext context_;
    std::shared_ptr<std::atomic<bool>> closing_;
};

struct AlignmentRun {
    HWND page;
    SheetContext context;
    AlignmentSetup setup;
    std::shared_ptr<std::atomic<bool>> closing;
};

DWORD WINAPI AlignmentThread(void* argument) {
    const std::unique_ptr<AlignmentRun> run(static_cast<AlignmentRun*>(argument));
    PageAlignmentMachine machine(run->page, run->context, run->closing);
    machine.Signal(kCmdEvAlignmentModeOn);
    {
        AlignmentDialog dialog(machine, run->setup);
        dialog.Run(run->page);
    }
    // Also after a dialog that closed at once for want of a field size.
    machine.EndAlignmentMode();
    machine.PageDone();
    return 0;
}

}  // namespace

bool LaunchAlignment(KlvPropPage& page, const SheetContext& context) {
    if (context.pageThreads == nullptr || context.state == nullptr || context.viewMachine == nullptr)
        return false;
    const ViewMachineFacts facts = context.viewMachine->Facts();
    AlignmentSetup setup;
    setup.fieldWidth = facts.fieldWidth > 0 ? static_cast<uint32_t>(facts.fieldWidth) : 0;
    setup.fieldHeight = facts.fieldHeight > 0 ? static_cast<uint32_t>(facts.fieldHeight) : 0;
    setup.laserChoice = IsDualLaserModel(context.state->modelCode.load());
    setup.twinbeam = (context.state->status.presenceFlags & kPresenceTwinbeam) != 0;
    setup.metric = IsMetric();
    setup.deflection = &context.state->twinbeamDeflection;
    auto* run =
        new (std::nothrow) AlignmentRun{page.GetHandle(), context, setup, context.pageThreads->ClosingFlag()};
    if (run == nullptr) return false;
    ::EnableWindow(page.GetHandle(), FALSE);
    if (!context.pageThreads->Start(&page, AlignmentThread, run)) {
        delete run;
        ::EnableWindow(page.GetHandle(), TRUE);
        return false;
    }
    return true;
}

}  // namespace klv
