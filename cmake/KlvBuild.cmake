# Build rules shared by every component.
#
#   native build  host g++, portable libraries and their tests, ASan + UBSan.
#   win32 build   i686 mingw-w64: every deliverable and every test.
#   win64 build   x86_64 mingw-w64: the same tests, for Wine on hosts that
#                 cannot run 32-bit programs.
#   native32      host g++ -m32: the portable libraries and their tests as
#                 32-bit Linux programs, without sanitizers (KlvNative32.cmake).

set(KLV_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")

# No fused multiply-add contraction: a product rounded before the sum in one
# build and not in another would make the motion plans differ between builds.
add_compile_options(-ffp-contract=off)

# Doubles must be computed in double precision (SSE2), never in the x87 unit's
# 80 bits: there a dwell of exactly 2500000 truncates to 2499999. The i686
# toolchain asks for SSE2; this refuses any build that would not get it.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cfloat>
static_assert(FLT_EVAL_METHOD == 0);
int main() { return 0; }" KLV_DOUBLE_PRECISION_ARITHMETIC)
if(NOT KLV_DOUBLE_PRECISION_ARITHMETIC)
    message(FATAL_ERROR "this compiler keeps doubles in extended precision (x87); "
                        "build with SSE2 arithmetic (-msse2 -mfpmath=sse)")
endif()

if(WIN32)
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
    add_compile_options(-Wall -Wextra -Wno-unused-parameter)
    # Tests start under Wine through this wrapper; it picks the loader that
    # matches the build and the private prefix inside the build tree.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(KLV_WINE_LOADER wine64)
    else()
        set(KLV_WINE_LOADER wine)
    endif()
    set(KLV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/scripts/wine-run;${KLV_WINEPREFIX};${KLV_WINE_LOADER})
else()
    # Off only for timing builds (the bench preset).
    option(KLV_SANITIZERS "Build the native code with ASan and UBSan" ON)
    # The fuzz preset: clang with libFuzzer (cmake/KlvFuzz.cmake).
    option(KLV_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)
    add_compile_options(-Wall -Wextra -Wno-unused-parameter)
    # 64-bit file offsets in every portable file, so that off_t is one type
    # across the tree: the job reader maps files past 2 GiB, and a 32-bit
    # build's files share unity batches (a #define in one file would come
    # after the system headers an earlier file of its batch included).
    add_compile_definitions(_FILE_OFFSET_BITS=64)
    # Tests started under a user-mode emulator run a few times slower
    # (KlvNative32.cmake raises it).
    set(KLV_TEST_TIME_FACTOR 1)
    if(KLV_NATIVE32)
        include(${CMAKE_CURRENT_LIST_DIR}/KlvNative32.cmake)
    endif()
    if(KLV_FUZZ)
        if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            message(FATAL_ERROR "KLV_FUZZ needs clang: use the fuzz preset")
        endif()
        # Every library the targets exercise carries libFuzzer's coverage
        # hooks, so the fuzzer sees the code it tests; only the targets
        # themselves link libFuzzer's main (klv_add_fuzz_target). -O1 keeps
        # runs quick and stacks readable.
        add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                            -fno-sanitize-recover=undefined)
        add_link_options(-fsanitize=address,undefined)
    elseif(KLV_SANITIZERS)
        add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                            -fno-sanitize-recover=undefined)
        add_link_options(-fsanitize=address,undefined)
    endif()
endif()

