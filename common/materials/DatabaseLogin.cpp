/*
 * Starts a login with the default user name and overwrites both of its strings with zeros when it
 * is destroyed.
 */
#include "common/materials/MaterialDatabaseHost.h"

namespace klv {

void WipeText(std::string& text) {
    // Without volatile the compiler could drop the zeros as unused.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}

DatabaseLogin::DatabaseLogin() : user(kDefaultDatabaseUser) {}

DatabaseLogin::~DatabaseLogin() {
    WipeText(password);
    WipeText(user);
}

}  // namespace klv
