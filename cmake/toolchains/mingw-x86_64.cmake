# 64-bit Windows build of the same sources: used to run the Windows tests under
# Wine on hosts that cannot execute 32-bit programs. Nothing from it ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KLV_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
