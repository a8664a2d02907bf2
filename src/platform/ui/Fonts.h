#pragma once

#include <QRect>
#include <QString>

class QFont;

namespace ui {

// The one way text is measured for drawing: the box the text takes at the
// origin with the given flags. Code that places text and tests that check
// where it went both measure through here, so they always agree.
QRect textExtent(const QFont& font, const QString& text, int flags = Qt::TextSingleLine);
int textWidth(const QFont& font, const QString& text, int flags = Qt::TextSingleLine);
int textHeight(const QFont& font);

// The family each named font falls back to when the machine lacks it.
QString fallbackFamily(const QString& family);

// The font of a box that shows the library's second language: `family` at
// `pointSize` when the machine has it; otherwise the box's own font, at the
// size of the other boxes, with an installed font for that family's script.
QFont localTextFont(const QString& family, int pointSize, const QFont& boxFont);

// Fixes the fallback of every family the screens and reports name, and of the
// generic families, to the Liberation fonts the install script brings, so a
// fresh machine and a well-used one draw the same. Called once at start.
void fixFontFallbacks();

}
