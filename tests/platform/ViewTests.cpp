#include "platform/Label.h"
#include "platform/View.h"

#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class FlippedView : public View
{
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

class CountingView : public View
{
public:
    using View::View;
    int layouts = 0;
    void layout() override { ++layouts; }
};

} // namespace

// A frame is given in the parent's convention: from the bottom in a y-up parent, from the top in
// a flipped one; the widget lands on the same pixels either way.
TEST(View, FramesFollowTheParentsConvention)
{
    View upParent(QRectF(0, 0, 400, 300));
    FlippedView downParent(QRectF(0, 0, 400, 300));
    auto* inUp = new View(QRectF(10, 20, 100, 50), &upParent);
    auto* inDown = new View(QRectF(10, 20, 100, 50), &downParent);
    EXPECT_EQ(inUp->geometry(), QRect(10, 300 - 20 - 50, 100, 50));
    EXPECT_EQ(inDown->geometry(), QRect(10, 20, 100, 50));
    EXPECT_EQ(inUp->frame(), QRectF(10, 20, 100, 50)) << "the model keeps the fractional frame";

    // A y-up parent that grows keeps its children at their distance from the bottom.
    upParent.setFrame(QRectF(0, 0, 400, 500));
    EXPECT_EQ(inUp->geometry(), QRect(10, 500 - 20 - 50, 100, 50));
    EXPECT_EQ(inUp->frame(), QRectF(10, 20, 100, 50));
}

TEST(View, ConvertsPointsThroughMixedConventions)
{
    View content(QRectF(0, 0, 800, 600)); // the window's content, y up
    auto* canvas = new FlippedView(QRectF(0, 0, 800, 564), &content); // flipped, below a header
    auto* bar = new View(QRectF(100, 30, 200, 40), &content); // y up, 30 above the bottom
    // The canvas's top-left is 564 above the window bottom.
    EXPECT_EQ(canvas->convertToWindow(QPointF(0, 0)), QPointF(0, 564));
    EXPECT_EQ(canvas->convertToWindow(QPointF(50, 64)), QPointF(50, 500));
    EXPECT_EQ(canvas->convertFromWindow(QPointF(50, 500)), QPointF(50, 64));
    EXPECT_EQ(bar->convertToWindow(QPointF(0, 0)), QPointF(100, 30));
    // The bar's bottom-left corner seen from the canvas.
    EXPECT_EQ(canvas->convertPoint(QPointF(0, 0), bar), QPointF(100, 534));
    EXPECT_EQ(canvas->convertRect(bar->bounds(), bar), QRectF(100, 494, 200, 40));
    // Fractional frames convert exactly, whatever the rounded widget geometry.
    bar->setFrame(QRectF(100.25, 30.5, 200, 40));
    EXPECT_EQ(bar->convertToWindow(QPointF(1, 1)), QPointF(101.25, 31.5));
}

TEST(View, HiddenIsTheViewsOwnFlag)
{
    View parent(QRectF(0, 0, 100, 100)); // never shown
    auto* child = new View(QRectF(0, 0, 10, 10), &parent);
    EXPECT_FALSE(child->isHidden()) << "an unshown window does not make its views hidden";
    child->setHidden(true);
    EXPECT_TRUE(child->isHidden());
    auto* other = new View(QRectF(0, 0, 10, 10));
    other->setHidden(true);
    parent.addSubview(other);
    EXPECT_TRUE(other->isHidden()) << "adding a hidden view keeps it hidden";
    child->setHidden(false);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(other->isVisible());
}

TEST(View, LayoutRunsOnResizeAndOnRequest)
{
    CountingView view(QRectF(0, 0, 100, 100));
    view.setFrame(QRectF(5, 5, 100, 100));
    EXPECT_EQ(view.layouts, 0) << "a move is not a resize";
    view.setFrame(QRectF(5, 5, 120, 100));
    EXPECT_EQ(view.layouts, 1);
    view.setNeedsLayout();
    view.setNeedsLayout();
    EXPECT_EQ(view.layouts, 1) << "a request waits";
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.layouts, 2) << "the queued request was already served";
}

TEST(View, AlphaReadsTheTargetWhileAnimating)
{
    View view(QRectF(0, 0, 10, 10));
    view.setAlphaValue(0);
    view.animateAlphaValue(1, 0.15);
    EXPECT_EQ(view.alphaValue(), 1);
    EXPECT_LT(view.presentedAlphaForTesting(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.presentedAlphaForTesting() == 1; }, 10000));
}

TEST(Label, SizesToItsText)
{
    Label label;
    label.setText(QStringLiteral("100%"));
    label.sizeToFit();
    const QSizeF shortSize = label.frame().size();
    label.setText(QStringLiteral("100% · 3 selected"));
    label.sizeToFit();
    EXPECT_GT(label.frame().width(), shortSize.width());
    EXPECT_EQ(label.frame().height(), shortSize.height());
    EXPECT_GT(shortSize.width(), 0);
}

// A label that wraps words breaks its lines to fit the width it may take, and once given the size
// it asked for it breaks them the same way: it never needs more lines, and never runs a line into
// its side margins by pulling up a word it had moved down.
TEST(Label, WrapsToTheWidthItMayTake)
{
    Label label;
    label.setWrapsWords(true);
    label.setHorizontalMargin(14);
    label.setText(
        QStringLiteral("Settings could not be read, so Mosaro started with its defaults. The old file is "
                       "kept as settings.json.unreadable.\nSettings could not be saved: No space left"));
    const double line = QFontMetricsF(label.font()).height();
    // From the width of the longest word on.
    for (double maxWidth = 200; maxWidth <= 1400; maxWidth += 7.5) {
        SCOPED_TRACE(maxWidth);
        const QSizeF size = label.fittingSize(maxWidth);
        EXPECT_LE(size.width(), maxWidth);
        EXPECT_GE(size.height(), 2 * line) << "the text's own line break";
        EXPECT_EQ(label.fittingSize(size.width()), size);
    }
    EXPECT_LT(label.fittingSize(400).width(), label.fittingSize(1400).width());
    EXPECT_GT(label.fittingSize(400).height(), label.fittingSize(1400).height());

    label.setWrapsWords(false);
    EXPECT_EQ(label.fittingSize(400), label.fittingSize()) << "one line, however narrow";
}
