#include <QImageReader>

#include <gtest/gtest.h>

// User symbols may be GIF or JPEG files; their readers come with the Qt GUI runtime.
TEST(ImageReaders, GifAndJpegCanBeRead)
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char *format : {"gif", "jpg", "jpeg", "png"})
        EXPECT_TRUE(formats.contains(QByteArray(format))) << format;
}
