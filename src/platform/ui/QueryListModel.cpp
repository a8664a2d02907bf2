#include "platform/ui/QueryListModel.h"

#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/system/Stillness.h"

#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace ui {
namespace {

// A statement's rows, read forward in the list's order.
QSqlQuery readInOrder(const QSqlDatabase& connection, const QString& sql, const QString& order, const QVariantList& values) {
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    if (!q.prepare(sql + QStringLiteral(" ORDER BY ") + order))
        db::throwSqlError(q.lastError());
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        db::throwSqlError(q.lastError());
    return q;
}

// The first pages are small, as a view asks for one more page while it lays
// itself out: opening reads a screenful or two. Scrolling on reads more at a time.
// Each page is a statement of its own with its size written in, so the planner
// knows how few rows it wants (a bound limit it cannot see).
constexpr int FirstPageRows = 64;
// The first statement reads this many pages: one page fills any list's window,
// and the list views hold back the extra page a tree asks for as it lays its
// rows out (PagedTreeView), so a keystroke costs one statement of one page.
constexpr int FirstReadPages = 1;
constexpr int PageRows = 256;
constexpr int NoLimit = -1;
// Statements kept prepared: the first page's and a few forms of the next page's.
constexpr int KeptStatements = 4;

QString quoted(const QString& name) {
    QString q = name;
    return QLatin1Char('"') + q.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Whether a text read may differ from the one stored: SQLite reads bytes that
// are not UTF-8, U+FFFE and U+FFFF as U+FFFD, and a text bound back loses a
// first U+FEFF. Bound back as read, such a text sorts elsewhere than the row.
bool mayDifferFromStored(const QVariant& v) {
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString text = v.toString();
    return text.contains(QChar(QChar::ReplacementCharacter)) || text.startsWith(QChar(QChar::ByteOrderMark));
}

// Text in the order of SQLite's NOCASE, which our text columns use: the bytes
// of UTF-8 with only A to Z folded to small letters. Qt's own comparison
// without case folds other letters too ("É" and "é"), which would put rows
// elsewhere than the database does.
int compareText(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? uchar(c - 'A' + 'a') : uchar(c); };
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int c = lower(x[i]) - lower(y[i]))
            return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : (y.size() < x.size() ? 1 : 0);
}

// SQLite's order of values: Null, then numbers, then text.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool aNum = isNumber(a), bNum = isNumber(b);
    if (aNum && bNum) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (aNum != bNum)
        return aNum ? -1 : 1;
    return compareText(a.toString(), b.toString());
}

}

QueryListModel::QueryListModel(QObject* parent) : QAbstractTableModel(parent) {}

int QueryListModel::firstReadRows() { return FirstPageRows * FirstReadPages; }

QueryListModel::~QueryListModel() { closeCursor(); }

void QueryListModel::setColumns(const QList<ListColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    columnFields_.clear();
    if (!fields_.isEmpty())
        for (const ListColumn& c : columns_)
            columnFields_ << fieldIndex(c.field);
    endResetModel();
}

void QueryListModel::setCheckable(bool checkable) {
    checkable_ = checkable;
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
}

void QueryListModel::setDecoration(std::function<QVariant(const QueryListModel&, int, int, int)> decorate) {
    decorate_ = std::move(decorate);
}

