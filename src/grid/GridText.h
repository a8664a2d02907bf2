#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>

// Text layout in the manner of the old DrawText call, over QFontMetrics: the
// flags the grid uses, line breaking at word ends, and "..." for cut texts.
namespace grid::text {

enum DrawTextFlag : qint32 {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};

// The height of one line of text in a font (what the old surface called TextHeight).
int lineHeight(const QFont& font);
// The width of a text on one line.
int textWidth(const QFont& font, const QString& text);

// The lines a text takes: broken at line breaks unless single-line, and with
// word breaking at the rectangle's width (a word wider than that stays whole).
QStringList layoutLines(const QFont& font, const QString& text, int width, qint32 flags);

// How many lines layoutLines gives, measuring only when words must be broken.
int lineCount(const QFont& font, const QString& text, int width, qint32 flags);

// DT_CALCRECT: the rectangle that bounds the text, grown down from `rect`'s top
// (and its right edge set to the widest line, or to the longest word when that
// is wider than the rectangle).
QRect calcRect(const QFont& font, const QString& text, const QRect& rect, qint32 flags);

// Breaks a text into lines no wider than `width` (CR LF between them); with a
// line limit, the text is cut after that many lines and ends in "...".
QString FitTextWithEllipsis(const QFont& font, const QString& text, int width, int limit);

}
