# Every build compiles through ccache when the machine has it: a fresh clone
# in another folder (as CI makes) then builds from what an earlier tree
# compiled. Paths are hashed relative to the source root and the working
# folder is left out of the hash (the debug builds' -g would put it in), so
# two clones of the same commit share every object.
option(KLV_COMPILER_CACHE "Compile through ccache when it is installed" ON)
if(KLV_COMPILER_CACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
    find_program(KLV_CCACHE ccache)
    if(KLV_CCACHE)
        set(klv_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
                         ${KLV_CCACHE})
        set(CMAKE_C_COMPILER_LAUNCHER ${klv_launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${klv_launcher})
    endif()
endif()
