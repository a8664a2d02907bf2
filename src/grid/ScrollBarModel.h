#pragma once

#include <QtGlobal>

namespace grid {

// One scroll bar as the old window system kept it: a range whose maximum
// includes the page, the page, and a position kept within min .. max - page + 1.
struct ScrollBarModel {
    qint32 nMin = 0;
    qint32 nMax = 0;
    qint32 nPage = 0;
    qint32 nPos = 0;

    qint32 lastReachable() const { return qint32(qMax<qint64>(nMin, qint64(nMax) - qMax(nPage, 1) + 1)); }
    void clampPos() { nPos = qBound(nMin, nPos, lastReachable()); }
    // A new page that keeps the last reachable position where it was (the
    // caller checks that the maximum stays within 32 bits).
    void setLargeChange(qint32 page) {
        nMax = qint32(qint64(nMax) - nPage + page);
        nPage = page;
        clampPos();
    }
    void setRange(qint32 minimum, qint32 maximum) {
        nMin = minimum;
        nMax = maximum;
        clampPos();
    }
    void setPos(qint32 pos) {
        nPos = pos;
        clampPos();
    }
};

}