void QueryListModel::setQuery(db::Database& db, const QString& select, const QVariantList& params,
                              const QString& keyField, const QList<ListOrder>& order) {
    beginResetModel();
    if (&db != db_.get())
        kept_.clear();   // prepared on the other file's connection
    db_ = db.shared_from_this();   // the list reads on as the view scrolls
    select_ = select;
    params_ = params;
    keyField_ = keyField;
    order_ = order;
    try {
        run(false);
    } catch (...) {
        // A failed query leaves an empty list rather than a half-set one.
        cursor_.reset();
        parked_ = false;
        readAhead_.clear();
        kept_.clear();
        db_.reset();
        rows_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void QueryListModel::setOrder(const QList<ListOrder>& order) {
    order_ = order;
    if (!db_)
        return;
    beginResetModel();
    run(true);
    endResetModel();
}

void QueryListModel::clear() {
    beginResetModel();
    closeCursor();
    kept_.clear();
    db_.reset();
    rows_.clear();
    pending_.clear();
    readAhead_.clear();
    touched_.clear();
    fields_.clear();
    columnFields_.clear();
    count_.reset();
    allChecked_ = false;
    checkExceptions_.clear();
    endResetModel();
}

QString QueryListModel::orderBy() const {
    QStringList parts;
    for (const ListOrder& o : order_)
        parts << (o.sorted ? QStringLiteral("+") : QString()) + quoted(o.field) + (o.order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    parts << quoted(keyField_);
    return parts.join(QStringLiteral(", "));
}

void QueryListModel::run(bool keepChecks) {
    closeCursor();
    rows_.clear();
    pending_.clear();
    readAhead_.clear();
    touched_.clear();
    lastTaken_.reset();
    count_.reset();
    if (!keepChecks) {
        allChecked_ = false;
        checkExceptions_.clear();
    }
    pageLimit_ = firstReadRows();
    openCursor(select_, {});
    const QSqlRecord record = cursor_->record();
    fields_.clear();
    for (int i = 0; i < record.count(); ++i)
        fields_ << record.fieldName(i);
    keyIndex_ = fieldIndex(keyField_);
    orderFields_.clear();
    for (const ListOrder& o : order_)
        orderFields_ << fieldIndex(o.field);
    orderFields_ << keyIndex_;
    columnFields_.clear();
    for (const ListColumn& c : columns_)
        columnFields_ << fieldIndex(c.field);
    // The first page is there when the view first paints.
    fetchPage(true);
}

void QueryListModel::openCursor(const QString& select, const QVariantList& after) {
    const QString sql = select + QStringLiteral(" ORDER BY ") + orderBy() + QStringLiteral(" LIMIT %1").arg(pageLimit_);
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.sql == sql; });
    if (kept != kept_.end()) {
        cursor_ = std::move(kept->query);
        kept_.erase(kept);
    } else {
        cursor_ = std::make_unique<QSqlQuery>(db_->connection());
        cursor_->setForwardOnly(true);
        if (!cursor_->prepare(sql))
            db::throwSqlError(cursor_->lastError());
    }
    cursorSql_ = sql;
    int i = 0;
    for (const QVariant& p : params_)
        cursor_->bindValue(i++, db::toSqlValue(p));
    for (const QVariant& p : after)
        cursor_->bindValue(i++, p);
    if (!cursor_->exec())
        db::throwSqlError(cursor_->lastError());
    cursorLimit_ = pageLimit_;
    cursorTaken_ = 0;
}

void QueryListModel::closeCursor() {
    if (cursor_) {
        cursor_->finish();   // holds no lock from here on
        if (!cursor_->lastError().isValid()) {
            kept_.push_front({cursorSql_, std::move(cursor_)});
            if (kept_.size() > KeptStatements)
                kept_.pop_back();
        }
    }
    cursor_.reset();
    parked_ = false;
}

void QueryListModel::park() {
    // An open statement keeps a read lock on the file, which would stop every
    // other desk from saving for as long as the list stays partly read.
    if (!cursor_)
        return;
    // What the statement still holds within its page is read now: the rows
    // are sorted already, and a later statement would sort them again.
    Row row;
    while (cursorLimit_ != NoLimit && cursorTaken_ < cursorLimit_ && takeFromCursor(row))
        readAhead_ << row;
    // A statement that ended before its limit has given the whole list.
    const bool more = cursorLimit_ == NoLimit || cursorTaken_ >= cursorLimit_ || cursor_->lastError().isValid();
    closeCursor();
    parked_ = more;
}

void QueryListModel::resume() {
    if (!lastTaken_) {
        openCursor(select_, {});
        return;
    }
    // Goes on after the last row read, by its sort values and key: a page deep
    // in the list costs what the first one does, and rows another desk added or
    // removed meanwhile neither repeat nor hide one.
    QVariantList after;
    const QString condition = afterCondition(0, after);
    openCursor(QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(select_, condition), after);
}

QString QueryListModel::afterCondition(int level, QVariantList& values) const {
    const int f = orderFields_[level];
    const QString name = quoted(fields_[f]);
    const QVariant& v = lastTaken_->values[f];
    if (level + 1 == orderFields_.size()) {   // the key: a number, never Null
        values << v;
        return name + QStringLiteral(" > ?");
    }
    const bool descending = order_[level].order == Qt::DescendingOrder;
    // Null sorts first going up, last going down. The ">=" (or "<=") stands on its
    // own beside the rest, so an index on the first sort field serves the range.
    if (v.isNull()) {
        const QString rest = afterCondition(level + 1, values);
        return descending ? QStringLiteral("(%1 IS NULL AND %2)").arg(name, rest)
                          : QStringLiteral("(%1 IS NOT NULL OR %2)").arg(name, rest);
    }
    // A text Qt read otherwise than stored is bound as the stored bytes.
    const auto stored = lastTakenStored_.constFind(f);
    const bool bytes = stored != lastTakenStored_.cend();
    const QVariant bound = bytes ? QVariant(*stored) : v;
    const QString place = bytes ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
    values << bound << bound;
    const QString rest = afterCondition(level + 1, values);
    if (descending)
        return QStringLiteral("(%1 IS NULL OR (%1 <= %3 AND (%1 < %3 OR %2)))").arg(name, rest, place);
    return QStringLiteral("(%1 >= %3 AND (%1 > %3 OR %2))").arg(name, rest, place);
}

int QueryListModel::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    throw AppError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
}

