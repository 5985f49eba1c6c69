/*
 * Keeps a view's frame, hidden flag and alpha apart from the toolkit's and pushes them to the
 * widget. setFrame stores the exact frame, applyGeometry rounds it to pixels, and a new size runs
 * layout() at once; resizeEvent brings sizes imposed from outside back into the model. Mouse,
 * wheel and gesture handlers translate Qt events and call the virtual responders, while keys go
 * through deliverKey, which learns from m_keyPassedOn whether a responder took them. Point
 * conversions climb the superviews to the root, working on frames.
 */
#include "platform/View.h"

#include "platform/EventTranslation.h"
#include "platform/KeyEventTranslation.h"
#include "platform/ModifierState.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace mosaro {

View::View(QWidget* parent)
    : View(QRectF(), parent)
{
}

View::View(const QRectF& frame, QWidget* parent)
    : QWidget(parent)
    , m_frame(frame)
{
    // Without tracking, the toolkit reports moves only while a button is held, and mouseMoved
    // would miss the rest.
    setMouseTracking(true);
    // A child starts shown, as a new view does; the toolkit would otherwise keep it hidden.
    if (parent)
        QWidget::setVisible(true);
    applyGeometry();
}

View::~View() = default;

View* View::superview() const
{
    // A parent of another kind, such as a Window, gives null, which makes this view the root for
    // conversions.
    return qobject_cast<View*>(parentWidget());
}

void View::addSubview(View* view)
{
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    view->raise();
    // The new parent may be flipped differently or have another height, so the same frame can mean
    // another pixel position.
    view->applyGeometry();
    // Re-parenting hides a widget in the toolkit; our hidden flag is what counts.
    view->QWidget::setVisible(!view->m_hidden);
}

void View::setVisible(bool visible)
{
    // Recorded apart from the toolkit's visibility, which also depends on the ancestors;
    // addSubview shows the widget again according to this flag.
    m_hidden = !visible;
    QWidget::setVisible(visible);
}

void View::setFrame(const QRectF& frame)
{
    // Subviews are placed relative to this view, so a mere move needs no layout.
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    applyGeometry();
    if (resized)
        frameSizeDidChange();
}

void View::frameSizeDidChange()
{
    // Children laid out from our bottom edge move when our height changes.
    if (!isFlipped()) {
        for (QObject* child : children())
            if (auto* view = qobject_cast<View*>(child))
                view->applyGeometry();
    }
    // Cleared before layout() runs, so a request made during it stays pending.
    m_needsLayout = false;
    layout();
}

void View::applyGeometry()
{
    const QPointF topLeft = originInParentTopLeft();
    const int left = int(std::lround(topLeft.x()));
    const int top = int(std::lround(topLeft.y()));
    // The edges are rounded, not the size, so neighbours that share an edge still meet. A view at
    // x 0.4 and 10.2 wide spans pixels 0 to 11, and one starting at 10.6 begins at 11.
    const int right = int(std::lround(topLeft.x() + m_frame.width()));
    const int bottom = int(std::lround(topLeft.y() + m_frame.height()));
    // Setting the geometry can call resizeEvent before it returns; the flag keeps that from
    // replacing the exact frame size with the rounded one.
    m_applyingGeometry = true;
    setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    m_applyingGeometry = false;
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_applyingGeometry)
        return;
    // Someone outside the view model resized the widget (a top-level view, the window's
    // layout): adopt the new size so the model stays the truth.
    const QSize size = event->size();
    // A difference below one pixel is put down to rounding and ignored, or the model would lose
    // its fractions. This also covers the resize event a hidden widget gets later, on being shown,
    // when the flag is no longer set.
    if (std::abs(size.width() - m_frame.width()) >= 1 || std::abs(size.height() - m_frame.height()) >= 1) {
        m_frame.setSize(QSizeF(size));
        frameSizeDidChange();
    }
}

QPointF View::originInParentTopLeft() const
{
    // In an unflipped parent 100 high, a frame at y 10 and 20 high has its top 100 - 10 - 20 = 70
    // below the parent's top.
    if (const View* parent = superview(); parent && !parent->isFlipped())
        return QPointF(m_frame.x(), parent->m_frame.height() - m_frame.y() - m_frame.height());
    return m_frame.topLeft();
}

