#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

// A plain picture of one colour as the bytes of a PNG file, for picture
// columns and files the tests store.
QByteArray pngBytes(const QSize& size, const QColor& colour);
