#pragma once

#include <QString>

namespace mosaro {

// What a toolbar or bar button needs to run a command by its id without knowing who carries it
// out: the window's controller implements it, and the views that hold one never see the
// controller itself.
class CommandSink
{
public:
    virtual ~CommandSink() = default;

    virtual void execute(const QString& id) = 0;
    virtual bool isEnabled(const QString& id) const = 0;
    // Whether a toggle command is on (a checked menu item, a pressed toolbar button).
    virtual bool state(const QString& id) const = 0;
};

} // namespace mosaro
