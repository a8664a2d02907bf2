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

namespace {

// Where DrawBarcode39 puts everything, in the picture's pixels.
struct Symbol {
    std::vector<std::pair<int, int>> bars;   // each black bar's left edge and width
    int width = 0;
    int module = 0;
    int barsBottom = 0;
    QPointF textAt;   // the start of the text line's baseline
    QString text;
};

Symbol layOut(const QString& text, int height, const QFont& font) {
    Symbol s;
    s.text = text.toUpper();
    const QString coded = QChar(kStart) + s.text + QChar(kStop);
    const int b = std::max<long long>(1, ui::roundHalfEven(height / 40.0));
    const int textHeight = ui::textHeight(font);
    s.module = b;
    s.barsBottom = std::max<long long>(0, ui::roundHalfEven(height - 1.5 * textHeight));
    int x = 0;
    for (const QChar c : coded) {
        for (const QChar symbol : code39Pattern(c)) {
            x += b;   // the white module before each element
            const int modules = symbol == QLatin1Char('1') ? 1 : symbol == QLatin1Char('2') ? 2 : 0;
            if (modules > 0) {
                s.bars.emplace_back(x, modules * b);
                x += modules * b;
            }
        }
    }
    s.width = x + 2 * b;   // a white module, then the closing quiet module
    s.textAt = QPointF((s.width - ui::textWidth(font, s.text)) / 2.0,
                       s.barsBottom + 0.25 * textHeight + QFontMetrics(font).ascent());
    return s;
}

}

Barcode39 DrawBarcode39(const QString& text, int height, const QFont& font) {
    Barcode39 out;
    if (text.isEmpty() || height <= 0)
        return out;
    const Symbol symbol = layOut(text, height, font);
    // One row of the bars, then copied down: every bar runs the full height above the text.
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    std::vector<QRgb> row(size_t(symbol.width), white);
    for (const auto& [left, width] : symbol.bars)
        std::fill_n(row.begin() + left, width, black);
    out.image = QImage(symbol.width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.image.scanLine(y));
        if (y < symbol.barsBottom)
            std::copy(row.begin(), row.end(), line);
        else
            std::fill(line, line + row.size(), white);
    }
    {
        QPainter p(&out.image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(symbol.textAt, symbol.text);
    }
    out.module = symbol.module;
    out.barsBottom = symbol.barsBottom;
    return out;
}

void paintBarcode39(QPainter& painter, const QRectF& target, const QString& text, int height, const QFont& font) {
    if (text.isEmpty() || height <= 0 || target.isEmpty())
        return;
    const Symbol symbol = layOut(text, height, font);
    painter.save();
    // The picture's pixels onto the target.
    QTransform toTarget;
    toTarget.translate(target.left(), target.top());
    toTarget.scale(target.width() / symbol.width, target.height() / height);
    // The bars' edges fall on the device's own pixels, so that every bar of a
    // width prints as wide and none is greyed at its edge. The painter's own
    // coordinates, not its device's: on a window those start at the widget.
    const QTransform toDevice = toTarget * painter.combinedTransform();
    auto onDevice = [&](const QRectF& r) {
        const QRectF mapped = toDevice.mapRect(r);
        return QRectF(QPointF(std::round(mapped.left()), std::round(mapped.top())),
                      QPointF(std::round(mapped.right()), std::round(mapped.bottom())));
    };
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(onDevice(QRectF(0, 0, symbol.width, height)), Qt::white);
    for (const auto& [left, width] : symbol.bars)
        painter.fillRect(onDevice(QRectF(left, 0, width, symbol.barsBottom)), Qt::black);
    painter.restore();
    painter.save();
    painter.setWorldTransform(toTarget, true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(symbol.textAt, symbol.text);
    painter.restore();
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
