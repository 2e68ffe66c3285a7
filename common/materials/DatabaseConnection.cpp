// Opening and closing the materials databases.
#include <cstdlib>
#include <cstring>

#include "common/materials/MaterialDatabase.h"

namespace klv {
namespace {

// Each failed attempt is followed by a pause, so a database that stays out of reach costs ten
// pauses of 100 ms, about a second.
constexpr int kAttachAttempts = 10;
constexpr unsigned kAttachRetryMs = 100;  // a database in use by another program may be free a moment later
// One bit per database, with bit n standing for index n; a count of 3 would give binary 111.
constexpr unsigned kMaskBits = (1u << kDatabaseCount) - 1;
constexpr size_t kDpbItemLimit = 255;  // a parameter block item's length is one byte

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

const char* const kFailedClientText = "The Firebird client library (fbclient) could not be loaded";
const char* const kFailedLoginText = "The materials database login of this installation could not be read";

}  // namespace

// The descriptor comes from calloc, so it has to go back through free and not delete.
void MaterialDatabase::DescriptorFree::operator()(XSQLDA* descriptor) const { std::free(descriptor); }

// Builds the connection parameter block for the attachments made while it
// lives, and wipes it (and with it the password) when it goes.
class MaterialDatabase::ConnectionBlockScope {
public:
    // Builds the block only if none exists. In openDatabases the outer scope builds it, and the
    // scopes inside attachDatabase find it ready and leave the wiping to the outer one. When
    // attachDatabase is called alone, its own scope builds and wipes.
    explicit ConnectionBlockScope(MaterialDatabase& db)
        : db_(db)
        , built_(db.connection_.dpbLength == 0 && db.buildDpb()) {}
    ~ConnectionBlockScope() {
        if (built_) db_.wipeDpb();
    }
    // Asks for the length rather than built_, so that an inner scope using the outer block is
    // ready too.
    bool ready() const { return db_.connection_.dpbLength != 0; }

private:
    MaterialDatabase& db_;
    bool built_;
};

MaterialDatabase::MaterialDatabase(MaterialDatabaseHost& host) : owner_(host.desktopWindow()), host_(host) {
    std::memset(connection_.dpb, 0, sizeof connection_.dpb);
    query_.text[0] = '\0';
}

MaterialDatabase::~MaterialDatabase() { wipeDpb(); }

bool MaterialDatabase::isAttached(int index) const {
    return index >= 0 && index < kDatabaseCount && connection_.handles[index] != 0;
}

// Asks the host once and keeps the result. The path ends with a separator, so a file name can be
// appended directly.
const std::string& MaterialDatabase::databaseFolder() {
    if (!connection_.folderBuilt) {
        connection_.folder = host_.programFilesFolder();
        connection_.folder += kPathSeparator;
        connection_.folder += kDatabaseFolderName;
        connection_.folder += kPathSeparator;
        connection_.folderBuilt = true;
    }
    return connection_.folder;
}

// Lays out a version byte, then items made of a type byte, a length byte and the text. A user of 6
// and a password of 9 characters give 1 + 8 + 11 = 20 bytes. With two items of 255 characters it
// is 515, which connection_.dpb has to hold.
bool MaterialDatabase::buildDpb() {
    // Also sets the length to 0, which is how a failure further down reaches ready().
    wipeDpb();
    DatabaseLogin login;
    if (!host_.readLogin(login)) {
        reportText(kFailedLoginText, "openDatabases");
        return false;
    }
    // An empty user name is refused, while an empty password is allowed. Longer texts would not
    // fit the one-byte length.
    if (login.user.empty() || login.user.size() > kDpbItemLimit || login.password.size() > kDpbItemLimit) {
        reportText(kFailedLoginText, "openDatabases");
        return false;
    }
    size_t at = 0;
    connection_.dpb[at++] = isc_dpb_version1;
    connection_.dpb[at++] = isc_dpb_user_name;
    connection_.dpb[at++] = char(login.user.size());
    std::memcpy(connection_.dpb + at, login.user.data(), login.user.size());
    at += login.user.size();
    // No password item at all when the installation sets none, so that the
    // server may apply its own (trusted) authentication.
    if (!login.password.empty()) {
        connection_.dpb[at++] = isc_dpb_password;
        connection_.dpb[at++] = char(login.password.size());
        std::memcpy(connection_.dpb + at, login.password.data(), login.password.size());
        at += login.password.size();
    }
    connection_.dpbLength = uint16_t(at);
    return true;
}

void MaterialDatabase::wipeDpb() {
    // Writing through volatile keeps the compiler from dropping stores that nothing reads
    // afterwards.
    volatile char* bytes = connection_.dpb;
    for (size_t i = 0; i < sizeof connection_.dpb; ++i) bytes[i] = 0;
    connection_.dpbLength = 0;
}

// Gives the query a zeroed descriptor and null flags for the given number of columns, or neither
// of them, so that a test of the descriptor alone tells whether both are there.
bool MaterialDatabase::allocateDescriptor(int columns) {
    query_.descriptor.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns))));
    query_.nullFlags.reset(new (std::nothrow) short[size_t(columns)]());
    if (!query_.descriptor || !query_.nullFlags) {
        query_.descriptor.reset();
        query_.nullFlags.reset();
        return false;
    }
    query_.descriptor->version = SQLDA_VERSION1;
    // Tells the client library how many column entries the descriptor has room for.
    query_.descriptor->sqln = short(columns);
    return true;
}

