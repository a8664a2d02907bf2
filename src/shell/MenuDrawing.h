#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// The drawing primitives of the owner-drawn menus. They draw on a device
// context: an image with the pen, brush, font and colours selected into it,
// which keeps the old raster rules (lines leave out their end point, a
// rectangle's outline lies inside it).
namespace shell::gdi {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Pen {
    int width = 1;
    QColor colour = Qt::black;
    bool null = false;
};

struct DeviceContext {
    explicit DeviceContext(QImage* target = nullptr) : image(target) {}
    QImage* image;
    Pen pen;
    QColor brush = Qt::white;
    bool nullBrush = false;
    QFont font;
    qint64 fontHandle = 0;   // the side-bar font selected, 0 for an ordinary font
    QColor textColour = Qt::black;
    QColor backColour = Qt::white;
    int backMode = 2;
    QPoint position;         // the current position of MoveTo/LineTo
};

// System colours by their old index (4 menu, 7 menu text, 13 selection, ...).
QColor sysColour(int index);
// An old colour number (0x00BBGGRR or a system colour).
QColor colourOf(qint64 value);
// The old colour number (0x00BBGGRR) of a colour.
qint64 colourNumber(const QColor& colour);

void SetDrawingTarget(DeviceContext* dc);
DeviceContext* DrawingTarget();
Pen CreateSolidPen(int width, const QColor& colour);
void DrawRect(int left, int top, int right, int bottom);
void DrawMenuText(int x, int y, Rect& rect, const QString& text, const QString& shortcut, int shortcutX,
                  const QColor& colour, bool centred, int xOffset);
void Draw3DRect(int x1, int y1, int x2, int y2, int style, bool sunken);
// `image` is drawn `width` by `height`; `type` 2 or more is an icon (its alpha
// is its mask), anything less a bitmap. A negative transparent colour becomes
// the colour of the picture's top-left pixel.
void DrawMenuPicture(const QImage& image, int type, const Rect& rect, bool disabled, bool colourWork, int mode, int dx,
                     int dy, int width, int height, qint64& transparent);
void BlitTransparent(const QImage& bitmap, int x, int y, int width, int height, int sourceX, int sourceY,
                     qint64& transparent, DeviceContext*& target);
void SelectMenuFont(bool select, DeviceContext* dc = nullptr, int which = 0, qint64 font = 0);
QFont MenuFont(int which);
// `window` is the handle of the window the bar belongs to; nothing is drawn
// when no window has that handle.
void DrawSideBarGradient(qint64 colour, const Rect& rect, qint64 window);
void DrawCheckMark(const Rect& rect, const QColor& colour, int unused, int left);

// The fonts that text side bars make and own, by handle.
qint64 CreateFontHandle(const QFont& font);
bool DeleteFontHandle(qint64 handle);
bool FontExists(qint64 handle);
QFont FontOf(qint64 handle);
int LiveFontCount();

// Pictures that picture side bars show, by handle.
qint64 CreatePictureHandle(const QImage& picture, bool icon);
QImage PictureOf(qint64 handle);
bool PictureIsIcon(qint64 handle);

// Forgets the target, the menu fonts and the saved font (tests).
void resetDrawingForTesting();

}
