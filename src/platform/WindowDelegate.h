#pragma once

namespace mosaro {

// What a Window tells the object that manages it. Full-screen changes come as a will/did pair:
// the will arrives before the window changes state, the did after it has.
class WindowDelegate
{
public:
    virtual ~WindowDelegate() = default;

    virtual void windowDidResize() { }
    virtual void windowWillEnterFullScreen() { }
    virtual void windowDidEnterFullScreen() { }
    virtual void windowWillExitFullScreen() { }
    virtual void windowDidExitFullScreen() { }
    virtual void windowDidBecomeKey() { }
    virtual void windowDidResignKey() { }
    // Asked before a close the user or the program requested; false keeps the window open.
    virtual bool windowShouldClose() { return true; }
    virtual void windowWillClose() { }
};

} // namespace mosaro
