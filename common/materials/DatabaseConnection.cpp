// Opening and closing the materials databases.
#include <cstdlib>
#include <cstring>

#include "common/materials/MaterialDatabase.h"

namespace klv {
namespace {

constexpr int kAttachAttempts = 10;
constexpr unsigned kAttachRetryMs = 100;  // a database in use by another program may be free a moment later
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

void MaterialDatabase::DescriptorFree::operator()(XSQLDA* descriptor) const { std::free(descriptor); }

// Builds the connection parameter block for the attachments made while it
// lives, and wipes it (and with it the password) when it goes.
class MaterialDatabase::ConnectionBlockScope {
public:
    explicit ConnectionBlockScope(MaterialDatabase& db)
        : db_(db)
        , built_(db.dpbLength_ == 0 && db.buildDpb()) {}
    ~ConnectionBlockScope() {
        if (built_) db_.wipeDpb();
    }
    bool ready() const { return db_.dpbLength_ != 0; }

private:
    MaterialDatabase& db_;
    bool built_;
};

MaterialDatabase::MaterialDatabase(MaterialDatabaseHost& host) : owner_(host.desktopWindow()), host_(host) {
    std::memset(dpb_, 0, sizeof dpb_);
    statementText_[0] = '\0';
}

MaterialDatabase::~MaterialDatabase() { wipeDpb(); }

bool MaterialDatabase::isAttached(int index) const {
    return index >= 0 && index < kDatabaseCount && handles_[index] != 0;
}

const std::string& MaterialDatabase::databaseFolder() {
    if (!folderBuilt_) {
        folder_ = host_.programFilesFolder();
        folder_ += kPathSeparator;
        folder_ += kDatabaseFolderName;
        folder_ += kPathSeparator;
        folderBuilt_ = true;
    }
    return folder_;
}

bool MaterialDatabase::buildDpb() {
    wipeDpb();
    DatabaseLogin login;
    if (!host_.readLogin(login)) {
        reportText(kFailedLoginText, "openDatabases");
        return false;
    }
    if (login.user.empty() || login.user.size() > kDpbItemLimit || login.password.size() > kDpbItemLimit) {
        reportText(kFailedLoginText, "openDatabases");
        return false;
    }
    size_t at = 0;
    dpb_[at++] = isc_dpb_version1;
    dpb_[at++] = isc_dpb_user_name;
    dpb_[at++] = char(login.user.size());
    std::memcpy(dpb_ + at, login.user.data(), login.user.size());
    at += login.user.size();
    // No password item at all when the installation sets none, so that the
    // server may apply its own (trusted) authentication.
    if (!login.password.empty()) {
        dpb_[at++] = isc_dpb_password;
        dpb_[at++] = char(login.password.size());
        std::memcpy(dpb_ + at, login.password.data(), login.password.size());
        at += login.password.size();
    }
    dpbLength_ = uint16_t(at);
    return true;
}

void MaterialDatabase::wipeDpb() {
    volatile char* bytes = dpb_;
    for (size_t i = 0; i < sizeof dpb_; ++i) bytes[i] = 0;
    dpbLength_ = 0;
}

bool MaterialDatabase::allocateDescriptor(int columns) {
    descriptor_.reset(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns))));
    nullFlags_.reset(new (std::nothrow) short[size_t(columns)]());
    if (!descriptor_ || !nullFlags_) {
        descriptor_.reset();
        nullFlags_.reset();
        return false;
    }
    descriptor_->version = SQLDA_VERSION1;
    descriptor_->sqln = short(columns);
    return true;
}

bool MaterialDatabase::openDatabases(unsigned mask) {
    client_ = host_.client();
    if (client_ == nullptr) {
        reportText(kFailedClientText, "openDatabases");
        return false;
    }
    mask &= kMaskBits;
    if (mask == kAllDatabases) mask = kMaskBits;

    ConnectionBlockScope block(*this);
    if (!block.ready()) return false;

    int first = -1;
    bool result = true;
    for (int index = 0; index < kDatabaseCount; ++index) {
        if ((mask & (1u << index)) == 0) continue;
        if (first < 0) first = index;
        if (!attachDatabase(index)) {
            result = index == kTextDatabase;
            break;
        }
    }
    if (first >= 0 && handles_[first] != 0) {
        if (!descriptor_) allocateDescriptor(maxOutputColumns_);
        if (descriptor_) open_ = 1;
    }
    return result;
}

bool MaterialDatabase::attachDatabase(int index) {
    if (index < 0 || index >= kDatabaseCount) return false;
    if (handles_[index] != 0) return true;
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
        if (client_->isc_attach_database(status_, 0, path.c_str(), &handles_[index], short(dpbLength_),
                                         dpb_) == 0)
            return true;
        handles_[index] = 0;
        host_.pause(kAttachRetryMs);
    }
    return false;
}

int MaterialDatabase::Close() {
    if (!open_) return 0;
    int failures = 0;
    abandonQuery();
    descriptor_.reset();
    nullFlags_.reset();
    for (isc_db_handle& handle : handles_) {
        if (handle == 0) continue;
        if (client_->isc_detach_database(status_, &handle) != 0) {
            reportError("Close");
            ++failures;
        }
        handle = 0;
    }
    open_ = 0;
    return failures;
}

bool MaterialDatabase::ensureOutputCapacity(int columns) {
    if (!open_) return false;
    if (maxOutputColumns_ >= columns) return true;
    maxOutputColumns_ = columns;
    return allocateDescriptor(columns);
}

}  // namespace klv
