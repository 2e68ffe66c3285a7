// The address checker's settings for the libFuzzer programs (ASAN_OPTIONS,
// when set, still has the last word). Both keep a target that allocates on
// every input from paying the system for memory on every input: on a virtual
// machine a page fault or a page handed back costs more than most runs.
//
// quarantine_size_mb: freed memory waits in a quarantine before it is handed
// out again, so that a use after free hits poisoned bytes. The default 256 MB
// made such a target touch fresh pages for minutes (it ran at half its rate);
// 16 MB still holds everything one input frees, and the inputs before it,
// many times over.
//
// allocator_release_to_os_interval_ms: free pages went back to the system
// every few seconds, one madvise (and its address translation flush) per
// size class; kept instead, they are used again by the next inputs. The
// fuzzer's own RSS limit still bounds the memory a target holds.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1";
}
