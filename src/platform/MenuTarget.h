#pragma once

namespace mosaro {

class MenuItem;

// An object menu items can target; it decides whether each item is available right now and may
// set the item's check mark while doing so.
class MenuTarget
{
public:
    virtual ~MenuTarget() = default;
    virtual bool validateMenuItem(MenuItem& item) = 0;
    // Bracket one validation pass over a whole menu, so a target can gather what its answers
    // depend on once for the pass instead of once per item.
    virtual void menuValidationWillBegin() { }
    virtual void menuValidationDidEnd() { }
};

} // namespace mosaro