# Unity (jumbo) build: each target's sources are compiled KLV_UNITY_BATCH at a
# time as one translation unit, so windows.h, GoogleTest and the headers of
# the code under test are parsed once per batch instead of once per file. That
# parsing is most of a cold build's time. On in every preset; off it builds
# file by file as before (-DKLV_UNITY_BUILD=OFF, e.g. to look at one file's
# error on its own).
#
# The batch files are our own (klv_unity_batches below), not CMake's
# UNITY_BUILD: CMake's include each source by its absolute path, so a clone in
# another folder compiles files of different text and misses the compiler
# cache. Ours include each source by its path from the source root, which is
# on every target's include path, so every clone's batches read the same.
#
# A batch is the files of ONE target in the order they are listed, so a file
# meets only its neighbours in the same library or test program. A new file
# that clashes with one of them fails to compile with "redefinition of ...",
# "conflicting declaration ..." or "... is ambiguous", naming the batch file
# (build/<tree>/<dir>/klv_batches/<target>_N.cpp) that holds both. Settle it
# in the code, not by leaving the file out:
#   - a helper, constant or fixture in an unnamed namespace (or `static`) whose
#     name another file of the target also uses: rename it after what it is
#     for in this file, or put the file's helpers in a named namespace of
#     their own (namespace klv::<file>_detail { ... });
#   - a `using namespace` or `using X = ...` at file scope leaks into the
#     files after it: qualify the names or move the using into the functions;
#   - a macro that a file defines for itself: #undef it at the file's end.
# Only a file that truly cannot share a translation unit (one that changes how
# every later file compiles, e.g. with #pragma GCC poison) is left out, with
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# and a comment beside it saying why. A file with compile options, definitions
# or include folders of its own is left out too (it needs its own command), and
# one that names its compile time (the cache never keeps it).
option(KLV_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
# Files per batch. Compiling the win64 tree's render tests (24 files), render
# library (30) and window framework tests (11), one core, no cache: 355 s file
# by file, 105 s in batches of 8, 73 s in batches of 16; 32 saves little more
# (the framework tests 13.7 -> 12.6 s) and puts every file of a target beside
# every other.
set(KLV_UNITY_BATCH 16 CACHE STRING "Source files per unity batch")

# The source properties that keep a file out of every batch.
set(KLV_UNITY_OWN_COMMAND_PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
    GENERATED HEADER_FILE_ONLY EXTERNAL_OBJECT)
# The sources (absolute paths) that a batch already holds, for the folder of
# each target: another target of the folder that lists one batches it too.
define_property(GLOBAL PROPERTY KLV_UNITY_BATCHED_SOURCES
                BRIEF_DOCS "Sources compiled through a batch, folder:path")

# klv_unity_batches(<target>)
#
# Puts the target's C and C++ sources into batch files of KLV_UNITY_BATCH
# (one set per language, in the order listed) and compiles those instead:
# the sources stay in the target, marked HEADER_FILE_ONLY in its folder.
function(klv_unity_batches target)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(batched "")
    foreach(language CXX C)
        if(language STREQUAL "CXX")
            set(pattern "\\.(cpp|cc|cxx)$")
            set(suffix cpp)
        else()
            set(pattern "\\.c$")
            set(suffix c)
        endif()
        set(members "")
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<" OR NOT source MATCHES "${pattern}")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
            get_property(already GLOBAL PROPERTY KLV_UNITY_BATCHED_SOURCES)
            if("${source_dir}:${path}" IN_LIST already)
                list(APPEND members ${source})
                continue()
            endif()
            set(own_command OFF)
            foreach(property IN LISTS KLV_UNITY_OWN_COMMAND_PROPERTIES)
                get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
                if(value)
                    set(own_command ON)
                endif()
            endforeach()
            if(own_command OR NOT EXISTS ${path})
                continue()
            endif()
            # A file that writes its compile time (__DATE__, __TIME__) is
            # compiled anew in every build, as the cache cannot keep it: on its
            # own, so that the rest of its batch still comes from the cache.
            file(STRINGS ${path} clock_lines REGEX "__(DATE|TIME|TIMESTAMP)__" LIMIT_COUNT 1)
            if(clock_lines)
                continue()
            endif()
            list(APPEND members ${source})
        endforeach()
        set(batch_number 0)
        list(LENGTH members remaining)
        while(remaining GREATER 0)
            set(text "/* Compiles several files of ${target} as one translation unit. */\n")
            set(count 0)
            while(count LESS KLV_UNITY_BATCH AND remaining GREATER 0)
                list(POP_FRONT members source)
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
                # By its path from the source root, which every target has on
                # its include path, so that the batch reads the same in any
                # clone; a file outside the tree by its own path.
                cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inside)
                if(inside)
                    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
                endif()
                string(APPEND text "#include \"${path}\"\n")
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
                # By its full path: a relative one would be taken from the top
                # folder, where this runs.
                list(APPEND batched ${path})
                set_property(GLOBAL APPEND PROPERTY KLV_UNITY_BATCHED_SOURCES "${source_dir}:${path}")
                math(EXPR count "${count} + 1")
                math(EXPR remaining "${remaining} - 1")
            endwhile()
            set(batch ${binary_dir}/klv_batches/${target}_${batch_number}_${language}.${suffix})
            # Written only when its text changes, so that a new configure does
            # not recompile the target.
            file(CONFIGURE OUTPUT ${batch} CONTENT "${text}" @ONLY)
            target_sources(${target} PRIVATE ${batch})
            math(EXPR batch_number "${batch_number} + 1")
        endwhile()
    endforeach()
    if(batched)
        set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    endif()
