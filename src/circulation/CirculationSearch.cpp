#include "circulation/CirculationSearch.h"

#include "catalogue/CatalogueRecords.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"

namespace circulation {

QVector<MemberHit> searchMembers(const db::DatabasePtr& db, const QStringList& boxes) {
    // Name, group, father's name, roll number and city, as the five boxes stand.
    static const char* const Columns[] = {"Name", "GroupName", "OT11", "RollNo", "OT13"};
    QStringList conditions;
    QVariantList params;
    for (int i = 0; i < 5; ++i) {
        const db::PrefixCondition c = db::prefixCondition(QString::fromLatin1(Columns[i]), boxes.value(i));
        conditions << c.sql;
        params << c.params;
    }
    db::Recordset rs(db,
                     QStringLiteral("SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card "
                                    "WHERE %1 ORDER BY Name")
                         .arg(conditions.join(QStringLiteral(" AND "))),
                     params);
    QVector<MemberHit> hits;
    hits.reserve(rs.RecordCount());
    for (db::Recordset& it = rs; !it.EOF_(); it.MoveNext())
        hits.push_back({it.integer(QStringLiteral("CardID")), it.text(QStringLiteral("Name")),
                        it.text(QStringLiteral("GroupName")), it.text(QStringLiteral("RollNo")),
                        catalogue::displayText(it.field(QStringLiteral("CardNo"))), it.text(QStringLiteral("OT11")),
                        it.text(QStringLiteral("OT12")), it.text(QStringLiteral("OT13"))});
    return hits;
}

QVector<BookHit> searchBooks(const db::DatabasePtr& db, qint64 sessionId, const QString& column1, const QString& text1,
                             const QString& column2, const QString& text2) {
    // The columns come from the fixed list of bookSearchColumn, never from typing.
    const db::PrefixCondition first = db::prefixCondition(QLatin1Char('"') + column1 + QLatin1Char('"'), text1);
    const db::PrefixCondition second = db::prefixCondition(QLatin1Char('"') + column2 + QLatin1Char('"'), text2);
    // A typed start narrows far better than the session: "+" keeps the session's index out of the planner's way.
    const QString session = first.ranged || second.ranged ? QStringLiteral("+SessionID") : QStringLiteral("SessionID");
    db::Recordset rs(db,
                     QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book "
                                    "WHERE %1 = ? AND %2 AND %3 ORDER BY VAL(AccessionNo), Title")
                         .arg(session, first.sql, second.sql),
                     QVariantList{sessionId} + first.params + second.params);
    QVector<BookHit> hits;
    hits.reserve(rs.RecordCount());
    for (db::Recordset& it = rs; !it.EOF_(); it.MoveNext())
        hits.push_back({it.integer(QStringLiteral("BookID")), it.text(QStringLiteral("AccessionNo")),
                        it.text(QStringLiteral("Title")), it.text(QStringLiteral("Author")),
                        it.text(QStringLiteral("Subject")), it.text(QStringLiteral("Publisher")),
                        it.text(QStringLiteral("OT11")), it.text(QStringLiteral("OT12"))});
    return hits;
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
