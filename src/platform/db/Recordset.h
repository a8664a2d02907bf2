#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace db {

// What the screens use of a recordset: open on SQL, walk rows, read fields by
// name (Null stays Null), and add, edit or delete rows of a single table.
// Rows are read when it opens, so it never holds a lock on the file.
// Rows are writable when the statement is "SELECT * FROM <table> ...".
class Recordset {
public:
    Recordset(Database& db, const QString& sql, const QVariantList& params = {});

    bool EOF_() const { return rows_.isEmpty() || pos_ >= rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int RecordCount() const { return int(rows_.size()); }

    void MoveLast();
    void MoveNext();

    // Field of the current row; throws 3021 with no current row, 3265 for an unknown name.
    QVariant field(const QString& name) const;
    QVariant operator[](const QString& name) const { return field(name); }
    bool isNull(const QString& name) const { return field(name).isNull(); }
    // Null reads as empty text / zero.
    QString text(const QString& name) const;
    double number(const QString& name) const;
    qint64 integer(const QString& name) const;

    QStringList fieldNames() const { return columns_; }
    bool hasField(const QString& name) const;

    // Finds the first row (from the top) for which `match` is true and makes it current.
    bool findFirst(const std::function<bool(const Recordset&)>& match);

    void AddNew();
    void Edit();
    void setField(const QString& name, const QVariant& value);
    // Writes the pending AddNew or Edit; throws AppError and keeps nothing on failure.
    void Update();
    void CancelUpdate();
    void Delete();

    Database& database() const { return *db_; }

private:
    enum class EditMode { None, Adding, Editing };
    int columnIndex(const QString& name) const;
    void requireCurrent() const;

    DatabasePtr db_;         // keeps the file open while the rows are written back
    QString table_;          // empty when the rows cannot be written back
    QStringList columns_;    // without the hidden rowid column
    QHash<QString, int> index_;
    QVector<QVariantList> rows_;
    QVector<qint64> rowids_;
    int pos_ = 0;
    EditMode mode_ = EditMode::None;
    QHash<QString, QVariant> pending_;
};

}
