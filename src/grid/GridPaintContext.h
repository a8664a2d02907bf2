#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

namespace grid {

// What one paint pass carries from step to step: the surface with its current
// text colour and font, and the pass's own values.
struct PaintContext {
    explicit PaintContext(QPainter& painter) : p(painter) {}
    QPainter& p;
    QColor textColor;
    QFont font;
    qint32 H = 0;            // first scrolled column (display position)
    qint32 R = 0;            // right edge of the painted columns
    qint32 rowsTop = 0;
    qint32 headerColor = 0;  // C, a colour value
    qint32 darkHeaderColor = 0;
    QColor gridColor;
    bool rowImageXKnown = false;
    qint32 rowImageX = 0;
};

}
