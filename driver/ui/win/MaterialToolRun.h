#pragma once
// Runs the materials program "klvdb.exe" from the printer driver directory
// and waits until it ends: the page's thread is held while the user works in
// it.
#include <windows.h>

namespace klv {

enum class MaterialToolOutcome {
    Ended,         // the program ran and ended
    NotStarted,    // no driver directory, no memory for the path, or the program could not start
    StillRunning,  // it outlasted the longest wait; it goes on without the page
};

MaterialToolOutcome RunMaterialTool();

}  // namespace klv
