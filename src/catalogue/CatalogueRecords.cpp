/*
 * Reads and writes rows of the Book and Magazine tables for the catalogue screens, each function
 * taking the database handle and picking its table through tableOf. Inserts, updates, deletes and
 * clipboard writes each run inside a db::Transaction that is committed after their last statement.
 * Column names from callers pass through db.column for the table before they are quoted into SQL.
 * Book saves also store AccessionValue, the numeric form of the accession number, and the proposed
 * numbers and the default list order read it back. The list search builds its WHERE from the
 * session and two prefix conditions, and listRows adds the ORDER BY.
 */
#include "catalogue/CatalogueRecords.h"

#include "core/Procedures.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/QueryListModel.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace catalogue {

namespace {

// Double quotes make the name an SQL identifier, as "Date" is written by hand in lastBill.
QString quoted(const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); }

QString checkedColumn(db::Database& db, Kind kind, const QString& column) { return db.column(tableOf(kind), column); }

// True when the query yields at least one row; only the first row is read.
bool hasRows(db::Database& db, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = db.query(sql, params);
    return q.next();
}

}

// Any kind other than Book maps to Magazine.
QString tableOf(Kind kind) { return kind == Kind::Book ? QStringLiteral("Book") : QStringLiteral("Magazine"); }

QString displayText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return core::plainNumber(value.toDouble());
    default:
        return value.toString();
    }
}

// Both tables keep their key in a column named BookID, Magazine included.
qint64 nextKey(db::Database& db, Kind kind) {
    return db.nextKey(tableOf(kind), QStringLiteral("BookID"));
}

namespace {
// The last accession number by numeric value, with the larger BookID breaking ties between equal
// values; empty when Book has no rows.
std::optional<QString> lastAccessionNo(db::Database& db) {
    // Kept prepared: every Add asks.
    const QVariant last = db.scalar(QStringLiteral("SELECT AccessionNo FROM Book ORDER BY AccessionValue DESC, BookID DESC LIMIT 1"));
    if (!last.isValid())
        return std::nullopt;
    return last.toString();
}
}

// With a last number of "41", db::Val gives 41, plus 1 is 42, and rounding leaves "42"; a sum of
// 8.5 would round half to even to 8.
QString proposedAccessionNo(db::Database& db) {
    const auto last = lastAccessionNo(db);
    if (!last)
        return QStringLiteral("1");
    return QString::number(ui::roundHalfEven(db::Val(*last) + 1));
}

// Commas are stripped and spaces trimmed before the text is read as a double, so "1,204" reads as
// 1204 and "1205" is proposed. No rounding happens on this path. A text that does not convert,
// such as "A12", falls back to the Add rule.
QString proposedPastedAccessionNo(db::Database& db) {
    const auto last = lastAccessionNo(db);
    if (!last)
        return QStringLiteral("1");
    bool ok = false;
    const double number = QString(*last).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    if (!ok)
        return QString::number(ui::roundHalfEven(db::Val(*last) + 1));
    return core::plainNumber(number + 1);
}

// An empty Magazine table gives a Null MAX and so "1"; otherwise the maximum is read as a double
// and 1 is added.
QString proposedSerialNo(db::Database& db) {
    const QVariant max = db.scalar(QStringLiteral("SELECT MAX(AccessionNo) FROM Magazine"));
    return max.isNull() ? QStringLiteral("1") : core::plainNumber(max.toDouble() + 1);
}

QStringList columnList(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

// With a session the row must also carry that SessionID, so a key of another session reads as
// absent. Only the first matching row is read, and each of its columns becomes an entry under the
// field name the query reports.
std::optional<Record> readRow(db::Database& db, Kind kind, qint64 key, std::optional<qint64> session) {
    QString sql = QStringLiteral("SELECT * FROM ") + tableOf(kind) + QStringLiteral(" WHERE BookID = ?");
    QVariantList params{key};
    if (session) {
        sql += QStringLiteral(" AND SessionID = ?");
        params << *session;
    }
    QSqlQuery q = db.query(sql, params);
    if (!q.next())
        return std::nullopt;
    Record row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), q.value(i));
    return row;
}

