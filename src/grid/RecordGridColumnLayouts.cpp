#include "grid/RecordGrid.h"

#include "grid/GridConvert.h"
#include "grid/GridError.h"
#include "grid/RecordGridEvents.h"
#include "platform/system/UserSettings.h"

#include <cfloat>
#include <cmath>

// The column layout a host keeps per user: the display order under the keys
// "Count" (the highest column index) and 0, 1, ... (display positions), the
// widths under W0, W1, ... (column indexes), all as decimal text.
namespace grid {

void RecordGrid::ColOrderSave(const QString& UniqueGridName) {
    if (Cols() == 0)
        throw GridError(gerr::OutOfRange);
    sys::setUserSetting(UniqueGridName, QStringLiteral("Count"), QString::number(Cols() - 1));
    for (qint32 p = 0; p < Cols(); ++p)
        sys::setUserSetting(UniqueGridName, QString::number(p), QString::number(t_.ColumnOrder[size_t(p)]));
}

// A saved order is taken only when it belongs to as many columns as the grid
// has and names each of them once; anything else (an edited or stale store)
// leaves the order as it is.
void RecordGrid::ColOrderLoad(const QString& UniqueGridName) {
    const qint32 count = conv::toInt32(conv::rVal(sys::userSetting(UniqueGridName, QStringLiteral("Count"))));
    if (Cols() == 0)
        throw GridError(gerr::OutOfRange);
    if (count != Cols() - 1)
        return;
    std::vector<qint32> order(static_cast<size_t>(Cols()));
    std::vector<bool> seen(static_cast<size_t>(Cols()), false);
    for (qint32 p = 0; p < Cols(); ++p) {
        const QString key = QString::number(p);
        const qint32 col = conv::toInt32(conv::rVal(sys::userSetting(UniqueGridName, key, key)));
        if (col < 0 || col >= Cols() || seen[size_t(col)])
            return;
        seen[size_t(col)] = true;
        order[size_t(p)] = col;
    }
    t_.ColumnOrder = std::move(order);
    RefreshIfRedraw();
    raise([](RecordGridEvents& e) { e.ColumnOrderChanged(0, 0); });
}

void RecordGrid::ColOrderRestore(const QString& UniqueGridName) {
    Q_UNUSED(UniqueGridName)
    if (Cols() == 0)
        throw GridError(gerr::OutOfRange);
    if (Cols() == 1)
        return;
    for (qint32 p = 0; p < Cols(); ++p)
        t_.ColumnOrder[size_t(p)] = p;
    // Places and columns now coincide: the column at the place last navigated
    // to becomes current (nothing moves when it is hidden; with no such place
    // the grid is left without a current column, as RowColSet does with -1).
    RowColSet(-1, LastNavColumn);
    RefreshIfRedraw();
    raise([](RecordGridEvents& e) { e.ColumnOrderChanged(0, 0); });
}

void RecordGrid::ColWidthsSave(const QString& UniqueGridName) {
    if (Cols() == 0)
        throw GridError(gerr::OutOfRange);
    for (qint32 i = 0; i < Cols(); ++i)
        sys::setUserSetting(UniqueGridName, QStringLiteral("W") + QString::number(i), conv::singleToText(ColWidth(i)));
}

void RecordGrid::ColWidthsLoad(const QString& UniqueGridName) {
    if (Cols() == 0)
        throw GridError(gerr::OutOfRange);
    for (qint32 i = 0; i < Cols(); ++i) {
        const QString text =
            sys::userSetting(UniqueGridName, QStringLiteral("W") + QString::number(i), conv::singleToText(ColWidth(i)));
        const double width = conv::rVal(text);
        if (!std::isfinite(width) || std::fabs(width) > double(FLT_MAX))
            throw GridError(gerr::Overflow);
        // No layout saved a negative width; taking one from an edited store would
        // leave the grid unable to paint its columns.
        if (width >= 0)
            setColWidth(i, float(width));
    }
}

}
