#include "grid/GridText.h"

#include <QFontMetrics>
#include <QHash>

namespace grid::text {

int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

namespace {

// One paragraph broken greedily at spaces; a word is never split. A line is
// broken before the word that would make it wider than `width`, measured whole.
// Measuring each candidate line is slow for long texts, so each word is
// measured once and the widths summed; only where the sum lies too close to
// `width` for the difference (kerning at the spaces, rounding) to be sure is
// the line measured whole. The breaks are therefore those of measuring every
// candidate line. `onLine` gets each line's start and length in the paragraph.
// The widths of the words wrapped last, for one font at a time: the texts of a
// grid repeat their words, and a word is measured once.
class WordWidths {
public:
    explicit WordWidths(const QFont& font) : fmf_(font) {
        const QString key = font.key();
        if (key != fontKey_) {
            fontKey_ = key;
            widths_.clear();
        }
        if (widths_.size() > 50000)
            widths_.clear();
    }
    const QFontMetricsF& metrics() const { return fmf_; }
    qreal operator()(const QString& word) {
        if (word.isEmpty())
            return 0;
        auto it = widths_.constFind(word);
        if (it == widths_.constEnd())
            it = widths_.insert(word, fmf_.horizontalAdvance(word));
        return it.value();
    }

private:
    QFontMetricsF fmf_;
    static inline QString fontKey_;
    static inline QHash<QString, qreal> widths_;
};

template <class OnLine>
void wrapParagraph(const QFontMetrics& fm, WordWidths& words, const QString& paragraph, int width, OnLine onLine) {
    const QFontMetricsF& fmf = words.metrics();
    const qreal space = fmf.horizontalAdvance(QLatin1Char(' '));
    // What one join of a word may differ from the sum of its parts.
    const qreal slack = 1.0 + fmf.height() / 8.0;
    qsizetype lineStart = 0, lineEnd = -1;   // the line so far; none before the first word
    qreal lineWidth = 0;                     // its estimated width
    qreal doubt = 0;                         // how far that estimate may be off
    qsizetype pos = 0;
    const qsizetype size = paragraph.size();
    while (pos <= size) {
        qsizetype next = paragraph.indexOf(QLatin1Char(' '), pos);
        if (next < 0)
            next = size;
        const QString word = paragraph.mid(pos, next - pos);
        const qreal wordWidth = words(word);
        if (lineEnd < 0) {
            lineEnd = next;
            lineWidth = wordWidth;
            doubt = 1.0;
        } else {
            const qreal estimate = lineWidth + space + wordWidth;
            const qreal candidateDoubt = doubt + slack;
            bool tooWide;
            qreal exact = -1;
            if (estimate + candidateDoubt < width)
                tooWide = false;
            else if (estimate - candidateDoubt > width + 1)
                tooWide = true;
            else {
                exact = fm.horizontalAdvance(paragraph.mid(lineStart, next - lineStart));
                tooWide = exact > width;
            }
            if (tooWide && lineEnd > lineStart) {
                onLine(lineStart, lineEnd - lineStart);
                lineStart = pos;
                lineEnd = next;
                lineWidth = wordWidth;
                doubt = 1.0;
            } else {
                lineEnd = next;
                if (exact >= 0) {
                    lineWidth = exact;
                    doubt = 1.0;
                } else {
                    lineWidth = estimate;
                    doubt = candidateDoubt;
                }
            }
        }
        pos = next + 1;
    }
    onLine(lineStart, lineEnd - lineStart);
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
    WordWidths words(font);
    QStringList lines;
    for (const QString& paragraph : paragraphs)
        wrapParagraph(fm, words, paragraph, width, [&](qsizetype at, qsizetype n) { lines << paragraph.mid(at, n); });
    return lines;
}

int lineCount(const QFont& font, const QString& text, int width, qint32 flags) {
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
    const QFontMetrics fm(font);
    WordWidths words(font);
    int lines = 0;
    for (const QString& paragraph : normal.split(QLatin1Char('\n')))
        wrapParagraph(fm, words, paragraph, width, [&](qsizetype, qsizetype) { ++lines; });
    return lines;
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
