/*
 * Loads the client library named by the caller and looks up each entry of the call table by its
 * export name. The work goes into local objects first, and the caller's table and module are
 * filled only once every lookup has succeeded, so a partly filled table is never handed out.
 */
#include "common/materials/win/FirebirdClientLoader.h"

namespace klv {
namespace {

// Function is deduced from the table field passed in, so the address takes that field's exact
// pointer type.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return function != nullptr;
}

}  // namespace

bool LoadFirebirdClient(const wchar_t* library, FirebirdClient& table, UniqueModule& module) {
    // Cleared before anything can fail, so a false result leaves no calls from an earlier load.
    table = FirebirdClient{};
    UniqueModule loaded(LoadLibraryW(library));
    if (!loaded) return false;
    const HMODULE m = loaded.Get();
    FirebirdClient calls = {};
    const bool complete = Resolve(m, "isc_attach_database", calls.isc_attach_database) &&
                          Resolve(m, "isc_detach_database", calls.isc_detach_database) &&
                          Resolve(m, "isc_start_transaction", calls.isc_start_transaction) &&
                          Resolve(m, "isc_commit_transaction", calls.isc_commit_transaction) &&
                          Resolve(m, "isc_rollback_transaction", calls.isc_rollback_transaction) &&
                          Resolve(m, "isc_dsql_allocate_statement", calls.isc_dsql_allocate_statement) &&
                          Resolve(m, "isc_dsql_prepare", calls.isc_dsql_prepare) &&
                          Resolve(m, "isc_dsql_describe_bind", calls.isc_dsql_describe_bind) &&
                          Resolve(m, "isc_dsql_execute", calls.isc_dsql_execute) &&
                          Resolve(m, "isc_dsql_execute_immediate", calls.isc_dsql_execute_immediate) &&
                          Resolve(m, "isc_dsql_fetch", calls.isc_dsql_fetch) &&
                          Resolve(m, "isc_dsql_free_statement", calls.isc_dsql_free_statement) &&
                          Resolve(m, "fb_interpret", calls.fb_interpret);
    if (!complete) return false;
    table = calls;
    // Ownership moves to the caller, because the addresses in table are valid only while the
    // library stays loaded.
    module = std::move(loaded);
    return true;
}

}  // namespace klv