namespace {
// Every save writes the session's id and name over any the caller passed. For books, an
// AccessionNo key, matched without regard to case, adds AccessionValue from schema::accessionValue
// so the numeric order column follows the text; values without AccessionNo leave AccessionValue
// untouched.
void stamp(Kind kind, Record& values, qint64 sessionId, const QString& sessionName) {
    values.insert(QStringLiteral("SessionID"), sessionId);
    values.insert(QStringLiteral("SessionName"), sessionName);
    if (kind != Kind::Book)
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(QLatin1String("AccessionNo"), Qt::CaseInsensitive) == 0) {
            values.insert(QStringLiteral("AccessionValue"), schema::accessionValue(it.value()));
            return;
        }
}
}

// The key is allocated inside the same transaction as the insert, and any BookID the caller passed
// is replaced by it. Columns and placeholders are built in one loop over the hash, so names and
// bound values stay paired whatever order the hash iterates in.
qint64 saveNew(db::Database& db, Kind kind, Record values, qint64 sessionId, const QString& sessionName) {
    db::Transaction tx(db);
    const qint64 key = nextKey(db, kind);
    values.insert(QStringLiteral("BookID"), key);
    stamp(kind, values, sessionId, sessionName);
    QStringList columns, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << quoted(checkedColumn(db, kind, it.key()));
        marks << QStringLiteral("?");
        params << it.value();
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(tableOf(kind), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               params);
    tx.commit();
    return key;
}

// BookID is removed first, so an update never changes the key. The existence check and the UPDATE
// share one transaction; when the row is gone, err::noCurrentRecord is thrown before any write.
// The key is appended last to match the WHERE placeholder that follows the SET list.
void updateRow(db::Database& db, Kind kind, qint64 key, Record values, qint64 sessionId, const QString& sessionName) {
    values.remove(QStringLiteral("BookID"));
    stamp(kind, values, sessionId, sessionName);
    db::Transaction tx(db);
    if (!hasRows(db, QStringLiteral("SELECT 1 FROM ") + tableOf(kind) + QStringLiteral(" WHERE BookID = ?"), {key}))
        throw err::noCurrentRecord();
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << quoted(checkedColumn(db, kind, it.key())) + QStringLiteral(" = ?");
        params << it.value();
    }
    params << key;
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE BookID = ?").arg(tableOf(kind), sets.join(QStringLiteral(", "))),
               params);
    tx.commit();
}

// The voucher check runs inside the delete's transaction; a refusal returns before commit, so
// nothing is deleted. Magazines are deleted without any check.
bool deleteRow(db::Database& db, Kind kind, qint64 key) {
    db::Transaction tx(db);
    if (kind == Kind::Book && bookHasVouchers(db, key))
        return false;
    db.execute(QStringLiteral("DELETE FROM ") + tableOf(kind) + QStringLiteral(" WHERE BookID = ?"), {key});
    tx.commit();
    return true;
}

// LIMIT 1 stops at the first voucher naming the copy.
bool bookHasVouchers(db::Database& db, qint64 bookId) {
    return hasRows(db, QStringLiteral("SELECT 1 FROM Voucher WHERE BookID = ? LIMIT 1"), {bookId});
}

// Built on the first call and kept for the program's life; its names are the same keys
// availableLoanValues fills.
const QStringList& bookLoanColumns() {
    static const QStringList columns{QStringLiteral("Status"), QStringLiteral("IssueID"), QStringLiteral("Name"),
                                     QStringLiteral("RollNo"), QStringLiteral("CardID"), QStringLiteral("CardNo"),
                                     QStringLiteral("IssueDate")};
    return columns;
}

// Status "Available", the numeric loan fields 0 and the text fields empty, one entry for each of
// bookLoanColumns.
Record availableLoanValues() {
    return Record{{QStringLiteral("Status"), QStringLiteral("Available")},
                  {QStringLiteral("IssueID"), 0},
                  {QStringLiteral("Name"), QString()},
                  {QStringLiteral("RollNo"), 0},
                  {QStringLiteral("CardID"), 0},
                  {QStringLiteral("CardNo"), 0},
                  {QStringLiteral("IssueDate"), QString()}};
}

