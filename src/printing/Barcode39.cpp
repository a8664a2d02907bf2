#include "printing/Barcode39.h"

#include "platform/ui/Drawing.h"
#include "platform/ui/Fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

    // One row of the bars, then copied down: every bar runs the full height
    // above the text, and each character takes at most 16.5 modules.
    std::vector<QRgb> row;
    row.reserve(size_t(std::ceil(coded.size() * 16.5 * b)) + size_t(2 * b));
    auto box = [&](int modules, QRgb colour) { row.insert(row.end(), size_t(modules * b), colour); };
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (const QChar c : coded) {
        for (const QChar symbol : code39Pattern(c)) {
            box(1, white);
            if (symbol == QLatin1Char('1'))
                box(1, black);
            else if (symbol == QLatin1Char('2'))
                box(2, black);
        }
    }
    box(1, white);
    box(1, white);   // the closing quiet module

    out.image = QImage(int(row.size()), height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(y));
        if (y < barsBottom)
            std::copy(row.begin(), row.end(), line);
        else
            std::fill(line, line + row.size(), white);
    }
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

QByteArray windowsBitmap(const QImage& picture) {
    const QImage image = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const qsizetype headers = 14 + 40;
    QByteArray bytes(headers + rowBytes * height, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, out + at); };
    auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, out + at); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, quint32(bytes.size()));
    put32(10, quint32(headers));
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));   // positive: the rows run from the bottom up
    put16(26, 1);
    put16(28, 24);
    put32(34, quint32(rowBytes * height));
    put32(38, quint32(image.dotsPerMeterX()));
    put32(42, quint32(image.dotsPerMeterY()));
    const uchar* before = nullptr;
    for (int y = 0; y < height; ++y) {
        const uchar* source = image.constScanLine(height - 1 - y);
        uchar* row = out + headers + rowBytes * y;
        // The bars make most rows of a barcode alike: a row like the one before is copied.
        if (before && std::memcmp(source, before, size_t(width) * 4) == 0) {
            std::memcpy(row, row - rowBytes, size_t(width) * 3);
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(source);
            for (int x = 0; x < width; ++x) {
                *row++ = uchar(qBlue(in[x]));
                *row++ = uchar(qGreen(in[x]));
                *row++ = uchar(qRed(in[x]));
            }
        }
        before = source;
    }
    return bytes;
}

}
