#pragma once
// Security for the named events: only the user that runs the control panel
// and the system may open them, so no other process of the desktop can
// signal a command.
#include <windows.h>

namespace klv {

class EventSecurity {
public:
    EventSecurity();
    ~EventSecurity();
    EventSecurity(const EventSecurity&) = delete;
    EventSecurity& operator=(const EventSecurity&) = delete;

    // Null when the descriptor could not be built; creating with it then fails
    // rather than falling back to the default, open one.
    SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {};
};

}  // namespace klv
