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
    foreach(dep IN ITEMS klv_spooler_standin ${S_PROGRAMS})
        add_dependencies(${test} ${dep})
        add_custom_command(TARGET ${test} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dep}> $<TARGET_FILE_DIR:${test}>)
    endforeach()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "WINEDLLOVERRIDES=winspool.drv=n\;mscoree,mshtml=")
endfunction()
