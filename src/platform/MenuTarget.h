#pragma once

namespace mosaro {

class MenuItem;

// An object menu items can target; it decides whether each item is available right now and may
// set the item's check mark while doing so.
class MenuTarget {
public:
    virtual ~MenuTarget() = default;
    virtual bool validateMenuItem(MenuItem& item) = 0;
};

} // namespace mosaro
