#include "registers/BooksListQuery.h"

#include "platform/db/PrefixCondition.h"
#include "platform/system/AppError.h"
#include "shell/BookLookup.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <vector>

namespace registers {

QString isbnCaption(db::Database& db) {
    // A library without its settings row simply has no caption.
    return db.scalar(QStringLiteral("SELECT OT4 FROM Options ORDER BY rowid LIMIT 1")).toString();
}

QStringList bookFilterEntries(const QString& caption) {
    return {QStringLiteral("AccessionNo"), QStringLiteral("Title"),   QStringLiteral("Author"),
            QStringLiteral("Subject"),     QStringLiteral("Publisher"), QStringLiteral("Edition"),
            QStringLiteral("Topic"),       QStringLiteral("Year"),    QStringLiteral("Category"),
            QStringLiteral("Stream"),      caption};
}

QString bookFilterColumn(const QString& entry, const QString& caption) {
    if (entry == QLatin1String("Topic"))
        return QStringLiteral("OT12");
    if (entry == caption)
        return QStringLiteral("OT13");
    if (entry == QLatin1String("Category"))
        return QStringLiteral("OT15");
    if (entry == QLatin1String("Stream"))
        return QStringLiteral("OT16");
    for (const char* plain : {"AccessionNo", "Title", "Author", "Subject", "Publisher", "Edition", "Year"})
        if (entry == QLatin1String(plain))
            return entry;
    throw AppError(3061, QStringLiteral("Too few parameters. Expected 1."));
}

QStringList bookSortEntries() {
    return {QStringLiteral("AccessionNo >> Title"), QStringLiteral("AccessionNo Num >> Title"),
            QStringLiteral("AccessionNo Num"),      QStringLiteral("AccessionNo"),
            QStringLiteral("Title"),                QStringLiteral("BookID"),
            QStringLiteral("Author"),               QStringLiteral("Subject"),
            QStringLiteral("Publisher"),            QStringLiteral("Edition"),
            QStringLiteral("Topic"),                QStringLiteral("Year"),
            QStringLiteral("Category"),             QStringLiteral("Stream")};
}

QList<ui::ListOrder> bookSortOrder(int position) {
    const QString title = QStringLiteral("Title"), number = QStringLiteral("AccNum"), acc = QStringLiteral("AccessionNo");
    switch (position) {
    case 0: return {{acc}, {title}};
    case 1: return {{number}, {title}};
    case 2: return {{number}};
    case 3: return {{acc}};
    case 4: return {{title}};
    case 5: return {};
    case 6: return {{QStringLiteral("Author")}};
    case 7: return {{QStringLiteral("Subject")}};
    case 8: return {{QStringLiteral("Publisher")}};
    case 9: return {{QStringLiteral("Edition")}};
    case 10: return {{QStringLiteral("OT12")}};
    case 11: return {{QStringLiteral("Year")}};
    case 12: return {{QStringLiteral("OT15")}};
    case 13: return {{QStringLiteral("OT16")}};
    default: throw AppError(err::OutOfRange, QStringLiteral("Subscript out of range"));
    }
}

QStringList bookListFields() {
    return {QStringLiteral("BookID"),    QStringLiteral("AccessionNo"), QStringLiteral("OT13"),
            QStringLiteral("Title"),     QStringLiteral("Author"),      QStringLiteral("Subject"),
            QStringLiteral("Publisher"), QStringLiteral("Edition"),     QStringLiteral("Year"),
            QStringLiteral("Pages"),     QStringLiteral("Vol"),         QStringLiteral("Source"),
            QStringLiteral("BillNo"),    QStringLiteral("Date"),        QStringLiteral("Cost"),
            QStringLiteral("BookNo"),    QStringLiteral("Class"),       QStringLiteral("WithdrawlNo"),
            QStringLiteral("Remarks"),   QStringLiteral("OT11"),        QStringLiteral("OT12"),
            QStringLiteral("OT14"),      QStringLiteral("OT15"),        QStringLiteral("OT16"),
            QStringLiteral("OT17"),      QStringLiteral("OT18")};
}

ui::ListStatement booksStatement(qint64 sessionId, const PrefixFilter& first, const PrefixFilter& second,
                             const QString& caption, db::Database* db, int sortPosition) {
    QStringList fields;
    for (const QString& f : bookListFields())
        fields << QLatin1Char('"') + f + QLatin1Char('"');
    std::vector<db::PrefixCondition> criteria;
    for (const PrefixFilter* f : {&first, &second}) {
        const QString column = bookFilterColumn(f->column, caption);
        if (!f->text.isEmpty())
            criteria.push_back(db::prefixCondition(QLatin1Char('"') + column + QLatin1Char('"'), f->text,
                                                   db::columnKind(QStringLiteral("Book"), column)));
    }
    // The accession orders have an index behind the session: a common start
    // walks it until the page is full, a rare one is read whole and sorted.
    // Other orders read the typed start's range and sort it.
    const bool walkable = db && sortPosition >= 0 && sortPosition <= 3;
    const db::PrefixCondition* driving = nullptr;
    for (const db::PrefixCondition& c : criteria)
        if (!driving && c.ranged &&
            (!walkable || db::fewEnoughToSort(*db, QStringLiteral("Book"), c, ui::QueryListModel::firstReadRows())))
            driving = &c;
    QString conditions;
    QVariantList params{sessionId};
    for (const db::PrefixCondition& c : criteria) {
        conditions += QStringLiteral(" AND ") + (!walkable || &c == driving ? c.sql : c.filterSql);
        params << c.params;
    }
    ui::ListStatement st;
    st.select = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
                QStringLiteral(", AccessionValue AS AccNum FROM Book WHERE %1 = ?")
                    .arg(driving ? QStringLiteral("+SessionID") : QStringLiteral("SessionID")) +
                conditions;
    st.params = params;
    return st;
}

BookTotals bookTotals(db::Database& db, const ui::ListStatement& statement) {
    QSqlQuery q = db.query(QStringLiteral("SELECT COUNT(*), TOTAL(VAL(Cost)) FROM (") + statement.select + QLatin1Char(')'),
                           statement.params);
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toDouble()};
}

