// The process's one materials database object. The hosting program picks
// the standard database file by the library variant it links.
#include "common/materials/MaterialDatabase.h"

#ifndef KLV_STANDARD_DATABASE_FILE
#define KLV_STANDARD_DATABASE_FILE kControlPanelStandardFile
#endif

namespace klv {

MaterialDatabase& GetMaterialsDatabase() {
    static SystemDatabaseHost host(KLV_STANDARD_DATABASE_FILE);
    static MaterialDatabase database(host);
    return database;
}

}  // namespace klv
