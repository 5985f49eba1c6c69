#pragma once

#include "platform/X11HotKey.h"

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>

namespace mosaro {

// One system-wide hot key, grabbed on the X11 root window for as long as the object lives; its
// presses reach the handler through the application's native event filter. Elsewhere (another
// window system, the offscreen platform) a key cannot be registered.
class GlobalHotKey : public QAbstractNativeEventFilter
{
public:
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // The registered key, or none when the window system has no global keys or another client
    // holds the combination.
    static std::unique_ptr<GlobalHotKey> registerKey(const X11HotKey& key, std::function<void()> onPress);

    // Whether keys can be registered at all in this session.
    static bool isSupported();

    // Registers nothing and reports every registration as this answer, for tests; a null
    // function restores the real backend.
    static void setBackendForTesting(std::function<bool(const X11HotKey&)> accept);
    // Runs the handler as a press of the key would; the handler may delete this object.
    void pressForTesting()
    {
        const auto handler = m_onPress;
        handler();
    }
    X11HotKey key() const { return m_key; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    GlobalHotKey(const X11HotKey& key, std::function<void()> onPress);
    bool grab();
    void ungrab();

    X11HotKey m_key;
    std::function<void()> m_onPress;
    unsigned int m_keycode = 0;
    bool m_grabbed = false;
};

} // namespace mosaro
