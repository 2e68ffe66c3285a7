#pragma once
// The main view's side of the printer settings block: building it from a
// queued job, finding that job again when the settings library commits, and
// applying a commit to it. Portable; the view page (win/) adds the library,
// the language, the units flag, the registry and the messages.
#include <cstdint>
#include <string>

#include "common/settings/PrinterSettings.h"

namespace klv {

class JobQueue;
class PrintJob;

// What of the control panel goes into a block beside the job.
struct PanelSettingsState {
    uint32_t language = 0;  // index into the language list
    bool metric = false;    // the units flag
};

// The job a block was built from. The record is compared, never read: it
// may have left the queue meanwhile. Its spool file tells a new record at
// the same address from it.
struct SettingsBlockSource {
    const PrintJob* record = nullptr;
    std::u16string printFile;
    std::u16string jobName;  // the block's JobName points here in a 32-bit build
};

// Fills `block` (all of it) from the job. The caller holds the queue's lock
// and keeps `version` and `jobName` alive while the block is in use.
void BuildPrinterSettings(const PrintJob& job, const PanelSettingsState& panel, const char16_t* version,
                          const char16_t* jobName, PrinterSettings& block);

// The source's record while it is still in the queue (and its position);
// null once it has been deleted. The caller holds the queue's lock.
PrintJob* FindSourceJob(JobQueue& queue, const SettingsBlockSource& source, uint32_t& position);

// What a commit asks of the control panel beyond the job.
struct CommitRequests {
    uint32_t language = 0;
    bool metric = false;
    uint32_t startPage = 0;  // the sheet's page, kept as "PrinterPage"
};

// Applies a committed block to the job: pens (a pen that breaks a rule
// stays as it was), enhancement, fixture height, material code and
// thickness, the mechanical tweak (only within its limit), the three
// adjustments (clamped), texturing and Z positions.
CommitRequests ApplyPrinterSettings(const PrinterSettings& block, PrintJob& job);

}  // namespace klv
