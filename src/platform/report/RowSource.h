#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace report {

// The rows a report draws, in the order given; columns are found by name
// without regard to case, as the print table's header columns are spelled both ways.
class RowSource {
public:
    RowSource() = default;
    explicit RowSource(const QStringList& columns);

    void addRow(const QVariantList& values);
    // Adds a row from named values; columns it does not name stay Null.
    void addRow(const QHash<QString, QVariant>& values);

    const QStringList& columns() const { return columns_; }
    bool hasColumn(const QString& column) const;
    int count() const { return int(rows_.size()); }
    // Null for an unknown column or row.
    QVariant value(int row, const QString& column) const;
    // The place of a column (-1 when unknown), and a value by that place: for
    // reading the same column of many rows.
    int indexOf(const QString& column) const;
    QVariant value(int row, int column) const;

private:
    QStringList columns_;
    QHash<QString, int> index_;   // lower-cased name -> position
    QVector<QVariantList> rows_;
};

}