QPointF View::originInRootTopLeft(const View** root) const
{
    // Sums the offsets from this view up to the root, leaving out the root's own frame origin; for
    // the root itself the sum is zero.
    QPointF origin(0, 0);
    const View* view = this;
    while (const View* parent = view->superview()) {
        origin += view->originInParentTopLeft();
        view = parent;
    }
    *root = view;
    return origin;
}

QPointF View::pointFromWidget(QPointF widgetPoint) const
{
    return isFlipped() ? widgetPoint : QPointF(widgetPoint.x(), m_frame.height() - widgetPoint.y());
}

QPointF View::convertToWindow(QPointF point) const
{
    const View* root = nullptr;
    const QPointF origin = originInRootTopLeft(&root);
    const QPointF topLeft = origin + pointFromWidget(point); // pointFromWidget is its own inverse
    // For an unflipped view 20 high at y 10 in an unflipped root 100 high, point y 5 is 15 below
    // the view's top and 70 + 15 = 85 below the root's, so window y is 15.
    return QPointF(topLeft.x(), root->m_frame.height() - topLeft.y());
}

QPointF View::convertFromWindow(QPointF point) const
{
    const View* root = nullptr;
    const QPointF origin = originInRootTopLeft(&root);
    const QPointF rootTopLeft(point.x(), root->m_frame.height() - point.y());
    // Undoes convertToWindow step by step: flip at the root, take off the origin, then turn into
    // this view's own convention.
    return pointFromWidget(rootTopLeft - origin);
}

QPointF View::convertPoint(QPointF point, const View* from) const
{
    return convertFromWindow(from ? from->convertToWindow(point) : point);
}

QRectF View::convertRect(const QRectF& rect, const View* from) const
{
    // Between a flipped and an unflipped view the corners change places vertically, giving a
    // negative height that normalized() turns round.
    return QRectF(convertPoint(rect.topLeft(), from), convertPoint(rect.bottomRight(), from)).normalized();
}

void View::setAlphaValue(double alpha)
{
    // An animation still running would overwrite the new value at its next step.
    if (m_alphaAnimation)
        m_alphaAnimation->stop();
    m_alpha = alpha;
    m_presentedAlpha = alpha;
    update();
}

void View::animateAlphaValue(double alpha, double seconds)
{
    if (!m_alphaAnimation) {
        m_alphaAnimation = new QVariantAnimation(this);
        connect(m_alphaAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_presentedAlpha = value.toDouble();
            update();
        });
    }
    m_alphaAnimation->stop();
    m_alpha = alpha;
    // Starts from what is on the screen, not from the last value set: a fade from 1 to 0 that is
    // turned back at 0.4 goes on from 0.4 without a jump.
    m_alphaAnimation->setStartValue(m_presentedAlpha);
    m_alphaAnimation->setEndValue(alpha);
    // At least one millisecond, also when the seconds are zero or round to nothing.
    m_alphaAnimation->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    m_alphaAnimation->start();
}

void View::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void View::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void View::setBorder(double width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void View::setNeedsLayout()
{
    m_needsLayout = true;
    // Requests made before the event loop comes round share one queued call. If layoutIfNeeded has
    // run meanwhile, that call may find nothing left to do.
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutQueued = false;
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    if (m_needsLayout) {
        m_needsLayout = false;
        layout();
    }
    // Subviews come after this view's own layout, which may have given them new frames or asked
    // them for a layout.
    for (QObject* child : children())
        if (auto* view = qobject_cast<View*>(child))
            view->layoutIfNeeded();
}

void View::draw(QPainter& painter, const QRectF&)
{
    if (!m_backgroundColor.isValid() && m_borderWidth <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    // A stroke lies half on each side of its path, so the path is drawn in by half the width: a
    // border of 2 is inset by 1 and stays inside the widget.
    const double inset = m_borderWidth / 2;
    const QRectF area = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(area, m_cornerRadius, m_cornerRadius);
    if (m_backgroundColor.isValid())
        painter.fillPath(path, m_backgroundColor);
    if (m_borderWidth > 0)
        painter.strokePath(path, QPen(m_borderColor, m_borderWidth));
}

void View::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Set before draw(), so overrides paint with it too. Subviews paint in events of their own and
    // do not inherit it.
    painter.setOpacity(m_presentedAlpha);
    draw(painter, QRectF(event->rect()));
}

bool View::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        // A gesture that gives no magnify event goes on to the toolkit's own handling.
        if (auto translated = EventTranslation::magnify(*static_cast<QNativeGestureEvent*>(event), *this)) {
            magnify(*translated);
            return true;
        }
    }
    return QWidget::event(event);
}