QueryListModel::Row QueryListModel::rowFrom(const QSqlQuery& q) const {
    Row row;
    row.values.reserve(fields_.size());
    for (int i = 0; i < fields_.size(); ++i)
        row.values << q.value(i);
    row.key = row.values[keyIndex_].toLongLong();
    return row;
}

bool QueryListModel::takeFromCursor(Row& row) {
    if (!cursor_->next())
        return false;
    ++cursorTaken_;
    row = rowFrom(*cursor_);
    lastTaken_ = row;
    // The next page goes on after the page's last row, read while the
    // statement still sees the file as it gave the row.
    lastTakenStored_ = cursorLimit_ != NoLimit && cursorTaken_ == cursorLimit_ ? storedSortTexts(row) : QHash<int, QByteArray>();
    return true;
}

QHash<int, QByteArray> QueryListModel::storedSortTexts(const Row& row) {
    QStringList casts;
    QList<int> fields;
    for (int level = 0; level + 1 < orderFields_.size(); ++level) {
        const int f = orderFields_[level];
        if (mayDifferFromStored(row.values[f])) {
            casts << QStringLiteral("CAST(%1 AS BLOB)").arg(quoted(fields_[f]));
            fields << f;
        }
    }
    if (casts.isEmpty())
        return {};
    QSqlQuery q(db_->connection());
    q.setForwardOnly(true);
    // Should this fail, the page goes on from the text as read.
    if (!q.prepare(QStringLiteral("SELECT %1 FROM (%2) WHERE %3 = ?")
                       .arg(casts.join(QStringLiteral(", ")), select_, quoted(keyField_))))
        return {};
    for (const QVariant& p : params_)
        q.addBindValue(db::toSqlValue(p));
    q.addBindValue(row.key);
    QHash<int, QByteArray> stored;
    if (q.exec() && q.next())
        for (int i = 0; i < fields.size(); ++i)
            if (q.value(i).typeId() == QMetaType::QByteArray)
                stored.insert(fields[i], q.value(i).toByteArray());
    return stored;
}

bool QueryListModel::nextFromCursor(Row& row) {
    if (!readAhead_.isEmpty()) {
        row = readAhead_.takeFirst();
        return true;
    }
    if (!cursor_) {
        if (!parked_)
            return false;
        resume();
    }
    bool retried = false;
    while (!takeFromCursor(row)) {
        const bool cutOff = cursor_->lastError().isValid();
        const bool pageFull = cursorLimit_ != NoLimit && cursorTaken_ >= cursorLimit_;
        // A statement that ended at its page's size goes on with the next page;
        // one cut off (a rollback on this connection ends every read in
        // progress) goes on once from the same place with a new one.
        if (!(pageFull || (cutOff && !retried))) {
            closeCursor();
            return false;
        }
        retried = retried || cutOff;
        closeCursor();
        resume();
    }
    return true;
}

int QueryListModel::pendingIndex(qint64 key) const {
    for (int i = 0; i < pending_.size(); ++i)
        if (pending_[i].key == key)
            return i;
    return -1;
}

bool QueryListModel::dropReadAhead(qint64 key) {
    for (int i = 0; i < readAhead_.size(); ++i)
        if (readAhead_[i].key == key) {
            readAhead_.removeAt(i);
            return true;
        }
    return false;
}

