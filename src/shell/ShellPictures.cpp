/*
 * Paints the program's built-in pictures in code and wraps branding steps in an error box.
 * designBackground fills a 1024 by 683 pixmap with a dark wall gradient. It then has drawShelf lay
 * out four rows of randomly sized book spines from one seeded generator, and lays a radial wash
 * over the result. mainWindowIcon draws an open book as two filled paths on a transparent 32 by 32
 * pixmap. brandingStep runs a step and turns any exception into a message box.
 */
#include "shell/ShellPictures.h"

#include "platform/system/AppError.h"
#include "platform/ui/MessageBox.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace shell {
namespace {

// drawShelf picks each book's colour with random.bounded over this array's size, so colours can be
// added here without other changes.
const QColor kSpineColours[] = {
    QColor(122, 34, 34), QColor(32, 64, 112), QColor(46, 94, 58), QColor(150, 110, 40), QColor(88, 44, 90),
    QColor(160, 72, 36), QColor(40, 96, 104), QColor(110, 30, 54), QColor(70, 70, 74), QColor(188, 150, 72),
};

// Lays books left to right from x=24 until x passes width-60, each 14 to 39 pixels wide, standing
// on the shelf line, then a 22-pixel plank below. With height 130, bounded(43) gives 0 to 42, so a
// book is 122 down to 80 pixels tall.
void drawShelf(QPainter& p, QRandomGenerator& random, int top, int height, int width) {
    int x = 24;
    while (x < width - 60) {
        const int spine = 14 + int(random.bounded(26));
        const int tall = height - 8 - int(random.bounded(height / 3));
        const QColor colour = kSpineColours[random.bounded(int(std::size(kSpineColours)))];
        const QRect book(x, top + height - tall, spine, tall);
        QLinearGradient shade(book.topLeft(), book.topRight());
        shade.setColorAt(0, colour.darker(140));
        shade.setColorAt(0.35, colour.lighter(115));
        shade.setColorAt(1, colour.darker(160));
        p.fillRect(book, shade);
        // Two gilt bands per spine, one 10 pixels below the top and one 14 above the bottom, each
        // inset 2 pixels on both sides.
        p.fillRect(QRect(x + 2, book.top() + 10, spine - 4, 3), QColor(230, 200, 120, 170));
        p.fillRect(QRect(x + 2, book.bottom() - 14, spine - 4, 3), QColor(230, 200, 120, 170));
        // Books sit 1 pixel apart, and when bounded(9) gives 0 (one chance in nine) a further
        // 10-pixel gap follows.
        x += spine + 1 + (random.bounded(9) == 0 ? 10 : 0);
    }
    QLinearGradient wood(0, top + height, 0, top + height + 22);
    wood.setColorAt(0, QColor(120, 78, 44));
    wood.setColorAt(1, QColor(70, 42, 22));
    p.fillRect(QRect(0, top + height, width, 22), wood);
}

}

QPixmap designBackground() {
    const int width = 1024, height = 683;
    QPixmap picture(width, height);
    QPainter p(&picture);
    QLinearGradient wall(0, 0, 0, height);
    wall.setColorAt(0, QColor(62, 44, 30));
    wall.setColorAt(1, QColor(34, 24, 16));
    p.fillRect(picture.rect(), wall);
    QRandomGenerator random(1729);   // the same shelves every run
    // Shelves start at y=30, 195, 360 and 525, and each is 130 tall plus 22 of wood, so the last
    // plank ends at 677, inside the 683-pixel height. All shelves draw from one generator, so the
    // order of the calls fixes each shelf's books.
    for (int shelf = 0; shelf < 4; ++shelf)
        drawShelf(p, random, 30 + shelf * 165, 130, width);
    // Painted after the shelves so it lies over them: faintly warm at the point halfway across and
    // a third of the way down, turning to translucent black 768 pixels out.
    QRadialGradient light(width / 2.0, height / 3.0, width * 0.75);
    light.setColorAt(0, QColor(255, 236, 200, 40));
    light.setColorAt(1, QColor(0, 0, 0, 120));
    p.fillRect(picture.rect(), light);
    return picture;
}

QIcon mainWindowIcon() {
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath left, right;
    // Both pages share the spine from (16,8) to (16,28) and curve out to the edges at x=2 and
    // x=30.
    left.moveTo(16, 8); left.cubicTo(11, 5, 6, 5, 2, 7); left.lineTo(2, 27); left.cubicTo(6, 25, 11, 25, 16, 28); left.closeSubpath();
    right.moveTo(16, 8); right.cubicTo(21, 5, 26, 5, 30, 7); right.lineTo(30, 27); right.cubicTo(26, 25, 21, 25, 16, 28); right.closeSubpath();
    p.setPen(QPen(QColor(32, 64, 112), 1.5));
    p.setBrush(QColor(250, 246, 232));
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(16, 8), QPointF(16, 28));
    return QIcon(icon);
}

void brandingStep(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        // Catches exceptions of any type and reports them through err::caught(), so the step ends
        // at the box and the caller goes on.
        ui::msgBox(QStringLiteral("Error ") + err::caught().description(), ui::OKOnly);
    }
}

}
