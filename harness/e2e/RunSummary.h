#pragma once
// The lines an end-to-end program tells its steps and figures with. The job
// processor, the planners and the control panel write their traces to the
// standard output the program shares with them; a run that names a summary
// file ("--summary <file>", as scripts/run does) gets these lines there
// alone, each whole, so that they can be shown apart from the traces.
// Without one they go to the standard output, among the traces.
#include <string>

namespace klv::e2e {

// Takes "--summary <file>" out of the arguments, wherever it stands, and
// opens the file to append to (programs started with the same file name add
// their lines to it). False with `error` set when the option has no file or
// the file cannot be opened.
bool TakeSummaryOption(int& argc, wchar_t** argv, std::string& error);

// The summary file's full path; empty when the lines go to the standard output.
const std::wstring& SummaryFile();

// One or more whole lines, printf-style.
void Say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace klv::e2e