bool QueryListModel::canFetchMore(const QModelIndex& parent) const {
    // While a handler waits a view only paints what the list holds: the
    // list's connection may be the one in the middle of a statement.
    return !parent.isValid() && !sys::stillWaiting() && hasMore();
}

bool QueryListModel::hasMore() const {
    return !fetchHeld_ && (cursor_ || parked_ || !pending_.isEmpty() || !readAhead_.isEmpty());
}

void QueryListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        fetchPage(true);
}

void QueryListModel::fetchPage(bool thenPark) {
    QList<Row> batch;
    Row row;
    const int page = rows_.size() < 2 * FirstPageRows ? FirstPageRows : PageRows;
    pageLimit_ = thenPark ? page : NoLimit;
    while (batch.size() < page && nextFromCursor(row)) {
        // The cursor may give again a row that was saved while it was open.
        if (touched_.contains(row.key) &&
            (rowOfKey(row.key) >= 0 || pendingIndex(row.key) >= 0 ||
             std::any_of(batch.cbegin(), batch.cend(), [&](const Row& r) { return r.key == row.key; })))
            continue;
        while (!pending_.isEmpty() && sortsBefore(pending_.first(), row))
            batch << pending_.takeFirst();
        batch << row;
    }
    if (!cursor_ && !parked_ && readAhead_.isEmpty())
        while (!pending_.isEmpty())
            batch << pending_.takeFirst();
    if (thenPark)
        park();
    if (batch.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + batch.size()) - 1);
    rows_ << batch;
    endInsertRows();
}

void QueryListModel::fetchAll() {
    // One statement for the rest of the list rather than a statement per page.
    while (hasMore())
        fetchPage(false);
}

int QueryListModel::recordCount() const {
    if (!db_)
        return 0;
    if (!hasMore())
        return int(rows_.size());
    if (!count_) {
        QSqlQuery q(db_->connection());
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + select_ + QStringLiteral(")")))
            db::throwSqlError(q.lastError());
        for (const QVariant& p : params_)
            q.addBindValue(db::toSqlValue(p));
        if (!q.exec() || !q.next())
            db::throwSqlError(q.lastError());
        count_ = q.value(0).toInt();
    }
    return *count_;
}

qint64 QueryListModel::keyAt(int row) const { return rows_.at(row).key; }

int QueryListModel::rowOfKey(qint64 key) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key)
            return i;
    return -1;
}

QVariant QueryListModel::value(int row, const QString& field) const {
    return rows_.at(row).values.at(fieldIndex(field));
}

QString QueryListModel::text(int row, int column) const { return textOf(rows_.at(row), column); }

QString QueryListModel::textOf(const Row& row, int column) const {
    const QVariant& v = row.values.at(columnFields_.at(column));
    if (v.isNull())
        return QStringLiteral("");
    const ListColumn& c = columns_.at(column);
    return c.format ? c.format(v) : v.toString();
}

bool QueryListModel::sortsBefore(const Row& a, const Row& b) const {
    for (int i = 0; i < orderFields_.size(); ++i) {
        const int f = orderFields_[i];
        int c = compareValues(a.values[f], b.values[f]);
        if (i < order_.size() && order_[i].order == Qt::DescendingOrder)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

int QueryListModel::placeOf(const Row& row) const {
    const auto it = std::upper_bound(rows_.cbegin(), rows_.cend(), row,
                                     [this](const Row& a, const Row& b) { return sortsBefore(a, b); });
    return int(it - rows_.cbegin());
}

void QueryListModel::insertAt(int at, Row row) {
    if (at >= rows_.size() && hasMore()) {
        // Beyond what was fetched: it shows when fetching reaches its place.
        const auto it = std::upper_bound(pending_.begin(), pending_.end(), row,
                                         [this](const Row& a, const Row& b) { return sortsBefore(a, b); });
        pending_.insert(it, std::move(row));
        return;
    }
    beginInsertRows({}, at, at);
    rows_.insert(at, std::move(row));
    endInsertRows();
}

std::optional<QueryListModel::Row> QueryListModel::readKey(qint64 key) {
    QSqlQuery q(db_->connection());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM (") + select_ + QStringLiteral(") WHERE ") + quoted(keyField_) +
                   QStringLiteral(" = ?")))
        db::throwSqlError(q.lastError());
    for (const QVariant& p : params_)
        q.addBindValue(db::toSqlValue(p));
    q.addBindValue(key);
    if (!q.exec())
        db::throwSqlError(q.lastError());
    if (!q.next())
        return std::nullopt;
    return rowFrom(q);
}

