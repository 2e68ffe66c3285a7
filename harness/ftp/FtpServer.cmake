# Tests that talk to an engraver's FTP server run under this command:
#   klv_add_test(<name> ... RUN_UNDER ${KLV_WITH_FTP_SERVER} <folder>)
# It starts harness/ftp/ftp_server.py for the length of the test, serving
# <folder>/root in the test's working folder (see with-ftp-server).
set(KLV_WITH_FTP_SERVER bash ${PROJECT_SOURCE_DIR}/harness/ftp/with-ftp-server)

# klv_add_test_against_vsftpd(<test> <folder>)
#
# Runs the program of the FTP test <test> once more, as the test
# <test>_vsftpd, beside the distribution's vsftpd instead of pyftpdlib's
# server, with the same properties (call it after those are set).
function(klv_add_test_against_vsftpd test folder)
    set(name ${test}_vsftpd)
    add_test(NAME ${name}
             COMMAND ${KLV_WITH_FTP_SERVER} --server=vsftpd ${folder}
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${test}> --gtest_brief=1)
    foreach(property IN ITEMS LABELS TIMEOUT WORKING_DIRECTORY ENVIRONMENT RESOURCE_LOCK SKIP_RETURN_CODE)
        get_test_property(${test} ${property} value)
        if(value)
            set_tests_properties(${name} PROPERTIES ${property} "${value}")
        endif()
    endforeach()
endfunction()
