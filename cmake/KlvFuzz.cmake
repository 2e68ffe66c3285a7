# Fuzz targets: one per reader of outside input (job files, settings files,
# info files, engraver reports, port commands).
#
# klv_add_fuzz_target(<name> SOURCES <files...> [LIBS <targets...>] [SEEDS <folders...>])
#
# SOURCES define LLVMFuzzerTestOneInput. The target's cases live beside it in
# fuzz/<name>/: seeds/ (inputs written by hand or by the codec) and found/
# (every input a fuzzer ever found to crash, hang or misbehave, kept for good
# once its fault is mended). SEEDS names further folders of inputs the
# product itself ships (bitmaps of the skin, say). Then:
#
#   fuzz preset (KLV_FUZZ)  <name>_fuzz, a libFuzzer program over libraries
#                           built with coverage (cmake/KlvBuild.cmake) and the
#                           address checker's settings for fuzzing
#                           (common/fuzz/FuzzSanitizerOptions.cpp), part of
#                           klv_fuzz_targets; the test <name>_fuzz_cases replays
#                           the cases, and scripts/fuzz fuzzes it.
#   native build            <name>_cases, the same target run once over every
#                           case by a plain main (common/fuzz/RunFuzzCases.cpp),
#                           a test of the native suite under ASan and UBSan.
#   Windows builds          nothing: the readers are portable.

if(KLV_FUZZ)
    add_custom_target(klv_fuzz_targets)
    # scripts/fuzz reads the targets from here: name, program, case folder.
    set(KLV_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
    file(WRITE ${KLV_FUZZ_LIST} "")
endif()

function(klv_add_fuzz_target name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
    if(WIN32)
        return()
    endif()
    # Both replays read their folders recursively: fuzz/<name> holds seeds/
    # and, once a fuzzer found something, found/.
    set(cases ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name})
    set(folders ${cases} ${F_SEEDS})
    if(KLV_FUZZ)
        add_executable(${name}_fuzz ${F_SOURCES} ${PROJECT_SOURCE_DIR}/common/fuzz/FuzzSanitizerOptions.cpp)
        target_link_libraries(${name}_fuzz PRIVATE ${F_LIBS})
        target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
        add_dependencies(klv_fuzz_targets ${name}_fuzz)
        # libFuzzer reads case folders recursively; -runs=0 replays them only.
        add_test(NAME ${name}_fuzz_cases COMMAND ${name}_fuzz -runs=0 -close_fd_mask=1 ${folders})
        set_tests_properties(${name}_fuzz_cases PROPERTIES LABELS fuzz)
        klv_test_time(${name}_fuzz_cases)
        list(JOIN F_SEEDS " " seeds)
        file(APPEND ${KLV_FUZZ_LIST} "${name} ${CMAKE_CURRENT_BINARY_DIR}/${name}_fuzz ${cases} ${seeds}\n")
    else()
        add_executable(${name}_cases ${F_SOURCES} ${PROJECT_SOURCE_DIR}/common/fuzz/RunFuzzCases.cpp)
        target_link_libraries(${name}_cases PRIVATE ${F_LIBS})
        add_test(NAME ${name}_cases COMMAND ${name}_cases ${folders})
        set_tests_properties(${name}_cases PROPERTIES LABELS "portable;fuzz"
                             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        klv_test_time(${name}_cases)
    endif()
endfunction()
