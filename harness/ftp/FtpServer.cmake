# Tests that talk to an engraver's FTP server run under this command:
#   klv_add_test(<name> ... RUN_UNDER ${KLV_WITH_FTP_SERVER} <folder>)
# It starts harness/ftp/ftp_server.py for the length of the test, serving
# <folder>/root in the test's working folder (see with-ftp-server).
set(KLV_WITH_FTP_SERVER bash ${PROJECT_SOURCE_DIR}/harness/ftp/with-ftp-server)
