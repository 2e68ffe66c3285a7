#pragma once
// The TBR family's system page: the base page on its own template (its lens
// radios, "Auto Z" and "Home XY Before Engraving").
#include "Control/panel/system/win/SystemPage.h"

namespace klv {

class TbrSystemPage : public SystemPage {
public:
    using SystemPage::SystemPage;
};

}  // namespace klv
