#include "platform/Alert.h"

#include "platform/CheckMode.h"
#include "platform/ModalFocus.h"
#include "platform/ModalLevel.h"
#include "platform/NestedEventLoop.h"
#include "platform/Window.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <vector>

namespace mosaro {

namespace {
QString& lastMessage()
{
    static QString message;
    return message;
}

std::function<int(const Alert&)>& testAnswer()
{
    static std::function<int(const Alert&)> answer;
    return answer;
}

std::function<int(const Alert&)>& unansweredAnswer()
{
    static std::function<int(const Alert&)> answer;
    return answer;
}
// The window a person is looking at: the active one, or the board window last made key while none
// is active (at launch, before the window manager hands the focus over).
const QWidget* frontWindow()
{
    if (const QWidget* active = QApplication::activeWindow())
        return active->window();
    if (const Window* key = Window::keyWindow(); key && key->isVisible())
        return key;
    return nullptr;
}

} // namespace

QStringList Alert::buttonTitles() const
{
    return buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
}

int Alert::dismissingButton() const
{
    const QStringList titles = buttonTitles();
    for (const char* title : {"Cancel", "Close", "OK"}) {
        const qsizetype index = titles.indexOf(QLatin1String(title));
        if (index >= 0)
            return int(index);
    }
    return int(titles.size()) - 1;
}

int Alert::run(QWidget* parent) const
{
    return runModal(parent, nullptr);
}

int Alert::runApplicationModal(const QWidget* owner) const
{
    return runModal(nullptr, owner);
}

int Alert::runModal(QWidget* parent, const QWidget* owner) const
{
    lastMessage() = message;
    const QStringList titles = buttonTitles();
    const int defaultIndex = (defaultButton >= 0 && defaultButton < titles.size()) ? defaultButton : 0;
    if (testAnswer())
        return testAnswer()(*this);
    if (CheckMode::isActive())
        return firstButton + defaultIndex;
    if (unansweredAnswer())
        return unansweredAnswer()(*this);

    QMessageBox box(parent);
    box.setIcon(style == Style::informational ? QMessageBox::Information
            : style == Style::critical        ? QMessageBox::Critical
            : style == Style::plain           ? QMessageBox::NoIcon
                                              : QMessageBox::Warning);
    // Messages carry file names and text from servers: shown as written, never as markup or links.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informativeText);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        informative->setOpenExternalLinks(false);
    }
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Kept on top while any board window is pinned: under one it would take the keys unseen, and
    // the window it is held for would ignore every click.
    ModalLevel::keepAboveWindowsOnTop(&box);
    if (!parent) {
        // A box of no window would be stacked as a window apart, held for the window system's
        // leader window. It is held above the window whose operation it reports instead (right
        // after a file panel or a question has closed, no window is active yet).
        box.winId();
        const QWidget* over = owner && owner->isVisible() ? owner->window() : frontWindow();
        if (over && over->windowHandle())
            box.windowHandle()->setTransientParent(over->windowHandle());
    }
    const int dismiss = dismissingButton();
    std::vector<QPushButton*> pushButtons;
    for (int i = 0; i < titles.size(); ++i)
        pushButtons.push_back(
            box.addButton(titles[i], i == dismiss ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    // Qt finds no escape button among several accepting ones; ours is always the dismissing one.
    box.setEscapeButton(pushButtons[size_t(dismiss)]);
    box.setDefaultButton(pushButtons[size_t(defaultIndex)]);
    {
        const ModalFocus keys(&box);
        const NestedEventLoop::Scope nested;
        box.exec();
    }
    for (size_t i = 0; i < pushButtons.size(); ++i)
        if (box.clickedButton() == pushButtons[i])
            return firstButton + int(i);
    return firstButton + dismiss;
}

QString Alert::lastMessageForTesting()
{
    return lastMessage();
}

void Alert::clearLastMessageForTesting()
{
    lastMessage().clear();
}

void Alert::setAnswerForTesting(std::function<int(const Alert&)> answer)
{
    testAnswer() = std::move(answer);
}

void Alert::setUnansweredForTesting(std::function<int(const Alert&)> answer)
{
    unansweredAnswer() = std::move(answer);
}

std::function<int(const Alert&)> Alert::unansweredForTesting()
{
    return unansweredAnswer();
}

} // namespace mosaro
