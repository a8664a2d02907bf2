#include "platform/ui/Drawing.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace ui {

long long roundHalfEven(double value) { return static_cast<long long>(std::nearbyint(value)); }

int twipsToPixels(double twips) { return int(roundHalfEven(twips / 15.0)); }
double pixelsToTwips(int pixels) { return pixels * 15.0; }

QColor oleColor(qint64 value) {
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        const QPalette palette = QApplication::palette();
        switch (v & 0xFF) {
        case 0: return palette.color(QPalette::Button);           // scroll bar
        case 1: return palette.color(QPalette::Window);           // desktop
        case 2: return palette.color(QPalette::Highlight);        // active caption
        case 3: return palette.color(QPalette::Mid);              // inactive caption
        case 4: return palette.color(QPalette::Window);           // menu
        case 5: return palette.color(QPalette::Base);             // window background
        case 6: return palette.color(QPalette::Shadow);           // window frame
        case 7: return palette.color(QPalette::WindowText);       // menu text
        case 8: return palette.color(QPalette::Text);             // window text
        case 9: return palette.color(QPalette::HighlightedText);  // caption text
        case 10: case 11: return palette.color(QPalette::Mid);    // borders
        case 12: return palette.color(QPalette::Dark);            // application workspace
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);          // button face
        case 16: return palette.color(QPalette::Dark);            // button shadow
        case 17: return palette.color(QPalette::Disabled, QPalette::Text);  // grey text
        case 18: return palette.color(QPalette::ButtonText);
        case 19: return palette.color(QPalette::Disabled, QPalette::WindowText);
        case 20: return palette.color(QPalette::Light);           // button highlight
        case 21: return palette.color(QPalette::Shadow);          // 3D dark shadow
        case 22: return palette.color(QPalette::Midlight);        // 3D light
        case 23: return palette.color(QPalette::ToolTipText);     // info text
        case 24: return palette.color(QPalette::ToolTipBase);     // info background
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void placeScreen(QWidget* screen, double topTwips, double leftTwips) {
    const QPoint place(twipsToPixels(leftTwips), twipsToPixels(topTwips));
    // A screen placed while it loads is not yet in its child window; the screen
    // registry applies the place once it is.
    screen->setProperty(PlaceProperty, place);
    QWidget* window = qobject_cast<QMdiSubWindow*>(screen->parentWidget()) ? screen->parentWidget() : screen;
    // A maximised window keeps filling the workspace.
    if (!window->isMaximized())
        window->move(place);
}

}
