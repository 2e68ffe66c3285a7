/*
 * Fills one table with the addresses of the linked Firebird client functions and hands out that
 * same table on each call; the entries must follow the member order of FirebirdClient.
 */
#include "common/materials/FirebirdClient.h"

namespace klv {

const FirebirdClient& LinkedFirebirdClient() {
    static const FirebirdClient client = {
        ::isc_attach_database,
        ::isc_detach_database,
        ::isc_start_transaction,
        ::isc_commit_transaction,
        ::isc_rollback_transaction,
        ::isc_dsql_allocate_statement,
        ::isc_dsql_prepare,
        ::isc_dsql_describe_bind,
        ::isc_dsql_execute,
        ::isc_dsql_execute_immediate,
        ::isc_dsql_fetch,
        ::isc_dsql_free_statement,
        ::fb_interpret,
    };
    return client;
}

}  // namespace klv