endfunction()

# klv_unity_batches_under(<folder>)
#
# Batches every target of the tree's folders from <folder> down.
function(klv_unity_batches_under folder)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${folder} NORMALIZE inside)
    if(NOT inside)
        return()
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        klv_unity_batches(${target})
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        klv_unity_batches_under(${subfolder})
    endforeach()
endfunction()

if(KLV_UNITY_BUILD)
    # Once every folder has made its targets: at the end of the top folder.
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL klv_unity_batches_under ${PROJECT_SOURCE_DIR})
endif()

macro(klv_add_googletest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${KLV_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(WIN32)
        # Port settings for the win32 thread model (no std::mutex): see the header.
        foreach(gtest_target gtest gmock)
            target_include_directories(${gtest_target} BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/cmake/googletest)
        endforeach()
    endif()
endmacro()

# The test files' own code is compiled with little optimisation: it is most
# of what the builds compile, and only the code under test (the libraries,
# built as they ship) needs the tree's full optimisation. A build tree whose
# test programs this host does not run (the 32-bit tree where the host runs
# the 64-bit tests) still compiles and links every one of them, so that the
# 32-bit code is known to build, but does not optimise them at all.
option(KLV_TESTS_RUN "The test programs of this tree run on this host" ON)
set(KLV_TEST_FILE_OPTIMISATION -O1)

# Every test's time limit, in seconds: a few times its usual run on a two-core
# machine, so that a test that hangs costs a minute or two, not the run. Most
# tests end within seconds; the longer ones name their own limit (SECONDS).
set(KLV_TEST_SECONDS_DEFAULT 90)
# How long before its limit a Windows test stops itself (scripts/wine-run) and
# reports the Wine processes still running, before ctest kills it unreported.
set(KLV_TEST_REPORT_SECONDS 15)

# klv_test_time(<test> [<seconds>])
#
# Gives a test its time limit (KLV_TEST_SECONDS_DEFAULT unless named).
function(klv_test_time test)
    set(seconds ${KLV_TEST_SECONDS_DEFAULT})
    if(ARGC GREATER 1)
        set(seconds ${ARGV1})
    endif()
    if(KLV_TEST_TIME_FACTOR)
        math(EXPR seconds "${seconds} * ${KLV_TEST_TIME_FACTOR}")
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
    if(WIN32)
        math(EXPR own "${seconds} - ${KLV_TEST_REPORT_SECONDS}")
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KLV_TEST_SECONDS=${own}")
    endif()
endfunction()

# klv_add_test(<name> SOURCES <files...> [LIBS <targets...>] [WINDOWED] [WINDOWS_ONLY]
#              [HEAP_CHECK] [SECONDS <limit>] [RUN_UNDER <command...>])
#
# One test program, one ctest entry. Windows test programs are linked
# statically so that Wine needs no runtime DLLs beside them; WINDOWED marks
# programs that create windows (they need the display the test script sets up).
# HEAP_CHECK runs a Windows program with Wine's heap checking, which fills
# freed blocks: a thread that reads what another freed crashes the test
# instead of reading old bytes.
# RUN_UNDER starts the program through a command of its own (which receives
# the program's command line, Wine included, as its last arguments).
function(klv_add_test name)
    cmake_parse_arguments(T "WINDOWED;WINDOWS_ONLY;HEAP_CHECK" "SECONDS" "SOURCES;LIBS;RUN_UNDER" ${ARGN})
    if(T_WINDOWS_ONLY AND NOT WIN32)
        return()
    endif()
    if(KLV_FUZZ)
        # The fuzz build runs only its fuzz targets; the test programs stay
        # declared (other rules may name them) but are not built.
        add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
    if(NOT KLV_TESTS_RUN)
        target_compile_options(${name} PRIVATE -O0)
    elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${name} PRIVATE ${KLV_TEST_FILE_OPTIMISATION})
    endif()
    if(WIN32)
        target_link_options(${name} PRIVATE -static)
    endif()
    if(T_RUN_UNDER)
        add_test(NAME ${name}
                 COMMAND ${T_RUN_UNDER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_brief=1)
    else()
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    endif()
    set(labels portable)
    if(WIN32)
        set(labels wine)
    endif()
    if(T_WINDOWED)
        list(APPEND labels windowed)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(WIN32 AND T_HEAP_CHECK)
        # scripts/wine-run keeps a WINEDEBUG that is set.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "WINEDEBUG=warn+heap")
    endif()
    klv_test_time(${name} ${T_SECONDS})
endfunction()

# klv_add_deliverable_dll(<name> DEF <file.def> SOURCES <files...> [LIBS ...]
#                         [WINDOWS <xp|2000sp2>] [BUNDLED <dll...>])
#
# A shipped DLL: its exports come from the .def file alone, and the mingw
# runtime is linked in so that it loads on a bare system. WINDOWS names the
# oldest Windows it must load on (default xp); its imports are checked
# against that (klv_check_imports).
function(klv_add_deliverable_dll name)
    cmake_parse_arguments(D "" "DEF;WINDOWS" "SOURCES;LIBS;BUNDLED" ${ARGN})
    add_library(${name} SHARED ${D_SOURCES} ${D_DEF})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    target_link_libraries(${name} PRIVATE ${D_LIBS})
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--kill-at)
    if(NOT D_WINDOWS)
        set(D_WINDOWS xp)
    endif()
    klv_check_imports(${name} WINDOWS ${D_WINDOWS} BUNDLED ${D_BUNDLED})
endfunction()

# klv_add_deliverable_exe(<name> SOURCES <files...> [LIBS ...] [WINDOWS <xp|2000sp2>]
#                         [BUNDLED <dll...>])
#
# A shipped Windows program (wWinMain): the mingw runtime is linked in so
# that it starts on a bare system, and its imports are checked against the
# oldest Windows it is for (default xp; klv_check_imports).
function(klv_add_deliverable_exe name)
    cmake_parse_arguments(D "" "WINDOWS" "SOURCES;LIBS;BUNDLED" ${ARGN})
    add_executable(${name} WIN32 ${D_SOURCES})
    target_link_libraries(${name} PRIVATE ${D_LIBS})
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -municode)
    if(NOT D_WINDOWS)
        set(D_WINDOWS xp)
    endif()
    klv_check_imports(${name} WINDOWS ${D_WINDOWS} BUNDLED ${D_BUNDLED})
