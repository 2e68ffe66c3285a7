// The job arrival: WM_APP+1 from the signal program names a port's spool
// file; the control panel takes it into its queue and answers the port
// monitor (see JobArrival.h for which outcome is answered how).
#include <string>

#include "Control/panel/PanelStrings.h"
#include "Control/panel/win/ControlPanel.h"

namespace klv {
namespace {

// How many kept copies of one spool file's name are tried.
constexpr unsigned kKeptNamesTried = 1000;

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

bool FileThere(const std::u16string& path) { return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void ControlPanel::OnJobArrived(WPARAM port, LPARAM tag) {
    const ArrivalPlan plan = PlanArrival(static_cast<uint64_t>(port), static_cast<uint64_t>(tag));
    if (!plan.take) return;
    QueueSpoolFile(plan.stem, plan.port);
}

void ControlPanel::QueueSpoolFile(const std::u16string& stem, unsigned port) {
    std::u16string folder;
    if (!parts_.services->SharedFolder(folder)) {
        // The file cannot be found, so it cannot be kept either: the monitor
        // is answered at once and the user told to print again.
        if (AnswerArrival(ArrivalOutcome::kFolderUnknown).acknowledge) parts_.acknowledger->Acknowledge(port);
        TellArrivalFailure(ArrivalOutcome::kFolderUnknown, {});
        return;
    }
    SetStatusText(kStrReceiving);
    AcknowledgeJob(folder, stem, port);
}

void ControlPanel::AcknowledgeJob(const std::u16string& folder, const std::u16string& stem, unsigned port) {
    const std::u16string path = SpoolFilePath(folder, stem);
    JobQueue& queue = *parts_.queue;
    // The queue takes a copy, so that a file it cannot read stays where the
    // monitor put it; once the job is queued the spool file goes.
    ArrivalOutcome outcome = ArrivalOutcome::kNoSpoolFile;
    if (FileThere(path)) {
        if (queue.AddJob(path, 0, false)) {
            DeleteFileW(W(path));
            outcome = ArrivalOutcome::kQueued;
        } else if (FileThere(path)) {
            outcome = ArrivalOutcome::kNotQueued;
        }
    }
    const ArrivalAnswer answer = AnswerArrival(outcome);
    const std::u16string kept = answer.keepCopy ? KeepSpoolFile(folder, stem) : std::u16string();
    // One answer for one arrival: the monitor may write the port's next job
    // into the same file as soon as it has it, and that one is not ours yet.
    if (answer.acknowledge) parts_.acknowledger->Acknowledge(port);
    if (answer.selectJob) {
        if (!(queue.IsProcessing() && queue.SelectionIsActive())) queue.Select(0);
        if (SheetOpen()) {
            sheet_->RefreshJobList();
            sheet_->RefreshViewPage();
        }
        parts_.machine->SignalCommand(kCmdEvUpdateLcdMenu);
    }
    if (answer.statusId != 0) {
        SetStatusText(answer.statusId);
    } else {
        UpdateStatusText();
    }
    if (answer.tellUser) TellArrivalFailure(outcome, kept);
}

std::u16string ControlPanel::KeepSpoolFile(const std::u16string& folder, const std::u16string& stem) {
    const std::u16string path = SpoolFilePath(folder, stem);
    for (unsigned n = 1; n <= kKeptNamesTried; ++n) {
        const std::u16string kept = folder + u"\\" + KeptFileName(stem, n);
        if (CopyFileW(W(path), W(kept), TRUE)) return kept;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return {};
}

void ControlPanel::TellArrivalFailure(ArrivalOutcome outcome, const std::u16string& kept) {
    std::wstring text;
    if (outcome == ArrivalOutcome::kFolderUnknown) {
        text = Text(kStrArrivalNoFolder);
    } else if (kept.empty()) {
        text = Text(kStrArrivalNotKept);
    } else {
        text = Text(kStrArrivalKept) + L"\n" + W(kept);
    }
    PanelTrace("ControlPanel::AcknowledgeJob:  a print job was not received.\n");
    parts_.messages->ShowError(text, Text(kStrArrivalCaption));
}

}  // namespace klv
