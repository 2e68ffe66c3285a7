#pragma once
// Closes the "Found New Hardware Wizard" windows that plugging in the
// engraver opened, so they do not stand over the model dialog.
namespace klv::install {

// Asks each such window to close and looks again, a bounded number of times:
// a wizard that does not close (or does not answer) is left standing and the
// helper goes on. How many were asked.
int CloseNewHardwareWizards();

}  // namespace klv::install
