# The portable libraries and their tests as 32-bit Linux programs (the native32
# preset): the deliverables are 32-bit, and a size, offset or count that fits
# at 64 bits can wrap at 32. gcc-multilib's -m32 on the host's own compiler;
# libraries from Debian's i386 packages (multiarch).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(KLV_NATIVE32 ON)
# Floating point in SSE2 registers, as the 32-bit Windows build has it: the
# x87 unit keeps intermediates in 80 bits and the plans would differ between
# builds. (-mstackrealign, which the Windows build adds, is for callers that
# keep only 4-byte stack alignment; Linux keeps 16.)
set(KLV_I686_FLOAT_FLAGS "-m32 -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${KLV_I686_FLOAT_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KLV_I686_FLOAT_FLAGS}")
# Only the target's libraries and headers are found in the target's folders;
# programs (ccache, the emulator) are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
