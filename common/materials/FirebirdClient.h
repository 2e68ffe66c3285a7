#pragma once
// The calls of the Firebird client library's classic C interface that the
// materials layer makes, gathered in one table. The native build fills it
// from the linked client library; the Windows build fills it at run time from
// fbclient.dll, so that a machine without the client still runs the program
// and the layer reports the databases as unreachable.
#include <ibase.h>

namespace klv {

struct FirebirdClient {
    decltype(&::isc_attach_database) isc_attach_database;
    decltype(&::isc_detach_database) isc_detach_database;
    decltype(&::isc_start_transaction) isc_start_transaction;
    decltype(&::isc_commit_transaction) isc_commit_transaction;
    decltype(&::isc_rollback_transaction) isc_rollback_transaction;
    decltype(&::isc_dsql_allocate_statement) isc_dsql_allocate_statement;
    decltype(&::isc_dsql_prepare) isc_dsql_prepare;
    decltype(&::isc_dsql_describe_bind) isc_dsql_describe_bind;
    decltype(&::isc_dsql_execute) isc_dsql_execute;
    decltype(&::isc_dsql_execute_immediate) isc_dsql_execute_immediate;
    decltype(&::isc_dsql_fetch) isc_dsql_fetch;
    decltype(&::isc_dsql_free_statement) isc_dsql_free_statement;
    // Bounded interpreter of a status vector (the unbounded isc_interprete is
    // never used).
    decltype(&::fb_interpret) fb_interpret;
};

#ifndef _WIN32
// The table of the client library this program is linked with.
const FirebirdClient& LinkedFirebirdClient();
#endif

}  // namespace klv
