#include "registers/BooksListQuery.h"

#include "platform/db/PrefixCondition.h"
#include "platform/system/AppError.h"
#include "shell/BookLookup.h"

#include <QSqlQuery>

#include <optional>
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
    std::vector<db::WordSearch::Filter> filters;
    const db::PrefixCondition* seek = nullptr;
    criteria.reserve(2);
    for (const PrefixFilter* f : {&first, &second}) {
        const QString column = bookFilterColumn(f->column, caption);
        filters.push_back({column, f->text});
        if (f->text.isEmpty())
            continue;
        const db::PrefixCondition& c = criteria.emplace_back(db::prefixCondition(
            QLatin1Char('"') + column + QLatin1Char('"'), f->text, db::columnKind(QStringLiteral("Book"), column)));
        // A start of the accession number in an order by it: the index of the
        // session's copies by number holds the start's range in the list's
        // order, so the walk begins at the range and ends with the page.
        if (!seek && c.ranged && column == QLatin1String("AccessionNo") && (sortPosition == 0 || sortPosition == 3))
            seek = &c;
    }
    // A word anywhere that few copies hold: those copies are read by key and sorted.
    std::optional<db::PrefixCondition> few;
    if (db && db::WordSearch::serves(QStringLiteral("Book"), filters))
        few = db::WordSearch::fewFound(*db, {QStringLiteral("Book"), QStringLiteral("BookID"), QStringLiteral("+SessionID = ?"), {sessionId}},
                                       filters, ui::QueryListModel::firstReadRows(), db::Walk::ReadsRows);
    // The accession orders have an index behind the session: a common start
    // walks it until the page is full, a rare one is read whole and sorted.
    // Other orders read the typed start's range and sort it.
    const bool walkable = db && sortPosition >= 0 && sortPosition <= 3;
    if (few || !walkable)
        seek = nullptr;
    const db::PrefixCondition* driving = few ? &*few : nullptr;
    for (const db::PrefixCondition& c : criteria)
        if (!driving && !seek && c.ranged &&
            (!walkable || db::fewEnoughToSort(*db, QStringLiteral("Book"), c, ui::QueryListModel::firstReadRows())))
            driving = &c;
    QString conditions;
    QVariantList params{sessionId};
    if (few) {
        conditions += QStringLiteral(" AND ") + few->sql;
        params << few->params;
    }
    for (const db::PrefixCondition& c : criteria) {
        conditions += QStringLiteral(" AND ") + (&c == seek || (!few && (!walkable || &c == driving)) ? c.sql : c.filterSql);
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

namespace {
// Counts and totals the copies of `statement`.
BookTotals totalsOf(db::Database& db, const ui::ListStatement& statement) {
    QSqlQuery q = db.query(QStringLiteral("SELECT COUNT(*), TOTAL(VAL(Cost)) FROM (") + statement.select + QLatin1Char(')'),
                           statement.params);
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toDouble()};
}
}

BookTotals bookTotals(db::Database& db, qint64 sessionId, const PrefixFilter& first, const PrefixFilter& second,
                      const QString& caption) {
    const std::vector<db::WordSearch::Filter> filters{{bookFilterColumn(first.column, caption), first.text},
                                                      {bookFilterColumn(second.column, caption), second.text}};
    // The session is no index to read by: the copies are read by a typed
    // start's range, the copies the word index names, or as stored (an index
    // that holds the title and the cost among them), and the boxes' own
    // conditions decide.
    ui::ListStatement statement{QStringLiteral("SELECT Cost FROM Book WHERE +SessionID = ?"), {sessionId}};
    // Each copy the index names is read by its key: for a word more than
    // about an eighth of the copies hold, reading them all as stored costs less.
    if (db::WordSearch::serves(QStringLiteral("Book"), filters))
        if (const std::optional<db::PrefixCondition> holding =
                db::WordSearch::holdingFew(db, QStringLiteral("Book"), QStringLiteral("BookID"), filters, 1.0 / 8)) {
            statement.select += QStringLiteral(" AND ") + holding->sql;
            statement.params << holding->params;
        }
    for (const db::WordSearch::Filter& f : filters) {
        if (f.text.isEmpty())
            continue;
        const db::PrefixCondition c = db::prefixCondition(QLatin1Char('"') + f.column + QLatin1Char('"'), f.text,
                                                          db::columnKind(QStringLiteral("Book"), f.column));
        statement.select += QStringLiteral(" AND ") + (c.ranged ? c.sql : c.filterSql);
        statement.params << c.params;
    }
    return totalsOf(db, statement);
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
