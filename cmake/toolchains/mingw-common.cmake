# The win32 thread model of mingw-w64. Its C++ runtime builds on the system's
# own primitives (critical sections, semaphores, TLS slots), which every
# target Windows has. The posix model would link the winpthreads layer into
# every deliverable, and that layer imports GetTickCount64 (Vista and later)
# and AddVectoredExceptionHandler (XP and later). The win32 model has no
# std::thread, std::mutex or std::condition_variable: the code uses
# klv::Thread (common/base) and klv::CriticalSection (common/framework).
set(CMAKE_C_COMPILER   ${KLV_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${KLV_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER  ${KLV_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KLV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