void QueryListModel::refreshKey(qint64 key) {
    if (!db_)
        return;
    std::optional<Row> fresh = readKey(key);
    const int at = rowOfKey(key);
    const int p = pendingIndex(key);
    const bool ahead = dropReadAhead(key);   // a copy read ahead would come back stale
    const bool known = at >= 0 || p >= 0 || ahead;
    if (cursor_ || parked_)
        touched_.insert(key);
    if (p >= 0)
        pending_.removeAt(p);
    if (!fresh) {
        if (at >= 0) {
            beginRemoveRows({}, at, at);
            rows_.removeAt(at);
            endRemoveRows();
        }
        checkExceptions_.remove(key);
        if (count_ && known)
            --*count_;
        else
            count_.reset();
        emit keyChanged(key);
        return;
    }
    if (!known)
        count_.reset();
    if (at >= 0) {
        const bool inPlace = (at == 0 || sortsBefore(rows_[at - 1], *fresh)) &&
                             (at + 1 >= rows_.size() || sortsBefore(*fresh, rows_[at + 1]));
        if (inPlace) {
            rows_[at] = std::move(*fresh);
            emit dataChanged(index(at, 0), index(at, columnCount() - 1));
            emit keyChanged(key);
            return;
        }
        beginRemoveRows({}, at, at);
        rows_.removeAt(at);
        endRemoveRows();
    }
    const int place = placeOf(*fresh);
    insertAt(place, std::move(*fresh));
    emit keyChanged(key);
}

void QueryListModel::removeKey(qint64 key) {
    const int at = rowOfKey(key);
    const int p = pendingIndex(key);
    const bool ahead = dropReadAhead(key);
    if (cursor_ || parked_)
        touched_.insert(key);
    if (p >= 0)
        pending_.removeAt(p);
    if (at >= 0) {
        beginRemoveRows({}, at, at);
        rows_.removeAt(at);
        endRemoveRows();
    }
    checkExceptions_.remove(key);
    if (count_ && (at >= 0 || p >= 0 || ahead))
        --*count_;
    else
        count_.reset();
    emit keyChanged(key);
}

bool QueryListModel::isChecked(qint64 key) const { return allChecked_ != checkExceptions_.contains(key); }

void QueryListModel::setChecked(qint64 key, bool checked) {
    if (isChecked(key) == checked)
        return;
    if (checked == allChecked_)
        checkExceptions_.remove(key);
    else
        checkExceptions_.insert(key);
    const int row = rowOfKey(key);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

void QueryListModel::setAllChecked(bool checked) {
    allChecked_ = checked;
    checkExceptions_.clear();
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {Qt::CheckStateRole});
    emit checksChanged();
}

int QueryListModel::checkedCount() const {
    return allChecked_ ? recordCount() - int(checkExceptions_.size()) : int(checkExceptions_.size());
}

QList<QueryListModel::CheckedRow> QueryListModel::checkedRows() {
    QList<CheckedRow> checked;
    if (!db_ || (!allChecked_ && checkExceptions_.isEmpty()))
        return checked;
    const auto take = [&](const Row& row) {
        if (!isChecked(row.key))
            return;
        CheckedRow& c = checked.emplace_back();
        c.key = row.key;
        c.texts.reserve(columns_.size());
        for (int column = 0; column < columns_.size(); ++column)
            c.texts << textOf(row, column);
    };
    // The rows read give what the list shows of them, in its order.
    for (const Row& row : rows_)
        take(row);
    // The rest come as fetching on would bring them: the rows read ahead, then
    // the database's after the last row read, the rows saved meanwhile merged
    // in by their order.
    QList<Row> later = readAhead_;
    if (cursor_ || parked_)
        later << checkedBeyondRead();
    qsizetype p = 0;
    for (const Row& row : later) {
        if (touched_.contains(row.key) && (rowOfKey(row.key) >= 0 || pendingIndex(row.key) >= 0))
            continue;
        while (p < pending_.size() && sortsBefore(pending_[p], row))
            take(pending_[p++]);
        take(row);
    }
    while (p < pending_.size())
        take(pending_[p++]);
    return checked;
}

