#pragma once
// What the materials layer needs of the program and the system it runs in:
// the client library, the program files folder, the database login of the
// installation, a pause between attach attempts, and the "FireBird Error" box.
// SystemDatabaseHost is the real one; tests derive from it to choose the
// folder or to record the error boxes instead of showing them.
#include <memory>
#include <string>
#include <vector>

#include "common/materials/FirebirdClient.h"

namespace klv {

// A window handle (HWND) of the program that hosts the layer; portable code
// only passes it on.
using OwnerWindow = void*;

// The database user the layer logs in as. Both values are settings of the
// installation; the password is wiped from memory when the login goes.
struct DatabaseLogin {
    std::string user;
    std::string password;

    DatabaseLogin();
    ~DatabaseLogin();
    DatabaseLogin(const DatabaseLogin&) = delete;
    DatabaseLogin& operator=(const DatabaseLogin&) = delete;
};

// Overwrites the text's bytes in a way the compiler keeps, then empties it.
void WipeText(std::string& text);

// User name the layer logs in with when the installation names none.
inline constexpr char kDefaultDatabaseUser[] = "SYSDBA";
// Caption of every database error box.
inline constexpr char16_t kDatabaseErrorCaption[] = u"FireBird Error";

class MaterialDatabaseHost {
public:
    virtual ~MaterialDatabaseHost() = default;

    // The client library's calls; null when the library cannot be had.
    virtual const FirebirdClient* client() = 0;
    // Narrow text in the process code page: the folder that holds "KLVDB".
    virtual std::string programFilesFolder() = 0;
    // File name of the standard database, which the hosting program chooses.
    virtual std::string standardFileName() = 0;
    // Fills the login from the installation's settings (defaults where none
    // are set); false when a setting exists but cannot be read.
    virtual bool readLogin(DatabaseLogin& login) = 0;
    virtual void pause(unsigned milliseconds) = 0;
    // The owner of error boxes until the program names another window.
    virtual OwnerWindow desktopWindow() = 0;
    // Shows the database error box (caption kDatabaseErrorCaption, error icon).
    virtual void showErrorBox(OwnerWindow owner, const std::u16string& text) = 0;
};

// The standard database file of each program that builds the layer in.
inline constexpr char kControlPanelStandardFile[] = "klv_std.fdb";
inline constexpr char kSettingsLibraryStandardFile[] = "zrv_std.fdb";

// The host of a real program. On Windows: fbclient.dll loaded at run time,
// the "ProgramFiles" environment value, the login from HKLM
// "Software\KLV\NRQ" ("DatabaseUser", and "DatabasePassword" protected for
// the machine with the system's data protection), Sleep, and the framework's
// message box (ShowMessageBox).
// Elsewhere: the linked client library, "ProgramFiles" from the environment,
// the default login, and error boxes only recorded (there is no desktop to
// show them on).
class SystemDatabaseHost : public MaterialDatabaseHost {
public:
    explicit SystemDatabaseHost(std::string standardFile = kControlPanelStandardFile);
    ~SystemDatabaseHost() override;
    SystemDatabaseHost(const SystemDatabaseHost&) = delete;
    SystemDatabaseHost& operator=(const SystemDatabaseHost&) = delete;

    const FirebirdClient* client() override;
    std::string programFilesFolder() override;
    std::string standardFileName() override { return standardFile_; }
    bool readLogin(DatabaseLogin& login) override;
    void pause(unsigned milliseconds) override;
    OwnerWindow desktopWindow() override;
    void showErrorBox(OwnerWindow owner, const std::u16string& text) override;

    // Texts of the error boxes this host was asked to show, where it shows
    // none itself (outside Windows).
    const std::vector<std::u16string>& recordedErrors() const { return recordedErrors_; }

private:
    // The client library as this platform reaches it (on Windows the loaded
    // fbclient.dll, owned; elsewhere nothing to hold).
    struct ClientLibrary;
    struct ClientLibraryFree {
        void operator()(ClientLibrary* library) const;
    };

    std::string standardFile_;
    std::vector<std::u16string> recordedErrors_;
    std::unique_ptr<ClientLibrary, ClientLibraryFree> clientLibrary_;
};

}  // namespace klv