endfunction()

# klv_check_imports(<target> WINDOWS <xp|2000sp2> [BUNDLED <dll...>] [NAME <test>])
#
# Checks on the host, without running it, that a deliverable loads on the
# oldest Windows it is for: it imports only from that Windows' libraries (or
# the BUNDLED ones the suite installs beside it) and none of the functions
# that cmake/imports/ lists as newer. Only the 32-bit build ships, so only
# there is the check made. The test is <target>_imports unless NAME says.
function(klv_check_imports target)
    cmake_parse_arguments(I "" "WINDOWS;NAME" "BUNDLED" ${ARGN})
    if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
        return()
    endif()
    if(NOT I_NAME)
        set(I_NAME ${target}_imports)
    endif()
    string(REPLACE ";" "," bundled "${I_BUNDLED}")
    add_test(NAME ${I_NAME}
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KLV_MINGW_TRIPLET}-objdump
                     -DFILE=$<TARGET_FILE:${target}> -DWINDOWS=${I_WINDOWS}
                     -DLISTS=${PROJECT_SOURCE_DIR}/cmake/imports -DBUNDLED=${bundled}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckImports.cmake)
    set_tests_properties(${I_NAME} PROPERTIES LABELS "imports")
endfunction()

# klv_check_exports(<target> <exact export names...>)
#
# Checks on the host, without running the DLL, that its export table holds
# exactly these names.
function(klv_check_exports target)
    set(expected "${ARGN}")
    string(REPLACE ";" "," expected "${expected}")
    add_test(NAME ${target}_exports
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KLV_MINGW_TRIPLET}-objdump
                     -DFILE=$<TARGET_FILE:${target}> -DEXPECTED=${expected}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
    set_tests_properties(${target}_exports PROPERTIES LABELS "exports")
endfunction()

# klv_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
#
# A speed measurement with Google Benchmark, not a test: built where the
# library is installed, timed from the bench preset's optimised tree.
function(klv_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(WIN32 OR KLV_FUZZ OR KLV_NATIVE32)
        return()
    endif()
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        return()
    endif()
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