QList<QueryListModel::Row> QueryListModel::checkedBeyondRead() {
    const QString keys = db::jsonKeys(checkExceptions_);
    QVariantList params, values;
    for (const QVariant& p : params_)
        params << db::toSqlValue(p);
    QString sql;
    if (allChecked_) {
        values << params << keys;
        sql = QStringLiteral("SELECT * FROM (%1) WHERE %2 NOT IN (SELECT value FROM json_each(?))")
                  .arg(select_, quoted(keyField_));
    } else {
        // The keys lead the join, so each checked row is found by its key
        // whatever other index the list's own conditions could walk.
        values << keys << params;
        sql = QStringLiteral("SELECT t.* FROM json_each(?) AS k CROSS JOIN (%1) AS t ON t.%2 = k.value")
                  .arg(select_, quoted(keyField_));
    }
    if (lastTaken_) {
        const QString after = afterCondition(0, values);
        sql = QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(sql, after);
    } else {
        sql = QStringLiteral("SELECT * FROM (%1)").arg(sql);
    }
    QSqlQuery q = readInOrder(db_->connection(), sql, orderBy(), values);
    QList<Row> rows;
    while (q.next())
        rows << rowFrom(q);
    if (q.lastError().isValid())
        db::throwSqlError(q.lastError());
    return rows;
}

std::shared_ptr<QueryListModel::Reader> QueryListModel::reader() const {
    auto reader = std::make_shared<Reader>();
    auto copy = std::make_unique<QueryListModel>();
    copy->db_ = db_;
    copy->select_ = select_;
    copy->params_ = params_;
    copy->keyField_ = keyField_;
    copy->order_ = order_;
    copy->columns_ = columns_;
    copy->columnFields_ = columnFields_;
    copy->orderFields_ = orderFields_;
    copy->fields_ = fields_;
    copy->keyIndex_ = keyIndex_;
    copy->rows_ = rows_;
    copy->pending_ = pending_;
    copy->readAhead_ = readAhead_;
    copy->touched_ = touched_;
    copy->lastTaken_ = lastTaken_;
    copy->lastTakenStored_ = lastTakenStored_;
    // An open statement is this list's: the copy goes on after the last row it gave.
    copy->parked_ = db_ && (cursor_ || parked_);
    reader->list_ = std::move(copy);
    return reader;
}

bool QueryListModel::Reader::read(int rows, const std::function<void(const CheckedRow& row)>& visit) {
    QueryListModel& list = *list_;
    for (int given = 0; given < rows;) {
        if (next_ == list.rows_.size()) {
            if (!list.db_ || !list.hasMore())
                return false;
            // The rows given are not needed again, unless a row saved since the
            // list opened may come again and must be known as given.
            if (list.touched_.isEmpty()) {
                list.rows_.clear();
                next_ = 0;
            }
            list.fetchPage(true);
            continue;
        }
        const Row& row = list.rows_.at(next_++);
        shown_.key = row.key;
        shown_.texts.clear();
        for (int column = 0; column < list.columns_.size(); ++column)
            shown_.texts << list.textOf(row, column);
        visit(shown_);
        ++given;
    }
    return next_ < list.rows_.size() || (list.db_ && list.hasMore());
}

QList<qint64> QueryListModel::checkedKeys() {
    QList<qint64> keys;
    for (const CheckedRow& row : checkedRows())
        keys << row.key;
    return keys;
}

int QueryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int QueryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columnFields_.size())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::CheckStateRole) {
        if (!checkable_ || index.column() != 0)
            return {};
        return isChecked(rows_[index.row()].key) ? Qt::Checked : Qt::Unchecked;
    }
    QVariant decoration = decorate_ ? decorate_(*this, index.row(), index.column(), role) : QVariant();
    if (role == Qt::TextAlignmentRole && !decoration.isValid())
        return alignment(index.column());
    return decoration;
}

bool QueryListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkable_ || role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return false;
    setChecked(rows_.at(index.row()).key, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags QueryListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[section].header;
    // A caption sits across its column as the column's values do.
    if (role == Qt::TextAlignmentRole)
        return alignment(section);
    return {};
}

QVariant QueryListModel::alignment(int column) const {
    return QVariant::fromValue(columns_[column].align | Qt::AlignVCenter);
}

void QueryListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columns_.size())
        return;
    setOrder({{columns_[column].field, order}});
}

}