void View::dispatchPointerEvent(const PointerEvent& event)
{
    switch (event.type) {
    case PointerEventType::leftMouseDown:
        mouseDown(event);
        break;
    case PointerEventType::leftMouseUp:
        mouseUp(event);
        break;
    case PointerEventType::leftMouseDragged:
        mouseDragged(event);
        break;
    case PointerEventType::rightMouseDown:
        rightMouseDown(event);
        break;
    case PointerEventType::rightMouseUp:
        rightMouseUp(event);
        break;
    case PointerEventType::rightMouseDragged:
        rightMouseDragged(event);
        break;
    case PointerEventType::otherMouseDown:
        otherMouseDown(event);
        break;
    case PointerEventType::otherMouseUp:
        otherMouseUp(event);
        break;
    case PointerEventType::otherMouseDragged:
        otherMouseDragged(event);
        break;
    case PointerEventType::mouseMoved:
        mouseMoved(event);
        break;
    case PointerEventType::mouseEntered:
        mouseEntered(event);
        break;
    case PointerEventType::mouseExited:
        mouseExited(event);
        break;
    }
}

// buttons() includes the button on its press but no longer on its release, so it is masked out to
// leave just the others that are held.
bool View::passesOn(const QMouseEvent& event) const
{
    // A button pressed or let go while another is held belongs to the press, drag or pan in
    // progress here, whose view keeps it: the view beneath never hears of it.
    return passesButtonOn(event.button()) && !(event.buttons() & ~event.button());
}

void View::mousePressEvent(QMouseEvent* event)
{
    if (passesOn(*event)) {
        event->ignore();
        return;
    }
    // An event without a translation ends here: it stays accepted and does not go to the parent.
    if (auto translated = EventTranslation::pointer(*event, *this))
        dispatchPointerEvent(*translated);
}

void View::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The toolkit sends this instead of the second press; our counter already knows it is one.
    mousePressEvent(event);
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    if (passesOn(*event)) {
        event->ignore();
        return;
    }
    if (auto translated = EventTranslation::pointer(*event, *this))
        dispatchPointerEvent(*translated);
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    if (auto translated = EventTranslation::pointer(*event, *this))
        dispatchPointerEvent(*translated);
}

void View::enterEvent(QEnterEvent* event)
{
    PointerEvent translated;
    translated.type = PointerEventType::mouseEntered;
    translated.location = pointFromWidget(event->position());
    translated.locationInWindow = convertToWindow(translated.location);
    translated.modifierFlags = modifierFlags(event->modifiers());
    translated.timestamp = event->timestamp() / 1000.0;
    mouseEntered(translated);
}

void View::leaveEvent(QEvent*)
{
    PointerEvent translated;
    translated.type = PointerEventType::mouseExited;
    // A leave event carries neither position nor modifiers, so both are read as they are now.
    translated.location = pointFromWidget(QPointF(mapFromGlobal(QCursor::pos())));
    translated.locationInWindow = convertToWindow(translated.location);
    translated.modifierFlags = ModifierState::current();
    mouseExited(translated);
}

void View::wheelEvent(QWheelEvent* event)
{
    scrollWheel(EventTranslation::scroll(*event, *this));
}

void View::keyDown(const KeyEvent&)
{
    m_keyPassedOn = true;
}

void View::keyUp(const KeyEvent&)
{
    m_keyPassedOn = true;
}

void View::flagsChanged(const KeyEvent&)
{
    m_keyPassedOn = true;
}

// True when a responder took the key; false when the event has no translation or the call reached
// a base responder.
bool View::deliverKey(QKeyEvent* event)
{
    const auto translated = KeyEventTranslation::translate(*event);
    if (!translated)
        return false;
    // The key counts as taken unless a base responder sets the flag, so the answer left by the
    // previous key must be cleared first.
    m_keyPassedOn = false;
    switch (translated->type) {
    case KeyEvent::Type::keyDown:
        keyDown(*translated);
        break;
    case KeyEvent::Type::keyUp:
        keyUp(*translated);
        break;
    case KeyEvent::Type::flagsChanged:
        flagsChanged(*translated);
        break;
    }
    return !m_keyPassedOn;
}

void View::keyPressEvent(QKeyEvent* event)
{
    if (deliverKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void View::keyReleaseEvent(QKeyEvent* event)
{
    if (deliverKey(event))
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

} // namespace mosaro
