#include "printing/Barcode39.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace printing {

namespace {

// Start and stop are written around the text as these two codes, so a "*" typed
// in the text still draws its own pattern where it stands.
constexpr char16_t kStart = 1;
constexpr char16_t kStop = 2;
constexpr const char* kStartStop = "1 1221";

const QHash<char16_t, QString>& patterns() {
    static const QHash<char16_t, QString> table = {
        {u'0', "11 221"}, {u'1', "21 112"}, {u'2', "12 112"}, {u'3', "22 111"}, {u'4', "11 212"},
        {u'5', "21 211"}, {u'6', "12 211"}, {u'7', "11 122"}, {u'8', "21 121"}, {u'9', "12 121"},
        {u'A', "211 12"}, {u'B', "121 12"}, {u'C', "221 11"}, {u'D', "112 12"}, {u'E', "212 11"},
        {u'F', "122 11"}, {u'G', "111 22"}, {u'H', "211 21"}, {u'I', "121 21"}, {u'J', "112 21"},
        {u'K', "2111 2"}, {u'L', "1211 2"}, {u'M', "2211 1"}, {u'N', "1121 2"}, {u'O', "2121 1"},
        {u'P', "1221 1"}, {u'Q', "1112 2"}, {u'R', "2112 1"}, {u'S', "1212 1"}, {u'T', "1122 1"},
        {u'U', "2 1112"}, {u'V', "1 2112"}, {u'W', "2 2111"}, {u'X', "1 1212"}, {u'Y', "2 1211"},
        {u'Z', "1 2211"}, {u'-', "1 1122"}, {u'.', "2 1121"}, {u' ', "1 2121"}, {u'*', kStartStop},
        {u'$', "1 1 1 11"}, {u'/', "1 1 11 1"}, {u'+', "1 11 1 1"}, {u'%', "11 1 1 1"},
        {kStart, kStartStop}, {kStop, kStartStop},
    };
    return table;
}

}

QString code39Pattern(QChar c) { return patterns().value(c.unicode()); }

Barcode39 DrawBarcode39(const QString& text, int height, const QFont& font) {
    Barcode39 out;
    if (text.isEmpty() || height <= 0)
        return out;
    const QString upper = text.toUpper();
    const QString coded = QChar(kStart) + upper + QChar(kStop);

    const int b = std::max<long long>(1, ui::roundHalfEven(height / 40.0));
    const int textHeight = ui::textHeight(font);
    const int textWidth = ui::textWidth(font, upper);
    const int barsBottom = std::max<long long>(0, ui::roundHalfEven(height - 1.5 * textHeight));

    // Room for 16.5 modules per character, so a long text is never cut off.
    QImage canvas(std::max(1, int(std::ceil(coded.size() * 16.5 * b)) + b), height, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    int pen = 0;
    {
        QPainter p(&canvas);
        auto box = [&](int modules, const QColor& colour) {
            p.fillRect(QRect(pen, 0, modules * b, barsBottom), colour);
            pen += modules * b;
        };
        for (const QChar c : coded) {
            for (const QChar symbol : code39Pattern(c)) {
                box(1, Qt::white);
                if (symbol == QLatin1Char('1'))
                    box(1, Qt::black);
                else if (symbol == QLatin1Char('2'))
                    box(2, Qt::black);
            }
        }
        box(1, Qt::white);
    }

    out.image = canvas.copy(0, 0, pen + b, height);
    {
        QPainter p(&out.image);
        p.setFont(font);
        p.setPen(Qt::black);
        const double x = (out.image.width() - textWidth) / 2.0;
        const double top = barsBottom + 0.25 * textHeight;
        p.drawText(QPointF(x, top + QFontMetrics(font).ascent()), upper);
    }
    out.module = b;
    out.barsBottom = barsBottom;
    return out;
}

}
