/*
 * Makes one-colour PNG bytes in memory, and writes images or widget grabs as PNG files. Both
 * savePicture overloads first ask pictureFile for a path and return at once when it is empty, so
 * TOMEVALE_TEST_PICTURES alone decides whether anything is written.
 */
#include "support/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

QByteArray pngBytes(const QSize& size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

// The file a picture goes to, or empty text when nobody asked for pictures.
QString pictureFile(const QString& name) {
    const QString folder = qEnvironmentVariable("TOMEVALE_TEST_PICTURES");
    if (folder.isEmpty())
        return {};
    EXPECT_TRUE(QDir().mkpath(folder)) << "cannot make " << folder.toStdString();
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

}

void savePicture(const QImage& image, const QString& name) {
    const QString path = pictureFile(name);
    if (!path.isEmpty()) {
        EXPECT_TRUE(image.save(path, "PNG")) << "cannot write " << path.toStdString();
    }
}

void savePicture(const QWidget* widget, const QString& name) {
    const QString path = pictureFile(name);
    if (path.isEmpty())
        return;
    // Checked only once pictures are asked for; a null widget then fails the test and returns
    // before the grab.
    ASSERT_NE(widget, nullptr) << name.toStdString();
    EXPECT_TRUE(const_cast<QWidget*>(widget)->grab().save(path, "PNG")) << "cannot write " << path.toStdString();
}