struct BookTotalsCounter::Kept {
    QString stamp;
    qint64 sessionId = 0;
    QStringList columns;
    // Each column's values, one after another; a Null has no start.
    struct Values {
        QByteArray bytes;
        std::vector<qsizetype> starts;   // -1 for a Null
        std::vector<qsizetype> sizes;
    };
    std::vector<Values> values;
    std::vector<double> costs;   // VAL(Cost) of each copy
    // The last count's two filters (an empty text for none) and the copies it found.
    std::array<PrefixFilter, 2> lastFilters;
    std::optional<std::vector<quint32>> lastFound;
};

BookTotalsCounter::BookTotalsCounter() = default;
BookTotalsCounter::~BookTotalsCounter() = default;

// The session's copies with `columns` and their costs, in memory; none when a
// value is neither text nor Null (no case-blind test reads it as SQL does) or
// the read fails (the statement that follows says why).
std::unique_ptr<BookTotalsCounter::Kept> BookTotalsCounter::keepCopies(db::Database& db, const QString& stamp,
                                                                       qint64 sessionId, const QStringList& columns) {
    sqlite3* handle = db::sqliteHandle(db.connection());
    if (!handle)
        return nullptr;
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    // Read in the order the copies are stored: a file without statistics
    // would otherwise seek each copy of the session through its index.
    const QByteArray sql = QStringLiteral("SELECT %1 VAL(Cost) FROM Book WHERE +SessionID = ?")
                               .arg(quoted.isEmpty() ? QString() : quoted.join(QStringLiteral(", ")) + QStringLiteral(","))
                               .toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(statement, sqlite3_finalize);
    sqlite3_bind_int64(statement, 1, sessionId);
    auto kept = std::make_unique<Kept>();
    kept->stamp = stamp;
    kept->sessionId = sessionId;
    kept->columns = columns;
    kept->values.resize(columns.size());
    const int n = int(columns.size());
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            Kept::Values& v = kept->values[i];
            const int type = sqlite3_column_type(statement, i);
            if (type == SQLITE_NULL) {
                v.starts.push_back(-1);
                v.sizes.push_back(0);
                continue;
            }
            if (type != SQLITE_TEXT)
                return nullptr;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            const int size = sqlite3_column_bytes(statement, i);
            v.starts.push_back(v.bytes.size());
            v.sizes.push_back(size);
            v.bytes.append(text, size);
        }
        kept->costs.push_back(sqlite3_column_double(statement, n));
    }
    if (step != SQLITE_DONE)
        return nullptr;
    return kept;
}

