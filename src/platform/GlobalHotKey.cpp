/*
 * Registers a key combination with the X server and turns its presses into calls of a handler.
 * registerKey builds the object, grabs the key and only then installs it as an event filter; the
 * filter compares key presses with the grabbed key and queues the handler. The destructor undoes
 * both steps. A backend set for tests replaces all of this, so such an object is neither grabbed
 * nor installed.
 */
#include "platform/GlobalHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace mosaro {

namespace {

std::function<bool(const X11HotKey&)>& testBackend()
{
    static std::function<bool(const X11HotKey&)> backend;
    return backend;
}

Display* x11Display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

// Caps Lock and Num Lock change the state of a key press; the grab has to cover each mix of them
// or the hot key would stop working whenever one is on.
constexpr unsigned int lockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Lock bits are left out when a press is compared, so Ctrl with Num Lock on still reads as plain
// Ctrl.
constexpr unsigned int relevantMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// Xlib passes error handlers no user data, so the result goes through a static. BadAccess is the
// answer for a combination another client holds.
bool s_grabFailed = false;
int recordGrabError(Display*, XErrorEvent* event)
{
    if (event->error_code == BadAccess)
        s_grabFailed = true;
    return 0;
}

} // namespace

GlobalHotKey::GlobalHotKey(const X11HotKey& key, std::function<void()> onPress)
    : m_key(key)
    , m_onPress(std::move(onPress))
{
}

GlobalHotKey::~GlobalHotKey()
{
    if (m_grabbed) {
        ungrab();
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool GlobalHotKey::isSupported()
{
    if (testBackend())
        return true;
    return QGuiApplication::platformName() == QLatin1String("xcb") && x11Display() != nullptr;
}

std::unique_ptr<GlobalHotKey> GlobalHotKey::registerKey(const X11HotKey& key, std::function<void()> onPress)
{
    std::unique_ptr<GlobalHotKey> hotKey(new GlobalHotKey(key, std::move(onPress)));
    if (testBackend())
        return testBackend()(key) ? std::move(hotKey) : nullptr;
    if (!isSupported() || !hotKey->grab())
        return nullptr;
    QCoreApplication::instance()->installNativeEventFilter(hotKey.get());
    return hotKey;
}

void GlobalHotKey::setBackendForTesting(std::function<bool(const X11HotKey&)> accept)
{
    testBackend() = std::move(accept);
}

bool GlobalHotKey::grab()
{
    Display* display = x11Display();
    if (!display)
        return false;
    m_keycode = XKeysymToKeycode(display, KeySym(m_key.keysym));
    // A keysym that no key of the current keyboard mapping produces has keycode 0.
    if (m_keycode == 0)
        return false;
    // A grab another client holds fails asynchronously; collect the error before deciding.
    XSync(display, False);
    s_grabFailed = false;
    // After the sync above, errors of earlier requests have already gone to the previous handler
    // and cannot be mistaken for a failed grab.
    auto previous = XSetErrorHandler(recordGrabError);
    const Window root = DefaultRootWindow(display);
    for (unsigned int locks : lockMasks)
        XGrabKey(
            display, int(m_keycode), m_key.modifierMask | locks, root, True, GrabModeAsync, GrabModeAsync);
    // Waits until the server has dealt with all four grabs while recordGrabError is still
    // installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    m_grabbed = true;
    if (s_grabFailed) {
        // Some of the four grabs may have succeeded, so all are released.
        ungrab();
        return false;
    }
    return true;
}

void GlobalHotKey::ungrab()
{
    if (Display* display = x11Display()) {
        const Window root = DefaultRootWindow(display);
        for (unsigned int locks : lockMasks)
            XUngrabKey(display, int(m_keycode), m_key.modifierMask | locks, root);
        XFlush(display);
    }
    m_grabbed = false;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !m_grabbed)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit only marks events sent with SendEvent.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* press = static_cast<xcb_key_press_event_t*>(message);
    if (press->detail != m_keycode || (press->state & relevantMask) != m_key.modifierMask)
        return false;
    // The handler may delete this object; it runs after the filter returned.
    QMetaObject::invokeMethod(QCoreApplication::instance(), m_onPress, Qt::QueuedConnection);
    // Claims the event so Qt does not also treat it as ordinary key input.
    return true;
}

} // namespace mosaro
