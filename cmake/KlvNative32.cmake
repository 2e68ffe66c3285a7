# The native32 build (cmake/toolchains/linux-i686.cmake): how its test
# programs start. A host that runs 32-bit x86 programs runs them directly;
# many cannot (their kernel has no 32-bit support), and there ctest starts each
# one under the distribution's user-mode emulator, qemu-i386 (package
# qemu-user): no binfmt or other system set-up.
set(klv_probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/klv-native32-probe)
file(WRITE ${klv_probe_dir}/probe.c "int main(void) { return 0; }\n")
separate_arguments(klv_probe_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
execute_process(COMMAND ${CMAKE_C_COMPILER} ${klv_probe_flags} probe.c -o probe
                WORKING_DIRECTORY ${klv_probe_dir} RESULT_VARIABLE klv_probe_built OUTPUT_QUIET ERROR_QUIET)
if(NOT klv_probe_built EQUAL 0)
    message(FATAL_ERROR "the compiler cannot build 32-bit programs: install gcc-multilib and g++-multilib")
endif()
execute_process(COMMAND ${klv_probe_dir}/probe RESULT_VARIABLE klv_probe_ran OUTPUT_QUIET ERROR_QUIET)
if(klv_probe_ran EQUAL 0)
    message(STATUS "native32: this host runs 32-bit programs; the tests run directly")
else()
    find_program(KLV_QEMU_I386 qemu-i386 REQUIRED)
    message(STATUS "native32: this host cannot run 32-bit programs; the tests run under ${KLV_QEMU_I386}")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KLV_QEMU_I386})
    # For the few tests that meet the emulator's own limits (they say which).
    add_compile_definitions(KLV_UNDER_QEMU_USER)
    # A program under the emulator takes two to five times its native time.
    set(KLV_TEST_TIME_FACTOR 4)
endif()
