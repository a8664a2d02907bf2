#include "grid/GridText.h"

#include <QFontMetrics>

namespace grid::text {

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

namespace {

// One paragraph broken greedily at spaces; a word is never split.
void wrapParagraph(const QFontMetrics& fm, const QString& paragraph, int width, QStringList& out) {
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        const QString candidate = i == 0 ? words[i] : line + QLatin1Char(' ') + words[i];
        if (i > 0 && fm.horizontalAdvance(candidate) > width && !line.isEmpty()) {
            out << line;
            line = words[i];
        } else {
            line = candidate;
        }
    }
    out << line;
}

}  // namespace

QStringList layoutLines(const QFont& font, const QString& text, int width, qint32 flags) {
    if (text.isEmpty())
        return {};
    if (flags & DT_SINGLELINE) {
        QString one = text;
        one.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {one};
    }
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normal.split(QLatin1Char('\n'));
    if (!(flags & DT_WORDBREAK))
        return paragraphs;
    const QFontMetrics fm(font);
    QStringList lines;
    for (const QString& paragraph : paragraphs)
        wrapParagraph(fm, paragraph, width, lines);
    return lines;
}

int lineCount(const QFontMetrics& fm, const QString& text, int width, qint32 flags) {
    if (text.isEmpty())
        return 0;
    if (flags & DT_SINGLELINE)
        return 1;
    if (!(flags & DT_WORDBREAK)) {
        // Line breaks alone: CR LF, CR or LF each end a line.
        int lines = 1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\r') {
                ++lines;
                if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                    ++i;
            } else if (c == u'\n') {
                ++lines;
            }
        }
        return lines;
    }
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : normal.split(QLatin1Char('\n')))
        wrapParagraph(fm, paragraph, width, lines);
    return int(lines.size());
}

QRect calcRect(const QFont& font, const QString& text, const QRect& rect, qint32 flags) {
    const QStringList lines = layoutLines(font, text, rect.width(), flags);
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, fm.horizontalAdvance(line));
    QRect out = rect;
    out.setBottom(rect.top() + int(lines.size()) * fm.height() - 1);
    if (lines.size() <= 1 || widest > rect.width())
        out.setRight(rect.left() + widest - 1);
    return out;
}

QString FitTextWithEllipsis(const QFont& font, const QString& text, int width, int limit) {
    const QFontMetrics fm(font);
    QString s = text.trimmed();
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    QString result, line;
    int lines = 0;
    qsizetype breakAt = 0;
    const auto addLine = [&](const QString& l) {
        if (!result.isEmpty())
            result += QLatin1String("\r\n");
        result += l;
    };
    bool limitReached = false;
    for (const QChar ch : s) {
        line += ch;
        const bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_';
        if (!letter)
            breakAt = line.size();
        if (fm.horizontalAdvance(line) >= width && breakAt != 0) {
            addLine(line.left(breakAt).trimmed());
            line = line.mid(breakAt).trimmed();
            breakAt = 0;
            if (limit != -1)
                ++lines;
        }
        if (limit != -1 && lines == limit) {
            limitReached = true;
            break;
        }
    }
    if (limit == -1) {
        if (result.isEmpty())
            return line;
        if (!line.isEmpty())
            result += QLatin1String("\r\n") + line;
        return result;
    }
    if (!limitReached) {
        addLine(line.trimmed());
        return result;
    }
    if (!line.isEmpty())
        line = QLatin1Char(' ') + line.left(line.size() - 1);
    result += line;
    // Too short to keep anything before the dots: the dots alone.
    if (result.size() < 3)
        return QStringLiteral("...");
    return result.left(result.size() - 3).trimmed() + QStringLiteral("...");
}

}
