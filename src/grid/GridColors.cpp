#include "grid/GridColors.h"

#include "platform/ui/Drawing.h"

namespace grid::colors {

qint32 TranslateColor(qint32 color) {
    const quint32 v = quint32(color);
    if (v & 0x80000000u) {
        // System colours 0 to 24 are the ones the palette table maps.
        if ((v & 0x7FFFFF00u) != 0 || (v & 0xFF) > 24)
            return -1;
        const QColor c = ui::oleColor(qint64(v));
        return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
    }
    return qint32(v & 0x00FFFFFFu);
}

QColor toQColor(qint32 color) {
    const qint32 rgb = TranslateColor(color);
    if (rgb < 0)
        return QColor(Qt::black);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}
