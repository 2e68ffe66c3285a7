# 32-bit Windows, the platform every deliverable ships for.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KLV_MINGW_TRIPLET i686-w64-mingw32)
# Floating point in SSE2 registers, as in the 64-bit and native builds: the
# x87 unit keeps intermediates in 80 bits, so a dwell that is exactly 2500000
# there truncates to 2499999 here. Every build must plan the same moves.
# Windows promises only 4-byte stack alignment where it calls into our code
# (entry points, thread and window procedures), hence -mstackrealign.
set(KLV_I686_FLOAT_FLAGS "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_C_FLAGS_INIT "${KLV_I686_FLOAT_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KLV_I686_FLOAT_FLAGS}")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