// The table is emptied before the insert, so after a Copy it holds one row: the key and the table
// name of that Copy.
void copyToClipboard(db::Database& db, Kind kind, qint64 key) {
    db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM CatalogueClipboard"));
    db.execute(QStringLiteral("INSERT INTO CatalogueClipboard (ClassID, ClassName) VALUES (?, ?)"), {key, tableOf(kind)});
    tx.commit();
}

// A key comes back only when the stored table name is this screen's table, so a Copy made on the
// periodicals screen gives no key on the book screen. finish releases the kept statement's results
// before it is run again.
std::optional<qint64> clipboardKey(db::Database& db, Kind kind) {
    QSqlQuery& q = db.runKept(QStringLiteral("SELECT ClassID, ClassName FROM CatalogueClipboard LIMIT 1"));
    std::optional<qint64> key;
    if (q.next() && q.value(1).toString() == tableOf(kind))
        key = q.value(0).toLongLong();
    q.finish();
    return key;
}

// The column's kind, looked up for the table, is passed on so the condition can depend on it; only
// the SQL and its bound values are returned.
Condition prefixCondition(db::Database& db, Kind kind, const QString& column, const QString& text) {
    const QString name = checkedColumn(db, kind, column);
    const db::PrefixCondition c = db::prefixCondition(quoted(name), text, db::columnKind(tableOf(kind), name));
    return {c.sql, c.params};
}

// The SELECT lists the asked columns first and in order, then the order column when it is not
// among them, then BookID when missing, so listRows can read the asked columns by position.
ListQuery listQuery(db::Database& db, Kind kind, const ListSearch& search, const QStringList& columns) {
    const QString searched[] = {checkedColumn(db, kind, search.field1), checkedColumn(db, kind, search.field2)};
    const db::PrefixCondition criteria[] = {
        db::prefixCondition(quoted(searched[0]), search.text1, db::columnKind(tableOf(kind), searched[0])),
        db::prefixCondition(quoted(searched[1]), search.text2, db::columnKind(tableOf(kind), searched[1]))};
    QStringList selected;
    for (const QString& c : columns)
        selected << quoted(checkedColumn(db, kind, c));
    ListQuery list;
    // Magazine stores no AccessionValue, so the same name is computed as VAL(AccessionNo) for its
    // list.
    if (search.orderBy.isEmpty()) {
        // The numeric value of the accession number comes with each row, so a
        // saved row finds its place; an index on the same expression serves the order.
        selected << (kind == Kind::Book ? QStringLiteral("AccessionValue") : QStringLiteral("VAL(AccessionNo) AS AccessionValue"));
        list.order << QStringLiteral("AccessionValue");
    } else {
        list.order << checkedColumn(db, kind, search.orderBy);
        if (!columns.contains(list.order.first(), Qt::CaseInsensitive))
            selected << quoted(list.order.first());
    }
    if (!columns.contains(QStringLiteral("BookID"), Qt::CaseInsensitive))
        selected << QStringLiteral("BookID");
    // The copies' accession order has an index that holds the session and the
    // title: a common start walks it until the first page is full, a rare one
    // is read whole by its own index and sorted. Other lists read the typed
    // start's range and sort it; the session's index is kept out of the
    // planner's way then ("+" makes the column no index candidate).
    const bool walkable = kind == Kind::Book && search.orderBy.isEmpty();
    const db::PrefixCondition* driving = nullptr;
    // At most one condition drives, the first that qualifies. Off the walkable list any ranged
    // condition qualifies; on it, a ranged condition qualifies only when db::fewEnoughToSort
    // judges its range small against the first page's row count, with Title estimated by index
    // entries and other fields by rows.
    for (int i = 0; i < 2; ++i)
        if (!driving && criteria[i].ranged &&
            (!walkable || db::fewEnoughToSort(db, tableOf(kind), criteria[i], ui::QueryListModel::firstReadRows(),
                                              searched[i].compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0
                                                  ? db::Walk::ReadsEntries
                                                  : db::Walk::ReadsRows)))
            driving = &criteria[i];
    // When narrowed, the session test gets the "+" and the list is flagged sorted, which makes
    // listRows put "+" before the order columns as well.
    const bool narrowed = walkable ? driving != nullptr : criteria[0].ranged || criteria[1].ranged;
    QStringList where{narrowed ? QStringLiteral("+SessionID = ?") : QStringLiteral("SessionID = ?")};
    list.params = QVariantList{search.sessionId};
    list.sorted = narrowed;
    // On the walkable list a condition that does not drive adds only its filterSql; elsewhere each
    // condition adds its full sql. Bound values follow the WHERE order: session, then field1's,
    // then field2's.
    for (const db::PrefixCondition& c : criteria) {
        where << (!walkable || &c == driving ? c.sql : c.filterSql);
        list.params << c.params;
    }
    list.select = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(selected.join(QStringLiteral(", ")), tableOf(kind), where.join(QStringLiteral(" AND ")));
    return list;
}

