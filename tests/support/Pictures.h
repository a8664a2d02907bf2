#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

class QImage;
class QWidget;

// A plain picture of one colour as the bytes of a PNG file, for picture
// columns and files the tests store.
QByteArray pngBytes(const QSize& size, const QColor& colour);

// Pictures of screens and pages for a person to look at: written as
// "<name>.png" into the folder that TOMEVALE_TEST_PICTURES names, and only
// when it is set; a picture asked for that cannot be written fails the test.
void savePicture(const QWidget* widget, const QString& name);
void savePicture(const QImage& image, const QString& name);
