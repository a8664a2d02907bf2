#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

// The drawing primitives of the owner-drawn menus. They paint with the
// painter's pen and brush where they take no colour, and keep the menus' old
// pixel rules: a line leaves out its end point, a rectangle's outline lies
// inside its right and bottom edges.
namespace shell::drawing {

// A rectangle by its edges; right and bottom lie just outside it.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

// System colours by their old index (4 menu, 7 menu text, 13 selection, ...).
QColor sysColour(int index);
// An old colour number (0x00BBGGRR or a system colour).
QColor colourOf(qint64 value);

// 0: the menu font; 1: the separators' title font ("Tahoma", 10 pixels).
QFont MenuFont(int which);

void DrawRect(QPainter& p, int left, int top, int right, int bottom);
// Draws a caption at (x + xOffset, y), or centred between xOffset and the
// rectangle's right edge, and its shortcut `shortcutX` further right; the
// rectangle comes back as the caption's extent. "&" underlines the next letter.
void DrawMenuText(QPainter& p, int x, int y, Rect& rect, const QString& text, const QString& shortcut, int shortcutX,
                  const QColor& colour, bool centred, int xOffset);
// A two-coloured frame 2 pixels inside x1 and x2; style 0 paints both strokes
// in the menu colour, ±1 in the 3D colours (raised or sunken).
void Draw3DRect(QPainter& p, int x1, int y1, int x2, int y2, int style, bool sunken);
// Draws `image` `width` by `height`, an icon through its alpha, a bitmap opaque
// (mode 2) or with its transparent colour left out (otherwise); disabled, it is
// embossed in the 3D colours. An invalid transparent colour becomes the
// colour of the picture's top-left pixel.
void DrawMenuPicture(QPainter& p, const QImage& image, bool icon, const Rect& rect, bool disabled, bool colourWork,
                     int mode, int dx, int dy, int width, int height, QColor& transparent);
void BlitTransparent(QPainter& p, const QImage& bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                     QColor& transparent);
// A darkening gradient from `colour` over the rectangle from (0, 0); its last
// row stays in the button-face colour.
void DrawSideBarGradient(QPainter& p, const QColor& colour, const Rect& rect);
void DrawCheckMark(QPainter& p, const Rect& rect, const QColor& colour, int left);

}
