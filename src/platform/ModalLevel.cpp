#include "platform/ModalLevel.h"

#include "platform/Window.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace mosaro::ModalLevel {

namespace {

void apply(QWidget* window, bool above)
{
    if (QWindow* handle = window->windowHandle()) {
        // A shown window takes the flag live on its native window; changing the widget's flags
        // would hide it.
        if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != above)
            handle->setFlag(Qt::WindowStaysOnTopHint, above);
    } else if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != above) {
        // A widget flag, set before the window has a native one: making that early would make
        // native windows of its siblings, the views of its board window.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, above);
    }
}

// The windows kept above, watched for their showing: the flag goes onto the native window each
// time one is shown, since the widget's own flags are not kept in step with it while shown, and a
// new native window starts from those.
class Keeper : public QObject
{
public:
    explicit Keeper(QObject* parent)
        : QObject(parent)
    {
    }

    void add(QWidget* window)
    {
        m_kept.removeIf([](const QPointer<QWidget>& gone) { return gone.isNull(); });
        if (!m_kept.contains(window)) {
            m_kept.append(window);
            window->installEventFilter(this);
        }
    }

    void applyToShown() const
    {
        const bool above = anyWindowKeptOnTop();
        for (const QPointer<QWidget>& window : m_kept)
            if (window && window->isVisible())
                apply(window, above);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            apply(static_cast<QWidget*>(watched), anyWindowKeptOnTop());
        return false;
    }

private:
    QList<QPointer<QWidget>> m_kept;
};

Keeper* keeper()
{
    static QPointer<Keeper> shared;
    if (!shared && qApp)
        shared = new Keeper(qApp);
    return shared;
}

} // namespace

bool anyWindowKeptOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* widget) {
        const auto* window = qobject_cast<const Window*>(widget);
        return window && window->isVisible() && window->level() == Window::Level::floating;
    });
}

void keepAboveWindowsOnTop(QWidget* window)
{
    if (!window)
        return;
    if (Keeper* watching = keeper())
        watching->add(window);
    apply(window, anyWindowKeptOnTop());
}

void windowsKeptOnTopChanged()
{
    if (Keeper* watching = keeper())
        watching->applyToShown();
}

} // namespace mosaro::ModalLevel
