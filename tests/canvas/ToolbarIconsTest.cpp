/*
 * Checks the two sources of toolbar glyphs: a fixed set of rounded icons with exact raw names, and
 * symbols looked up by name. Both must hand out the same glyph object when asked again. The
 * rounded icons are also rendered and examined pixel by pixel, and an unknown symbol name must
 * give a circle instead of nothing.
 */
#include "canvas/ToolbarIcons.h"
#include "canvas/RoundedToolbarIcon.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace mosaro;

TEST(RoundedToolbarIcon, RawValuesAreExact)
{
    for (RoundedToolbarIcon::Value v : RoundedToolbarIcon::all) {
        const RoundedToolbarIcon icon(v);
        ASSERT_TRUE(RoundedToolbarIcon::fromRawValue(icon.rawValue()).has_value());
        EXPECT_EQ(*RoundedToolbarIcon::fromRawValue(icon.rawValue()), v);
    }
    EXPECT_EQ(*RoundedToolbarIcon::fromRawValue("fit-to-window"), RoundedToolbarIcon::fitToWindow);
    EXPECT_EQ(RoundedToolbarIcon(RoundedToolbarIcon::flipCanvas).rawValue(), "flip-canvas");
    // Matching is exact: another case, a prefix, the identifier's spelling, a file suffix, a
    // leading space and the empty name all give no value.
    for (const char* wrong : {"Zoom", "fit", "flipCanvas", "flip-canvas.svg", "", " lock", "ZOOM"})
        EXPECT_FALSE(RoundedToolbarIcon::fromRawValue(wrong).has_value()) << wrong;
}

TEST(RoundedToolbarIcon, EveryGlyphLoadsOnceAsATwentyPointTemplate)
{
    for (RoundedToolbarIcon::Value v : RoundedToolbarIcon::all) {
        const RoundedToolbarIcon icon(v);
        const GlyphRef glyph = icon.image();
        ASSERT_TRUE(glyph) << icon.rawValue().toStdString();
        EXPECT_EQ(glyph->size(), QSizeF(20, 20));
        EXPECT_TRUE(glyph->isTemplate());
        // Comparing addresses shows that the second call returned the glyph already loaded, not an
        // equal one.
        EXPECT_EQ(icon.image().get(), glyph.get());
        // The artwork draws something, and only in the tint.
        const QImage img = glyph->render(QSize(40, 40), QColor(255, 0, 0));
        int covered = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 0) {
                    ++covered;
                    // Partly covered edge pixels count too: with a pure red tint, antialiasing may
                    // lower the alpha but must not bring in green or blue.
                    EXPECT_EQ(c.green(), 0);
                    EXPECT_EQ(c.blue(), 0);
                }
            }
        // The image has 40 x 40 = 1600 pixels, so this asks for just over 2.5 percent, enough to
        // catch blank artwork.
        EXPECT_GT(covered, 40) << icon.rawValue().toStdString();
    }
}

TEST(ToolbarIcons, KnownSymbolsHaveTheirOwnArtwork)
{
    for (const char* name : {"photo.badge.plus", "play.fill", "pause.fill", "backward.frame.fill",
             "forward.frame.fill", "pin", "pin.fill", "chevron.left", "chevron.right", "square.grid.3x3",
             "square.grid.3x3.fill", "square.grid.2x2", "photo", "checkmark.circle", "checkmark.circle.fill",
             "text.alignleft", "arrow.up.and.down.and.arrow.left.and.right", "arrow.clockwise"}) {
        const GlyphRef glyph = ToolbarIcons::image(name);
        ASSERT_TRUE(glyph);
        // A missing symbol would still give a glyph, but one named "circle", so the name is what
        // tells real artwork from the fallback.
        EXPECT_EQ(glyph->name(), name);
    }
}

TEST(ToolbarIcons, UnknownNameFallsBackToTheCircleOnceAndForAll)
{
    // The counter is shared by the whole process, so only its growth is meaningful. The name must
    // not have been asked for earlier in the same run, or the first call would add nothing.
    const int before = ToolbarIcons::lookupCount();
    const GlyphRef first = ToolbarIcons::image("no.such.symbol");
    const GlyphRef second = ToolbarIcons::image("no.such.symbol");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first->name(), "circle");
    // One lookup for two calls: the failed name is remembered, and falling back to the circle is
    // not counted.
    EXPECT_EQ(ToolbarIcons::lookupCount(), before + 1);
}