bool MaterialDatabase::clientAvailable() { return host_.client() != nullptr; }

// Attaches the databases chosen by the mask in index order and stops at the first that fails. The
// return value is for the whole request, whereas connection_.open depends on the first chosen
// database alone.
bool MaterialDatabase::openDatabases(unsigned mask) {
    client_ = host_.client();
    if (client_ == nullptr) {
        reportText(kFailedClientText, "openDatabases");
        return false;
    }
    mask &= kMaskBits;
    if (mask == kAllDatabases) mask = kMaskBits;

    // This scope spans the whole loop, so the login is read once for all attachments.
    ConnectionBlockScope block(*this);
    if (!block.ready()) return false;

    int first = -1;
    bool result = true;
    for (int index = 0; index < kDatabaseCount; ++index) {
        if ((mask & (1u << index)) == 0) continue;
        if (first < 0) first = index;
        if (!attachDatabase(index)) {
            // A text database that cannot be attached does not count as a failure; either of the
            // others does.
            result = index == kTextDatabase;
            break;
        }
    }
    // If the standard database attaches and the customer database then fails, the result is false
    // but open is still set, and Close can detach the first one.
    if (first >= 0 && connection_.handles[first] != 0) {
        if (!query_.descriptor) allocateDescriptor(query_.maxOutputColumns);
        if (query_.descriptor) connection_.open = 1;
    }
    return result;
}

// A database already attached gives true at once, so openDatabases may be called again with
// databases that are partly open.
bool MaterialDatabase::attachDatabase(int index) {
    if (index < 0 || index >= kDatabaseCount) return false;
    if (connection_.handles[index] != 0) return true;
    if (client_ == nullptr) client_ = host_.client();
    if (client_ == nullptr) return false;
    ConnectionBlockScope block(*this);
    if (!block.ready()) return false;

    std::string path = databaseFolder();
    switch (index) {
    case kStandardDatabase: path += host_.standardFileName(); break;
    case kCustomerDatabase: path += kCustomerFile; break;
    default: path += kTextFile; break;
    }
    for (int attempt = 0; attempt < kAttachAttempts; ++attempt) {
        // The length 0 makes the client take the path up to its NUL.
        if (client_->isc_attach_database(query_.status, 0, path.c_str(), &connection_.handles[index],
                                         short(connection_.dpbLength), connection_.dpb) == 0)
            return true;
        // The client accepts only a zero handle for a new attachment, so it is cleared before the
        // next attempt.
        connection_.handles[index] = 0;
        host_.pause(kAttachRetryMs);
    }
    return false;
}

// Returns the number of databases that could not be detached, and 0 when nothing was open.
int MaterialDatabase::Close() {
    if (!connection_.open) return 0;
    int failures = 0;
    // The running query is given up before the detach, because a database with an open transaction
    // cannot be detached.
    abandonQuery();
    query_.descriptor.reset();
    query_.nullFlags.reset();
    for (isc_db_handle& handle : connection_.handles) {
        if (handle == 0) continue;
        if (client_->isc_detach_database(query_.status, &handle) != 0) {
            reportError("Close");
            ++failures;
        }
        // Cleared after a failed detach as well, so isAttached no longer reports this database.
        handle = 0;
    }
    connection_.open = 0;
    return failures;
}

// Grows the descriptor and never shrinks it. A larger one replaces the old together with whatever
// was set up in it, so the call belongs before columns are bound.
bool MaterialDatabase::ensureOutputCapacity(int columns) {
    if (!connection_.open) return false;
    if (query_.maxOutputColumns >= columns) return true;
    query_.maxOutputColumns = columns;
    return allocateDescriptor(columns);
}

}  // namespace klv
