// The blur of the content under a card: a Gaussian of the given radius (as standard deviation in
// pixels), whose edges fade out instead of being clamped.

#include "components/ContentBlur.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace zv::test {

TEST(ContentBlur, AnEdgeSpreadsAsAGaussianOfTheRadiusAndTheBordersFadeOut) {
    // White on the left half, nothing on the right.
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
    const QImage blurred = gaussianBlur(image, 7);
    ASSERT_EQ(blurred.size(), image.size());
    const auto alpha = [&](int x) { return qAlpha(blurred.pixel(x, 60)) / 255.0; };
    // The normal distribution 6.5 pixels (0.93 standard deviations) from the edge at 59.5.
    const double outside = 0.5 * std::erfc(6.5 / 7 / std::sqrt(2.0));
    EXPECT_NEAR(alpha(66), outside, 0.04);
    EXPECT_NEAR(alpha(53), 1 - outside, 0.04);
    EXPECT_NEAR(alpha(59), 0.5, 0.06);
    EXPECT_NEAR(alpha(30), 1, 0.01) << "far from every edge";
    EXPECT_NEAR(alpha(110), 0, 0.01);
    // At the picture's own left border the white fades as at any edge: it is not held opaque.
    EXPECT_NEAR(alpha(0), 0.5, 0.08);
    EXPECT_EQ(gaussianBlur(image, 0), image) << "no radius, no blur";
}

} // namespace zv::test
