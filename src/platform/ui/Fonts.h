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

// Fixes the fallback of every family the screens and reports name, and of the
// generic families, to the Liberation fonts the install script brings, so a
// fresh machine and a well-used one draw the same. Called once at start.
void fixFontFallbacks();

}
