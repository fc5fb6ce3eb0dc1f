/*
 * Tests the screenshot picture code with Qt. ToTransparentIndexed must turn a capture into an
 * 8-bit paletted image whose only transparent pixels are the window background. SaveTransparentPng
 * and SaveBitmapFile must write files that read back as PNG and BMP. Failures must name the path
 * and leave whatever stood there. main prepares Qt so the tests run without a display.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <filesystem>

#include "picture_files.h"
#include "screenshot_palette.h"
#include "test_files.h"

namespace hk {
namespace {

// A window-like capture: background, a near-background grey, pure red, and a gradient of
// far more colours than a palette can hold.
QImage SampleCapture() {
    // 400 by 120 pixels: two 40-pixel squares at the top left, untouched background in rows 40 to
    // 59 and to the right of the squares, and a gradient in rows 60 to 119.
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(kWindowBackground);
    QPainter painter(&image);
    painter.fillRect(0, 0, 40, 40, QColor(241, 241, 241));
    painter.fillRect(40, 0, 40, 40, QColor(255, 0, 0));
    for (int x = 0; x < 400; ++x) {
        for (int y = 60; y < 120; ++y) {
            // Red and green vary with x and y, and blue is 2y (at most 238), giving far more than
            // 256 colours, so the palette must be reduced.
            image.setPixel(x, y, qRgb(x % 256, (x * 7 + y) % 256, y * 2));
        }
    }
    return image;
}

QString FileIn(const testkit::TempFolder& folder, const char* name) {
    return QString::fromStdString(folder.Path(name));
}

TEST(ScreenshotPalette, OnlyTheBackgroundIsTransparent) {
    const QImage capture = SampleCapture();
    const QImage indexed = ToTransparentIndexed(capture);
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_LE(indexed.colorCount(), 256);
    EXPECT_EQ(indexed.size(), capture.size());

    // Point (100,45) lies in the untouched background band.
    EXPECT_EQ(qAlpha(indexed.pixel(100, 45)), 0);
    EXPECT_EQ(indexed.pixel(10, 10), qRgb(241, 241, 241)) << "a near-grey keeps its own colour";
    EXPECT_EQ(indexed.pixel(50, 10), qRgb(255, 0, 0));
    int transparent = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x) {
            const bool isBackground = capture.pixel(x, y) == kWindowBackground;
            transparent += qAlpha(indexed.pixel(x, y)) == 0;
            // Transparency must match exact background pixels one for one, so the near-background
            // grey stays opaque.
            ASSERT_EQ(qAlpha(indexed.pixel(x, y)) == 0, isBackground) << x << "," << y;
        }
    }
    EXPECT_GT(transparent, 0);
}

TEST(PictureFiles, PngReadsBackIndexedWithTransparentBackground) {
    testkit::TempFolder folder;
    const QString path = FileIn(folder, "pass1.png");
    ASSERT_EQ(SaveTransparentPng(SampleCapture(), path), QString());
    const QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(400, 120));
    EXPECT_LE(back.colorCount(), 256);
    // QImage reports no colours for formats without a palette, so a count above zero shows the PNG
    // was stored with one.
    EXPECT_GT(back.colorCount(), 0);
    EXPECT_EQ(qAlpha(back.pixel(100, 45)), 0);
    EXPECT_EQ(back.pixel(50, 10), qRgb(255, 0, 0));
}

TEST(PictureFiles, BitmapIsWrittenAsBmpWhateverItsName) {
    testkit::TempFolder folder;
    const QString path = FileIn(folder, "capture.png");
    ASSERT_EQ(SaveBitmapFile(SampleCapture(), path), QString());
    const QByteArray head = QByteArray::fromStdString(testkit::ReadBytes(path.toStdString()));
    // "BM" opens a BMP file, so the content follows the saving function rather than the .png
    // suffix.
    EXPECT_TRUE(head.startsWith("BM"));
    // The format is named, since the file's suffix says png.
    const QImage back(path, "BMP");
    EXPECT_EQ(back.pixel(50, 10), qRgb(255, 0, 0));
}

TEST(PictureFiles, FailureNamesThePathAndKeepsTheOlderFile) {
    testkit::TempFolder folder;
    const QString missing = FileIn(folder, "no/such/folder/pass1.bmp");
    const QString error = SaveBitmapFile(SampleCapture(), missing);
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();

    // A folder standing where the picture should go cannot be replaced.
    const QString blocked = FileIn(folder, "taken.png");
    std::filesystem::create_directory(blocked.toStdString());
    // A non-empty text means the save reported an error.
    EXPECT_FALSE(SaveTransparentPng(SampleCapture(), blocked).isEmpty());
    EXPECT_TRUE(std::filesystem::is_directory(blocked.toStdString()));
}

}  // namespace
}  // namespace hk

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The tests need no display: the offscreen platform is used unless the caller chose one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Created after InitGoogleTest has taken gtest's own flags out of argv, and alive while all
    // the tests run.
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