// Appends ORDER BY to the listQuery select: the order columns, each with "+" when sorted, then
// BookID to settle ties. Values are read by position from the asked columns only, so the extra
// order and key columns after them are not shown.
QVector<QStringList> listRows(db::Database& db, Kind kind, const ListSearch& search, const QStringList& columns) {
    const ListQuery list = listQuery(db, kind, search, columns);
    QStringList order;
    for (const QString& o : list.order)
        order << (list.sorted ? QStringLiteral("+") : QString()) + quoted(o);
    order << QStringLiteral("BookID");
    QSqlQuery q = db.query(list.select + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")), list.params);
    QVector<QStringList> rows;
    while (q.next()) {
        QStringList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << displayText(q.value(i));
        rows << row;
    }
    return rows;
}

// Uses the same prefix test as the list; DISTINCT with ORDER BY on the one column gives each value
// once, in order.
QStringList suggestions(db::Database& db, Kind kind, const QString& column, const QString& text) {
    const Condition match = prefixCondition(db, kind, column, text);
    const QString name = quoted(checkedColumn(db, kind, column));
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3").arg(name, tableOf(kind), match.sql);
    if (kind == Kind::Book)
        sql += QStringLiteral(" AND %1 <> ''").arg(name);
    sql += QStringLiteral(" ORDER BY %1").arg(name);
    // Asked on every key typed: the statement is kept.
    QSqlQuery& q = db.runKept(sql, match.params);
    QStringList values;
    while (q.next())
        values << displayText(q.value(0));
    q.finish();
    return values;
}

// Books bind the text as given; periodicals bind the number db::Val reads from it. besides leaves
// out the row of that key, and its default 0 leaves out only a row keyed 0.
bool accessionNoExists(db::Database& db, Kind kind, const QString& accessionNo, qint64 besides) {
    const QVariant value = kind == Kind::Book ? QVariant(accessionNo) : QVariant(db::Val(accessionNo));
    // Asked for every row of a workbook import too: the statement is kept.
    QSqlQuery& q = db.runKept(QStringLiteral("SELECT 1 FROM ") + tableOf(kind) +
                                  QStringLiteral(" WHERE AccessionNo = ? AND BookID <> ? LIMIT 1"),
                              {value, besides});
    const bool found = q.next();
    q.finish();
    return found;
}

// The entry with the largest BookID counts as the one added last; empty when the table has no
// rows.
std::optional<Bill> lastBill(db::Database& db, Kind kind) {
    QSqlQuery q = db.query(QStringLiteral("SELECT BillNo, \"Date\" FROM ") + tableOf(kind) +
                                 QStringLiteral(" ORDER BY BookID DESC LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    return Bill{displayText(q.value(0)), displayText(q.value(1))};
}

// Only the first row of Options is read; with no row both settings stay empty.
CatalogueOptions readOptions(db::Database& db) {
    QSqlQuery& q = db.runKept(QStringLiteral("SELECT OT1, OT4 FROM Options LIMIT 1"));
    CatalogueOptions options;
    if (q.next()) {
        options.barcodePrefix = q.value(0).toString();
        options.isbnCaption = q.value(1).toString();
    }
    q.finish();
    return options;
}

// Plain concatenation: prefix "LIB" and accession "42" give "LIB42", and an empty prefix gives the
// number alone.
QString proposedBarcode(const QString& prefix, const QString& accessionNo) { return prefix + accessionNo; }

}
