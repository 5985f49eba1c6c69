#include "platform/KeyCodes.h"
#include "platform/View.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Takes arrow keys and passes every other key on.
class ArrowView : public View
{
public:
    QList<KeyEvent> downs, ups;

    void keyDown(const KeyEvent& event) override
    {
        if (event.keyCode >= KeyCodes::leftArrow && event.keyCode <= KeyCodes::upArrow)
            downs << event;
        else
            View::keyDown(event);
    }
    void keyUp(const KeyEvent& event) override { ups << event; }
};

class Parent : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

} // namespace

TEST(ViewKeyResponders, TakenKeysStopAndOthersReachTheParent)
{
    Parent parent;
    auto* view = new ArrowView;
    view->setParent(&parent);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier, QString(), true);
    QApplication::sendEvent(view, &right);
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
    QApplication::sendEvent(view, &f);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(view, &tab);

    ASSERT_EQ(view->downs.size(), 1);
    EXPECT_EQ(view->downs[0].keyCode, KeyCodes::rightArrow);
    EXPECT_TRUE(view->downs[0].isRepeat);
    EXPECT_TRUE(view->downs[0].modifierFlags.testFlag(ModifierFlag::shift));
    // Tab is a key for the view, not a focus move; it was passed on like "f".
    EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_F, Qt::Key_Tab}));

    // An auto-repeated release never arrives: a held key is one press until really released.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view, &repeatUp);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(view, &up);
    ASSERT_EQ(view->ups.size(), 1);
    EXPECT_FALSE(view->ups[0].isRepeat);
}
