#pragma once

#include "platform/KeyEvent.h"
#include "platform/MagnifyEvent.h"
#include "platform/PointerEvent.h"
#include "platform/ScrollEvent.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

namespace mosaro {

// A widget that keeps its own geometry model: the frame is a QRectF in the parent's coordinate
// convention (y up unless the parent is flipped), hidden is the view's own flag and alpha a
// double it paints with. Layout is explicit: layout() runs when the frame changes size and on
// request, never through QLayout. Pointer input arrives translated into our event records.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    explicit View(const QRectF& frame, QWidget* parent = nullptr);
    ~View() override;

    // True when y grows downward in this view's own coordinates (the toolkit's convention).
    virtual bool isFlipped() const { return false; }

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    void setFrameOrigin(QPointF origin) { setFrame(QRectF(origin, m_frame.size())); }
    void setFrameSize(QSizeF size) { setFrame(QRectF(m_frame.topLeft(), size)); }
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }

    // The parent when it is a View.
    View* superview() const;
    // Makes the view a child of this one at the top of the stacking order, keeping its frame and
    // its hidden flag.
    void addSubview(View* view);

    // Hidden is our own flag: a view that is not hidden may still be invisible because an
    // ancestor is hidden or the window is not shown.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { setVisible(!hidden); }
    void setVisible(bool visible) override;

    // The alpha the view paints with. Reading gives the last value set, also while an animated
    // change is still under way on the screen.
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    void animateAlphaValue(double alpha, double seconds);
    double presentedAlphaForTesting() const { return m_presentedAlpha; }

    // A plain fill behind the view's own drawing, with an optional rounded outline.
    void setBackgroundColor(const QColor& color);
    void setCornerRadius(double radius);
    void setBorder(double width, const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }

    // Explicit layout of the subviews; runs synchronously when the frame changes size.
    virtual void layout() { }
    void setNeedsLayout();
    // Runs a requested layout now, here and in every subview.
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }

    void setNeedsDisplay() { update(); }
    // Repaints at once, for the check modes, which never wait for the event loop to paint.
    void displayNow() { repaint(); }

    // Points between this view's coordinates and the window's content coordinates (y up),
    // computed from the frames, not from the rounded widget geometry.
    QPointF convertToWindow(QPointF point) const;
    QPointF convertFromWindow(QPointF point) const;
    // A point or rectangle in another view's coordinates (the window's when null) into ours.
    QPointF convertPoint(QPointF point, const View* from) const;
    QRectF convertRect(const QRectF& rect, const View* from) const;
    // The view's own coordinates of a point in the widget's top-left pixel coordinates.
    QPointF pointFromWidget(QPointF widgetPoint) const;

    // Responder methods; the toolkit's handlers only translate and call them, the check modes
    // call them directly.
    virtual void mouseDown(const PointerEvent&) { }
    virtual void mouseDragged(const PointerEvent&) { }
    virtual void mouseUp(const PointerEvent&) { }
    virtual void rightMouseDown(const PointerEvent&) { }
    virtual void rightMouseDragged(const PointerEvent&) { }
    virtual void rightMouseUp(const PointerEvent&) { }
    virtual void otherMouseDown(const PointerEvent&) { }
    virtual void otherMouseDragged(const PointerEvent&) { }
    virtual void otherMouseUp(const PointerEvent&) { }
    virtual void mouseMoved(const PointerEvent&) { }
    virtual void mouseEntered(const PointerEvent&) { }
    virtual void mouseExited(const PointerEvent&) { }
    virtual void scrollWheel(const ScrollEvent&) { }
    virtual void magnify(const MagnifyEvent&) { }

    // Key responders. A view that does not take a key calls the base version, which passes the
    // key on to the parent widget.
    virtual void keyDown(const KeyEvent& event);
    virtual void keyUp(const KeyEvent& event);
    virtual void flagsChanged(const KeyEvent& event);

    // Delivers a translated pointer event to the responder method of its type.
    void dispatchPointerEvent(const PointerEvent& event);

protected:
    // The view's own drawing, in the widget's top-left coordinates, with the alpha applied.
    virtual void draw(QPainter& painter, const QRectF& dirtyRect);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab is a key like any other for views: it never moves the focus.
    bool focusNextPrevChild(bool) override { return false; }
    // Whether the press and release of this button go on to the parent widget untranslated: a
    // view with no use for a button leaves its clicks to the view beneath, as for keys, though
    // not while another button is held on it.
    virtual bool passesButtonOn(Qt::MouseButton) const { return false; }

private:
    bool passesOn(const QMouseEvent& event) const;
    void applyGeometry();
    void frameSizeDidChange();
    QPointF originInParentTopLeft() const;
    QPointF originInRootTopLeft(const View** root) const;

    // Translates a Qt key event, hands it to the matching responder and reports whether the view
    // passed it on.
    bool deliverKey(QKeyEvent* event);

    QRectF m_frame;
    bool m_keyPassedOn = false;
    bool m_hidden = false;
    double m_alpha = 1;
    double m_presentedAlpha = 1;
    bool m_needsLayout = false;
    bool m_layoutQueued = false;
    bool m_applyingGeometry = false;
    QColor m_backgroundColor;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    QVariantAnimation* m_alphaAnimation = nullptr;
};

} // namespace mosaro
