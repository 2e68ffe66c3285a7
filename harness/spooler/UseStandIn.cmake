# klv_use_spooler_standin(<test target> [PROGRAMS <targets...>])
#
# Places the spooler stand-in (and any helper programs) beside the test
# program and makes Wine load it instead of its own spooler client. Usable
# from folders configured before this one: targets are named, not read.
function(klv_use_spooler_standin test)
    cmake_parse_arguments(S "" "" "PROGRAMS" ${ARGN})
    if(NOT WIN32)
        return()
    endif()
    target_link_libraries(${test} PRIVATE klv_spooler_standin)
    # Copied at every build, not only when the test program relinks: a
    # program rebuilt on its own must not be left stale beside the test.
    set(copies)
    foreach(dep IN ITEMS klv_spooler_standin ${S_PROGRAMS})
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dep}>
             $<TARGET_FILE_DIR:${test}>)
    endforeach()
    add_custom_target(${test}_programs ALL ${copies} VERBATIM)
    add_dependencies(${test}_programs klv_spooler_standin ${S_PROGRAMS})
    add_dependencies(${test} ${test}_programs)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "WINEDLLOVERRIDES=winspool.drv=n\;mscoree,mshtml=")
endfunction()
