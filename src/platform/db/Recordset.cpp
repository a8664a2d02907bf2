/*
 * Reads every row of a statement into memory when it opens, with a position over them. A statement
 * of the form SELECT * FROM one table, with no join, is rewritten to read each row's rowid too,
 * and only then can rows be written. AddNew or Edit starts a pending set of values, filled by
 * setField and keyed by lower-case column name. Update writes that set as an INSERT or an UPDATE
 * by rowid, then reads the row back into the cache. Delete removes a row by its rowid from both
 * the file and the cache.
 */
#include "platform/db/Recordset.h"

#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {
namespace {

// The hidden first column of a writable statement. It is never listed among the field names.
const QString RowIdColumn = QStringLiteral("__rowid__");

// Inner quotes are doubled, so a name such as a"b becomes "a""b".
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

}

// The pattern takes the table name bare or in double quotes. The name must be followed by a space
// or the end of the text, and no "join" may come after it. For example, "select * from Book where
// x" gives the table Book.
Recordset::Recordset(Database& db, const QString& sql, const QVariantList& params) : db_(db.shared_from_this()) {
    // "SELECT * FROM <table> ..." can be written back: read the rowid beside the row.
    static const QRegularExpression writable(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+("?)([A-Za-z_][A-Za-z0-9_]*)\1(?=\s|$)(?![\s\S]*\bjoin\b))"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = sql;
    const auto m = writable.match(sql);
    if (m.hasMatch()) {
        table_ = m.captured(2);
        // The pattern makes the first star the selected one. For example, "SELECT * FROM Book"
        // becomes "SELECT rowid AS __rowid__, * FROM Book".
        const int star = sql.indexOf(QLatin1Char('*'));
        text = sql.left(star) + QStringLiteral("rowid AS ") + RowIdColumn + QStringLiteral(", *") + sql.mid(star + 1);
    }

    // Read whole and reset at once, so the kept statement is free for the next Recordset.
    QSqlQuery& q = db_->runKept(text, params);

    const QSqlRecord record = q.record();
    // Skipping the rowid column keeps columns_, index_ and each row counted from the first visible
    // column.
    const int first = table_.isEmpty() ? 0 : 1;
    for (int i = first; i < record.count(); ++i) {
        const QString name = record.fieldName(i);   // a copy of the whole field each time: once
        columns_ << name;
        // A later column with the same lower-case name replaces an earlier one, so that name reads
        // the last such column.
        index_.insert(name.toLower(), i - first);
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(columns_.size());
        for (int i = first; i < record.count(); ++i)
            row << q.value(i);
        rows_ << row;
        // A read-only set keeps 0 for each row, so rowids_ stays the same length as rows_.
        rowids_ << (first ? q.value(0).toLongLong() : 0);
    }
    q.finish();
}

// On an empty set this gives -1, and any field read then throws.
void Recordset::MoveLast() { pos_ = int(rows_.size()) - 1; }
void Recordset::MoveNext() {
    if (pos_ < rows_.size())
        ++pos_;
}

int Recordset::columnIndex(const QString& name) const {
    const auto it = index_.find(name.toLower());
    if (it == index_.end())
        throw AppError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    return *it;
}

bool Recordset::hasField(const QString& name) const { return index_.contains(name.toLower()); }

void Recordset::requireCurrent() const {
    if (EOF_() || pos_ < 0)
        throw err::noCurrentRecord();
}

QVariant Recordset::field(const QString& name) const {
    const int i = columnIndex(name);
    // While adding or editing, a pending value wins. A field not yet set reads Null in a new row,
    // and the stored value in an edited row.
    if (mode_ != EditMode::None) {
        const auto it = pending_.find(columns_[i].toLower());
        if (it != pending_.end())
            return *it;
        if (mode_ == EditMode::Adding)
            return {};
    }
    requireCurrent();
    return rows_[pos_][i];
}

QString Recordset::text(const QString& name) const {
    const QVariant v = field(name);
    return v.isNull() ? QString() : v.toString();
}

double Recordset::number(const QString& name) const { return Val(field(name)); }
qint64 Recordset::integer(const QString& name) const { return qint64(Val(field(name))); }

bool Recordset::findFirst(const std::function<bool(const Recordset&)>& match) {
    // With no match, the earlier position is kept; an empty set returns false without calling
    // `match`.
    const int keep = pos_;
    for (pos_ = 0; pos_ < rows_.size(); ++pos_)
        if (match(*this))
            return true;
    pos_ = keep;
    return false;
}

void Recordset::AddNew() {
    if (table_.isEmpty())
        throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    // The position is left as it is: a new row joins the cache only once Update succeeds.
    mode_ = EditMode::Adding;
    pending_.clear();
}

void Recordset::Edit() {
    if (table_.isEmpty())
        throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    requireCurrent();
    mode_ = EditMode::Editing;
    pending_.clear();
}

void Recordset::setField(const QString& name, const QVariant& value) {
    if (mode_ == EditMode::None)
        throw AppError(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const int i = columnIndex(name);
    // columnIndex throws for an unknown name, so only real columns are ever pending.
    pending_.insert(columns_[i].toLower(), toSqlValue(value));
}

void Recordset::CancelUpdate() {
    mode_ = EditMode::None;
    pending_.clear();
}

void Recordset::Update() {
    if (mode_ == EditMode::None)
        throw AppError(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList names;
    QVariantList values;
    // The values are written in column order, and only the columns set since AddNew or Edit are
    // written.
    for (const QString& column : columns_) {
        const auto it = pending_.find(column.toLower());
        if (it != pending_.end()) {
            names << column;
            values << *it;
        }
    }
    qint64 rowid = 0;
    if (mode_ == EditMode::Adding) {
        QString sql;
        // AddNew with no field set inserts a row of the table's defaults.
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table_));
        } else {
            QStringList marks(names.size(), QStringLiteral("?"));
            QStringList q;
            for (const QString& n : names)
                q << quoted(n);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table_), q.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        // If this throws, the mode and pending values stay as they were, so the caller can try
        // again or cancel.
        db_->execute(sql, values);
        rowid = db_->lastInsertId();
    } else {
        // An Edit with nothing set runs no UPDATE but still reads the row back.
        rowid = rowids_[pos_];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << quoted(n) + QStringLiteral(" = ?");
            values << rowid;
            db_->execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(table_), sets.join(QStringLiteral(", "))), values);
        }
    }

    // Read the row back as the database stored it (defaults, conversions).
    Recordset fresh(*db_, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoted(table_)), {rowid});
    // When the row is no longer found, the cache stays as it was, but the edit still ends.
    if (!fresh.isEmpty()) {
        if (mode_ == EditMode::Adding) {
            const bool wasEmpty = rows_.isEmpty();
            rows_ << fresh.rows_.first();
            rowids_ << rowid;
            // The new row goes to the end of the cache and becomes current only when the set was
            // empty; otherwise the position does not move.
            if (wasEmpty)
                pos_ = 0;
        } else {
            rows_[pos_] = fresh.rows_.first();
        }
    }
    mode_ = EditMode::None;
    pending_.clear();
}

void Recordset::Delete() {
    if (table_.isEmpty())
        throw AppError(3027, QStringLiteral("Cannot update. Database or object is read-only."));
    requireCurrent();
    db_->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table_)), {rowids_[pos_]});
    // After the removal, the same position names the next row, or EOF when the last row was
    // deleted.
    rows_.remove(pos_);
    rowids_.remove(pos_);
}

}
