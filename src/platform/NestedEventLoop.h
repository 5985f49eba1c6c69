#pragma once

#include <functional>

class QObject;

namespace mosaro {

// Keeps track of the event loops the program runs inside another one: alerts, panels and the
// waits for work on other threads. Whatever called such a loop stays on the stack while it
// runs: the menu whose item opened an alert, Qt's handling of that menu, the controller that
// waits for its save. An object that may be part of that is released through whenNoneRuns, so
// that no event handled inside the nested loop frees it under its caller.
namespace NestedEventLoop {

// Marks one nested loop for as long as it lives; made around every exec() below the main loop.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// How many nested loops run now.
int depth();

// Runs `release` later from the event loop, at a moment when no nested loop runs: after the
// event being handled now, or once the outermost nested loop has returned and everything that
// called it has unwound.
void whenNoneRuns(std::function<void()> release);
// Deletes the object with the same rule, unless it is gone by then.
void deleteWhenNoneRuns(QObject* object);

} // namespace NestedEventLoop

} // namespace mosaro
