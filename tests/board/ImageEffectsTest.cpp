/*
 * Turns a three-pixel image grey and checks that the channels become equal while each alpha stays;
 * a null image gives null.
 */
#include "board/ImageEffects.h"
#include "platform/Image.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace mosaro;

TEST(ImageEffects, GrayscaleKeepsAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(10, 200, 90, 128));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const ImageRef grey = ImageEffects::grayscale(Image::fromPixels(image));
    ASSERT_TRUE(grey);
    const QImage pixels = grey->pixels();
    for (int x = 0; x < 3; ++x) {
        const QRgb c = pixels.pixel(x, 0);
        EXPECT_EQ(qRed(c), qGreen(c)) << x;
        EXPECT_EQ(qGreen(c), qBlue(c)) << x;
        EXPECT_EQ(qAlpha(c), qAlpha(image.pixel(x, 0))) << x;
    }
    // Pure red becomes 255 × 0.2126 ≈ 54, its Rec. 709 luma; a plain average of the channels would
    // give 85.
    EXPECT_NEAR(qRed(pixels.pixel(0, 0)), 54, 1);
    EXPECT_EQ(ImageEffects::grayscale(nullptr), nullptr);
}
