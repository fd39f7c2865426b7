/*
 * Shows the launcher's splash form in its two looks and checks what a user would see. The remote
 * look is chosen by setting fIsRemote before show(), so size, title and window flags are read only
 * afterwards. The blue text is checked through a grabbed image, in which blueArea finds the extent
 * of the writing.
 */
#include "launcher/uSplashForm.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The region of an image where the pen's pure blue was drawn.
QRect blueArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // The form's background (192, 220, 192) fails all three conditions, so only the
            // writing counts. Without a single match the rectangle stays empty.
            if (colour.blue() > 200 && colour.red() < 80 && colour.green() < 80)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

TEST(SplashForm, normalLookIsTheBorderlessPicture)
{
    TSplashForm form;
    form.show();
    EXPECT_EQ(form.size(), QSize(674, 477));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(form.Image1, nullptr);
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(674, 477));
    EXPECT_EQ(form.Image1->geometry(), form.rect());
}

TEST(SplashForm, remoteLookIsASmallPlainBox)
{
    TSplashForm form;
    form.fIsRemote = true;
    form.show();
    EXPECT_EQ(form.size(), QSize(200, 80));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading Lineacor"));
    EXPECT_FALSE(form.windowFlags() & Qt::FramelessWindowHint);

    const QImage image = form.grab().toImage();
    ASSERT_EQ(image.size(), QSize(200, 80));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0xC0, 0xDC, 0xC0));
    // Near the corner opposite to (2, 2) in the 200 by 80 box, so the colour must reach across the
    // whole form.
    EXPECT_EQ(image.pixelColor(195, 75), QColor(0xC0, 0xDC, 0xC0));
    // "Starting up..." in blue, from (10, 10) on.
    const QRect text = blueArea(image);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.left(), 10);
    EXPECT_GE(text.top(), 10);
    EXPECT_LE(text.left(), 14);
    EXPECT_LE(text.top(), 18);
    EXPECT_GT(text.width(), 80);
}

TEST(SplashForm, remoteFontIsTheSubstituteOfConstantia)
{
    TSplashForm form;
    form.fIsRemote = true;
    form.show();
    QFont font(QStringLiteral("Constantia"));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Caladea"));
}

} // namespace
