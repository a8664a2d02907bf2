/*
 * Converts the grid's colour values to RGB and mixes them. TranslateColor resolves system colours
 * through the platform palette. The blend, offset and lighten helpers build their result channel
 * by channel through rgb, and toQColor turns a value into a QColor for painting.
 */
#include "grid/GridColors.h"

#include "platform/ui/Drawing.h"

namespace grid::colors {

qint32 TranslateColor(qint32 color) {
    const quint32 v = quint32(color);
    // The top bit marks a system colour; any other value keeps only its low 24 bits, so 0x12345678
    // gives 0x345678.
    if (v & 0x80000000u) {
        // System colours 0 to 24 are the ones the palette table maps.
        if ((v & 0x7FFFFF00u) != 0 || (v & 0xFF) > 24)
            return -1;
        const QColor c = ui::oleColor(qint64(v));
        return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
    }
    return qint32(v & 0x00FFFFFFu);
}

namespace {
qint32 rgb(qint64 r, qint64 g, qint64 b) { return qint32(r + 256 * g + 65536 * b); }
}

qint32 BlendColors(qint32 a, qint32 b, qint32 alpha) {
    const auto channel = [&](int shift) {
        const double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
        // Example: alpha 128 with an A channel of 255 and a B channel of 0 gives 127 * 0 / 255 +
        // 128 * 255 / 255 = 128.
        return qint64(ui::roundHalfEven((255.0 - alpha) * cb / 255.0 + alpha * ca / 255.0));
    };
    return rgb(channel(0), channel(8), channel(16));
}

qint32 OffsetColor(qint32 color, qint16 amount) {
    const qint32 c = TranslateColor(color);
    const auto channel = [&](int shift) { return qint64(qBound(0, ((c >> shift) & 0xFF) + amount, 255)); };
    return rgb(channel(0), channel(8), channel(16));
}

qint32 LightenColor(qint32 color, qint32 amount) {
    const qint64 v = color;
    qint64 channels[3] = {v & 0xFF, (v / 256) % 256, (v / 65536) % 256};
    for (qint64& c : channels) {
        c += amount;
        if (amount > 0 && c > 255)
            c = 255;
        if (amount < 0 && c < 0)
            c = 0;
    }
    return rgb(channels[0], channels[1], channels[2]);
}

QColor toQColor(qint32 color) {
    const qint32 rgb = TranslateColor(color);
    if (rgb < 0)
        return QColor(Qt::black);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}
