#pragma once

// Titles in the scripts an Indian school types, and a check that a font draws
// them with real glyphs rather than the empty box of a missing one.
#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

#include <vector>

struct ScriptTitle {
    const char* script;
    const char* fontconfigLang;   // as `fc-list :lang=` names it
    QString title;
};

inline const std::vector<ScriptTitle>& indianScriptTitles() {
    static const std::vector<ScriptTitle> titles = {
        {"Devanagari", "hi", QStringLiteral("प्रेमचंद की कहानियाँ")},
        {"Gurmukhi", "pa", QStringLiteral("ਪੰਜਾਬੀ ਲੋਕ ਕਹਾਣੀਆਂ")},
        {"Tamil", "ta", QStringLiteral("திருக்குறள் விளக்கம்")},
        {"Bengali", "bn", QStringLiteral("গীতাঞ্জলি কবিতা")},
        {"Gujarati", "gu", QStringLiteral("સરસ્વતીચંદ્ર ભાગ ૧")},
        {"Kannada", "kn", QStringLiteral("ಕನ್ನಡ ಜಾನಪದ ಕಥೆಗಳು")},
        {"Malayalam", "ml", QStringLiteral("രണ്ടാമൂഴം നോവൽ")},
        {"Telugu", "te", QStringLiteral("వేయిపడగలు నవల")},
        {"Odia", "or", QStringLiteral("ଓଡ଼ିଆ ଲୋକ ଗଳ୍ପ")},
    };
    return titles;
}

// How many glyphs of `text` in `font` are the missing-glyph box (glyph 0),
// after the font fallback the screens and the printouts go through.
inline int emptyBoxGlyphs(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int boxes = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            boxes += glyph == 0 ? 1 : 0;
    return boxes;
}
