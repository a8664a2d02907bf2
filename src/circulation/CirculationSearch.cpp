#include "circulation/CirculationSearch.h"

#include "catalogue/CatalogueRecords.h"
#include "platform/db/PrefixCondition.h"
#include "platform/system/AppError.h"

#include <optional>
#include <vector>

namespace circulation {

void runFinder(ui::QueryListModel& list, db::Database& db, const FinderQuery& query) {
    list.setQuery(db, query.statement.select, query.statement.params, query.key, query.order);
}

QList<ui::ListColumn> memberFinderColumns() {
    return {{QStringLiteral("StudentID"), QStringLiteral("CardID")},
            {QStringLiteral("Name"), QStringLiteral("Name")},
            {QStringLiteral("Group"), QStringLiteral("GroupName")},
            {QStringLiteral("Roll No"), QStringLiteral("RollNo")},
            {QStringLiteral("Card No"), QStringLiteral("CardNo"), 0, Qt::AlignLeft, catalogue::displayText},
            {QStringLiteral("Father"), QStringLiteral("OT11")},
            {QStringLiteral("Address"), QStringLiteral("OT12")},
            {QStringLiteral("City"), QStringLiteral("OT13")}};
}

FinderQuery memberFinder(const QStringList& boxes, db::Database* db) {
    // Name, group, father's name, roll number and city, as the five boxes stand.
    static const char* const Columns[] = {"Name", "GroupName", "OT11", "RollNo", "OT13"};
    std::vector<db::WordSearch::Filter> filters;
    for (int i = 0; i < 5; ++i)
        filters.push_back({QString::fromLatin1(Columns[i]), boxes.value(i)});
    // A word anywhere that few cards hold: those cards are read by key and
    // sorted, where a walk of the names would pass every card to find them.
    // The names' index holds the name: a walk that tests the name alone
    // passes a card by its entry, without reading the card.
    const QString card = QStringLiteral("Card");
    bool namesOnly = true;
    for (int i = 1; i < 5; ++i)
        namesOnly = namesOnly && boxes.value(i).isEmpty();
    std::optional<db::PrefixCondition> few;
    if (db && db::WordSearch::serves(card, filters))
        few = db::WordSearch::fewFound(*db, {card, QStringLiteral("CardID"), QStringLiteral("1"), {},
                                             QStringLiteral("FROM Card ORDER BY Name, CardID"), {}},
                                       filters, ui::QueryListModel::firstReadRows(),
                                       namesOnly ? db::Walk::ReadsEntries : db::Walk::ReadsRows);
    // A start typed in another box that few cards have: its range is read
    // and sorted by name; a common one is told card by card along the names'
    // index until the page is full. Left to itself, the planner takes a
    // box's index whatever the start and sorts every card it finds.
    std::vector<db::PrefixCondition> criteria;
    for (const db::WordSearch::Filter& f : filters)
        criteria.push_back(db::prefixCondition(f.column, f.text, db::columnKind(card, f.column)));
    int driving = few ? -1 : 0;
    for (int i = 1; i < 5 && db && driving == 0; ++i)
        if (db::fewEnoughToSort(*db, card, criteria[size_t(i)], ui::QueryListModel::firstReadRows(), db::Walk::ReadsRows))
            driving = i;
    QStringList conditions;
    QVariantList params;
    if (few) {
        conditions << few->sql;
        params << few->params;
    }
    for (int i = 0; i < 5; ++i) {
        const db::PrefixCondition& c = criteria[size_t(i)];
        // The name's range is the walk's own: it stays usable by the names' index.
        conditions << (i == driving || (i == 0 && driving == 0) ? c.sql : c.filterSql);
        params << c.params;
    }
    return {{QStringLiteral("SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card WHERE %1")
                 .arg(conditions.join(QStringLiteral(" AND "))),
             params},
            QStringLiteral("CardID"),
            {{QStringLiteral("Name"), Qt::AscendingOrder, few.has_value() || driving > 0}}};
}

QList<ui::ListColumn> bookFinderColumns() {
    return {{QStringLiteral("ID"), QStringLiteral("BookID")},
            {QStringLiteral("Accession No. "), QStringLiteral("AccessionNo")},
            {QStringLiteral("Title "), QStringLiteral("Title")},
            {QStringLiteral("Author"), QStringLiteral("Author")},
            {QStringLiteral("Subject"), QStringLiteral("Subject")},
            {QStringLiteral("Publisher"), QStringLiteral("Publisher")},
            {QStringLiteral("Location"), QStringLiteral("OT11")},
            {QStringLiteral("Topic"), QStringLiteral("OT12")}};
}

FinderQuery bookFinder(db::Database& db, qint64 sessionId, const QString& column1, const QString& text1,
                       const QString& column2, const QString& text2) {
    // The columns come from the fixed list of bookSearchColumn, never from typing.
    const db::PrefixCondition criteria[] = {
        db::prefixCondition(QLatin1Char('"') + column1 + QLatin1Char('"'), text1, db::columnKind(QStringLiteral("Book"), column1)),
        db::prefixCondition(QLatin1Char('"') + column2 + QLatin1Char('"'), text2, db::columnKind(QStringLiteral("Book"), column2))};
    // A start that few copies have is read whole and sorted; a common one walks
    // the session's copies in the list's order until the page is full.
    // The walk's index holds the title: a copy of another title is passed without reading its row.
    const bool title[] = {column1 == QLatin1String("Title"), column2 == QLatin1String("Title")};
    // A word anywhere that few copies hold: those copies are read by key and sorted.
    const std::vector<db::WordSearch::Filter> filters{{column1, text1}, {column2, text2}};
    std::optional<db::PrefixCondition> few;
    if (db::WordSearch::serves(QStringLiteral("Book"), filters))
        few = db::WordSearch::fewFound(db, {QStringLiteral("Book"), QStringLiteral("BookID"), QStringLiteral("+SessionID = ?"), {sessionId},
                                            QStringLiteral("FROM Book WHERE SessionID = ? ORDER BY AccessionValue, Title, BookID"),
                                            {sessionId}},
                             filters, ui::QueryListModel::firstReadRows(),
                             (text1.isEmpty() || title[0]) && (text2.isEmpty() || title[1]) ? db::Walk::ReadsEntries : db::Walk::ReadsRows);
    const db::PrefixCondition* driving = few ? &*few : nullptr;
    for (int i = 0; i < 2; ++i)
        if (!driving && db::fewEnoughToSort(db, QStringLiteral("Book"), criteria[i], ui::QueryListModel::firstReadRows(),
                                           title[i] ? db::Walk::ReadsEntries : db::Walk::ReadsRows))
            driving = &criteria[i];
    QString where = driving ? QStringLiteral("+SessionID = ?") : QStringLiteral("SessionID = ?");
    QVariantList params{sessionId};
    if (few) {
        where += QStringLiteral(" AND ") + few->sql;
        params << few->params;
    }
    for (const db::PrefixCondition& c : criteria) {
        where += QStringLiteral(" AND ") + (&c == driving ? c.sql : c.filterSql);
        params << c.params;
    }
    return {{QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12, AccessionValue "
                            "FROM Book WHERE ") + where,
             params},
            QStringLiteral("BookID"),
            {{QStringLiteral("AccessionValue"), Qt::AscendingOrder, few.has_value()},
             {QStringLiteral("Title"), Qt::AscendingOrder, few.has_value()}}};
}

QStringList bookSearchItems() {
    return {QStringLiteral("AccessionNo"), QStringLiteral("Title"), QStringLiteral("Author"),
            QStringLiteral("Subject"), QStringLiteral("Publisher"), QStringLiteral("Edition"),
            QStringLiteral("Topic"), QStringLiteral("Year"), QStringLiteral("Category"), QStringLiteral("Stream")};
}

QString bookSearchColumn(const QString& item, const QString& isbnCaption) {
    if (item == QLatin1String("Topic"))
        return QStringLiteral("OT12");
    if (item == isbnCaption)
        return QStringLiteral("OT13");
    if (item == QLatin1String("Category"))
        return QStringLiteral("OT15");
    if (item == QLatin1String("Stream"))
        return QStringLiteral("OT16");
    if (bookSearchItems().contains(item))
        return item;
    throw AppError(err::NoSuchColumn, QStringLiteral("Unknown search field '%1'.").arg(item));
}

}
