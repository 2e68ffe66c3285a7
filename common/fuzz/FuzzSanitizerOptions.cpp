// The address checker's settings for the libFuzzer programs (ASAN_OPTIONS,
// when set, still has the last word).
//
// Freed memory waits in a quarantine before it is handed out again, so that
// a use after free hits poisoned bytes. The default quarantine of 256 MB
// makes a program that allocates on every input touch fresh pages for
// minutes: on a virtual machine the page faults cost more than the runs
// themselves (a target ran at half its rate). 16 MB still holds everything
// one input frees, and the inputs before it, many times over.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