BookTotals BookTotalsCounter::count(db::Database& db, qint64 sessionId, const PrefixFilter& first,
                                    const PrefixFilter& second, const QString& caption) {
    const std::array<PrefixFilter, 2> filters{PrefixFilter{bookFilterColumn(first.column, caption), first.text},
                                              PrefixFilter{bookFilterColumn(second.column, caption), second.text}};
    QStringList columns;
    std::vector<std::pair<QString, db::PrefixTest>> tests;   // each filter's column and test
    bool caseBlind = true, readsEveryCopy = false;
    for (const PrefixFilter& f : filters) {
        if (f.text.isEmpty())
            continue;
        caseBlind = caseBlind && db::columnKind(QStringLiteral("Book"), f.column) == db::ColumnKind::CaseBlindText;
        const db::PrefixTest& test = tests.emplace_back(f.column, db::PrefixTest(f.text)).second;
        readsEveryCopy = readsEveryCopy || !test.ranged();
        if (!columns.contains(f.column))
            columns << f.column;
    }
    const std::optional<QString> stamp = caseBlind ? db.dataStamp() : std::nullopt;
    const auto holds = [&](const Kept& k) {
        if (k.stamp != *stamp || k.sessionId != sessionId)
            return false;
        return std::all_of(columns.cbegin(), columns.cend(), [&](const QString& c) { return k.columns.contains(c); });
    };
    if (!stamp || (kept_ && !holds(*kept_)))
        kept_.reset();
    if (stamp && !kept_ && readsEveryCopy)
        kept_ = keepCopies(db, *stamp, sessionId, columns);
    if (!kept_)
        return bookTotals(db, booksStatement(sessionId, first, second, caption));

    std::vector<const Kept::Values*> tested;   // each test's column
    for (const auto& [column, test] : tests)
        tested.push_back(&kept_->values[std::size_t(kept_->columns.indexOf(column))]);
    // A text typed on from the last one in the same column finds only copies
    // that the last count found, unless it holds a "[" that may close into a set.
    bool narrows = kept_->lastFound.has_value();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const PrefixFilter& last = kept_->lastFilters[i];
        narrows = narrows && (last.text.isEmpty() || (last.column == filters[i].column &&
                                                      filters[i].text.startsWith(last.text) &&
                                                      !last.text.contains(QLatin1Char('['))));
    }
    BookTotals totals;
    std::vector<quint32> found;
    const auto consider = [&](quint32 row) {
        for (std::size_t t = 0; t < tests.size(); ++t) {
            const Kept::Values& v = *tested[t];
            const qsizetype start = v.starts[row];
            if (start < 0 || !tests[t].second.matches(v.bytes.constData() + start, v.sizes[row]))
                return;
        }
        found.push_back(row);
        ++totals.count;
        totals.cost += kept_->costs[row];
    };
    if (narrows) {
        for (const quint32 row : *kept_->lastFound)
            consider(row);
    } else {
        for (quint32 row = 0, copies = quint32(kept_->costs.size()); row < copies; ++row)
            consider(row);
    }
    kept_->lastFilters = filters;
    kept_->lastFound = std::move(found);
    return totals;
}

std::optional<QString> bookStatusLine(db::Database& db, qint64 bookId) {
    QList<shell::StatusLine> lines;
    // A loan whose card or group is gone fails here: the caller's error box tells it.
    shell::bookStatus(db, bookId, lines);
    if (lines.isEmpty()) {
        const QVariant status = db.scalar(QStringLiteral("SELECT IFNULL(Status, '') FROM Book WHERE BookID = ?"), {bookId});
        if (!status.isNull() && status.toString().isEmpty())
            return QStringLiteral("Available");
        return std::nullopt;
    }
    if (lines.size() == 1)
        return lines[0].value;   // "Available"
    QString line = lines[0].value + QLatin1Char(' ') + lines[1].value + QStringLiteral(" (On ") + lines[2].value +
                   QLatin1Char(')');
    if (lines.size() > 3)
        line += QStringLiteral(" (Due On = ") + lines[3].value + QLatin1Char(')');
    return line;
}

}
