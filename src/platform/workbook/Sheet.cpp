#include "platform/workbook/Sheet.h"

#include "platform/system/AppError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace wb {

Sheet::Text Sheet::addText(QByteArrayView utf8) {
    // Every workbook part is bounded far below this; a text past it is a fault here.
    if (qint64(texts_.size()) + utf8.size() > qint64(std::numeric_limits<quint32>::max()))
        throw std::length_error("sheet texts exceed their store");
    const Text text{quint32(texts_.size()), quint32(utf8.size())};
    // Within the room taken, a plain copy; appending takes a slower general path.
    if (texts_.size() + utf8.size() <= texts_.capacity()) {
        const qsizetype at = texts_.size();
        texts_.resize(at + utf8.size());
        if (!utf8.isEmpty())
            std::memcpy(texts_.data() + at, utf8.data(), size_t(utf8.size()));
    } else {
        texts_.append(utf8.data(), utf8.size());
    }
    return text;
}

void Sheet::reserve(qsizetype cells, qsizetype textBytes) {
    cells_.reserve(cells);
    texts_.reserve(textBytes);
}

void Sheet::setCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns || text.isEmpty())
        return;
    setCell(row, column, addText(text.toUtf8()));
}

void Sheet::setCell(int row, int column, Text text) {
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns || text.size == 0)
        return;
    const Cell cell{quint32(row), quint16(column), 0, text};
    if (!cells_.empty()) {
        const quint64 last = key(cells_.back());
        if (last == key(cell)) {
            cells_.back() = cell;
            return;
        }
        if (last > key(cell))
            ordered_ = false;
    }
    cells_.push_back(cell);
    lastRow_ = std::max(lastRow_, row);
}

void Sheet::arrange() const {
    if (ordered_)
        return;
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return key(a) < key(b); });
    // Of cells set twice the last one stands.
    size_t kept = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && key(cells_[i]) == key(cells_[i + 1]))
            continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    ordered_ = true;
}

const Sheet::Cell* Sheet::find(int row, int column) const {
    if (row < 1 || column < 1 || row > MaxRows || column > MaxColumns)
        return nullptr;
    arrange();
    const quint64 wanted = key(quint32(row), quint32(column));
    const auto at = std::lower_bound(cells_.cbegin(), cells_.cend(), wanted,
                                     [](const Cell& c, quint64 k) { return key(c) < k; });
    return at != cells_.cend() && key(*at) == wanted ? &*at : nullptr;
}

qsizetype Sheet::cellCount() const {
    arrange();
    return qsizetype(cells_.size());
}

QString Sheet::cell(int row, int column) const {
    const Cell* c = find(row, column);
    return c ? QString::fromUtf8(texts_.constData() + c->text.offset, c->text.size) : QString();
}

void Sheet::markError(int row, int column) {
    if (!cells_.empty() && key(cells_.back()) == key(quint32(row), quint32(column))) {
        cells_.back().error = 1;
        return;
    }
    if (const Cell* c = find(row, column))
        const_cast<Cell*>(c)->error = 1;
}

bool Sheet::isError(int row, int column) const {
    const Cell* c = find(row, column);
    return c && c->error;
}

QString Sheet::valueText(int row, int column) const {
    if (isError(row, column))
        throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
    return cell(row, column);
}

}
