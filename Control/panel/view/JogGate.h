#pragma once
// What the control panel asks the main view page before it jogs for a key:
// whether the arrow keys may jog now (the view page is the sheet's current
// page and no text field, list or dialog of it has the keyboard) and whether
// the page's jog button of a direction is enabled. The sheet hands the view
// page to the control panel while it is open; without one the arrow keys do
// not jog and the front panel's keys are not held back.
#include "Control/panel/view/JogControl.h"

namespace klv {

class JogGate {
public:
    virtual bool ArrowKeysJog() const = 0;
    virtual bool JogButtonEnabled(JogAxis axis) const = 0;

protected:
    ~JogGate() = default;
};

}  // namespace klv
