#pragma once

#include <QString>
#include <QStringList>

// Texts a workbook's XML cannot carry as they stand, or that look like its
// escapes, dates or numbers: each must come back from an export exactly as it
// went out. Line breaks are left out: a cell reads each as one LF.
inline QStringList awkwardTexts() {
    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        if (c != u'\n' && c != u'\r')
            controls += QChar(c);
    return {
        QStringLiteral("a") + QChar(0) + QStringLiteral("b after a NUL"),
        QString(QChar(0)),
        QStringLiteral("a_x0041_b"),
        QStringLiteral("_x000D_"),
        QStringLiteral("_x005F_"),
        QStringLiteral("_x005F_x0041_"),
        QStringLiteral("__x0041__x0042__"),
        QStringLiteral("_x00e9_ _xABCD_ _x0041 _x00G1_ _x00410_ _x+041_ _x 041_"),
        QStringLiteral("controls ") + controls,
        QString(QChar(0xFFFE)) + QChar(0xFFFF),
        QString::fromUtf8("Zoë Kraków 😀 𝄞 தமிழ்"),
        QStringLiteral("<tag> & \"quotes\" 'apos' ]]> &amp;"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("=SUM(A1:A2)"),
        QStringLiteral("00123"),
        QStringLiteral("1e5"),
        QStringLiteral("TRUE"),
        QStringLiteral("#N/A"),
        QStringLiteral("2024-03-05"),
        QStringLiteral("O'Brien #3 %_*?[a]"),
    };
}
