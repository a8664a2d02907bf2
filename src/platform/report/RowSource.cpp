#include "platform/report/RowSource.h"

namespace report {

RowSource::RowSource(const QStringList& columns) : columns_(columns) {
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toLower(), i);
}

void RowSource::addRow(const QVariantList& values) {
    QVariantList row = values;
    while (row.size() < columns_.size())
        row << QVariant();
    rows_ << row;
}

void RowSource::addRow(const QHash<QString, QVariant>& values) {
    QVariantList row(columns_.size());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int i = indexOf(it.key());
        if (i >= 0)
            row[i] = it.value();
    }
    rows_ << row;
}

bool RowSource::hasColumn(const QString& column) const { return indexOf(column) >= 0; }

int RowSource::indexOf(const QString& column) const { return index_.value(column.toLower(), -1); }

QVariant RowSource::value(int row, const QString& column) const { return value(row, indexOf(column)); }

QVariant RowSource::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return {};
    return rows_[row][column];
}

}
