/*
 * Builds and writes the issue slip as one row of copy B of the print table. Each lookup on the
 * main database fills its own block of T columns in that row. asText keeps Null as Null and turns
 * Double values into plain numbers. textOf also turns Null into empty text, for the member and
 * copy columns. write() then puts the row into the table.
 */
#include "printing/IssueSlipWriter.h"

#include "core/Databases.h"
#include "core/Procedures.h"
#include "platform/db/Recordset.h"
#include "printing/PrintTableWriter.h"

namespace printing {
namespace {

// Numbers print in their plain form ("12", "2.5"); everything else as stored.
QVariant asText(const QVariant& value) {
    // Null passes through unchanged, so the group's MaxDays and FinePerDay stay Null on the slip
    // when they are stored as Null.
    if (value.isNull())
        return value;
    // Only Double values go through core::plainNumber; whole numbers, dates and text fall to
    // toString.
    if (value.typeId() == QMetaType::Double)
        return core::plainNumber(value.toDouble());
    return value.toString();
}

// Card and copy values: a Null prints as empty text on the slip.
QString textOf(const db::Recordset& rows, const QString& column) {
    const QVariant value = rows.field(column);
    // Unlike asText, a Null here becomes empty text, so a found member or copy never leaves one of
    // its columns Null.
    return value.isNull() ? QString(QLatin1String("")) : asText(value).toString();
}

// columns[i] lands in T(firstT + i): the 13 member names from T1 fill T1-T13, and the 24 copy
// names from T15 fill T15-T38, leaving T14 unset.
void copyColumns(PrintRow& row, const db::Recordset& source, int firstT, const QStringList& columns) {
    for (int i = 0; i < columns.size(); ++i)
        row.set(QStringLiteral("T%1").arg(firstT + i), textOf(source, columns[i]));
}

}  // namespace

void WriteIssueSlip(const IssueSlipInput& slip) {
    // addRow hands back a reference into the writer's own row list; it stays usable because no
    // other row is added before write().
    PrintTableWriter writer(PrintCopy::B);
    PrintRow& row = writer.addRow();
    db::Database& main = core::mainDb();

    // An empty result sets none of T1-T13, so they go in as unset.
    const db::Recordset card(main, QStringLiteral("Select * From Card Where CardID = ?"), {slip.cardId});
    if (!card.isEmpty())
        copyColumns(row, card, 1,
                    {QStringLiteral("CardNo"), QStringLiteral("GroupName"), QStringLiteral("RollNo"), QStringLiteral("Name"),
                     QStringLiteral("OT11"), QStringLiteral("OT12"), QStringLiteral("OT13"), QStringLiteral("OT14"),
                     QStringLiteral("OT15"), QStringLiteral("Contact1"), QStringLiteral("Contact2"),
                     QStringLiteral("Remarks"), QStringLiteral("SessionName")});

    const db::Recordset book(main, QStringLiteral("Select * From Book where BookID = ? Order By AccessionNo"), {slip.bookId});
    if (!book.isEmpty())
        copyColumns(row, book, 15,
                    {QStringLiteral("AccessionNo"), QStringLiteral("Title"), QStringLiteral("Author"),
                     QStringLiteral("Subject"), QStringLiteral("Publisher"), QStringLiteral("Edition"),
                     QStringLiteral("Year"), QStringLiteral("Pages"), QStringLiteral("Vol"), QStringLiteral("Source"),
                     QStringLiteral("BillNo"), QStringLiteral("Cost"), QStringLiteral("Class"), QStringLiteral("BookNo"),
                     QStringLiteral("WithdrawlNo"), QStringLiteral("Remarks"), QStringLiteral("OT11"),
                     QStringLiteral("OT12"), QStringLiteral("OT13"), QStringLiteral("OT14"), QStringLiteral("Date"),
                     QStringLiteral("OT15"), QStringLiteral("OT16"), QStringLiteral("OT17")});

    row.set(QStringLiteral("FromDate"), slip.date);
    // A Null serial number prints as empty text in T41.
    row.set(QStringLiteral("T41"), slip.srNo.isNull() ? QString(QLatin1String("")) : slip.srNo);

    const db::Recordset group(main, QStringLiteral("Select * From Group1 Where GroupID = ?"), {slip.groupId});
    if (!group.isEmpty()) {
        // The group's values go in as stored: no loan days means no due date.
        const QVariant maxDays = group.field(QStringLiteral("MaxDays"));
        row.set(QStringLiteral("T39"), asText(maxDays));
        // The day count is cut to a whole number before it is added. For example, an issue on 1
        // March with MaxDays 14 gives 15 March, and MaxDays 2.9 adds 2 days. A Null MaxDays gives
        // a Null ToDate.
        row.set(QStringLiteral("ToDate"), maxDays.isNull() ? QVariant() : QVariant(slip.date.addDays(qint64(maxDays.toDouble()))));
        row.set(QStringLiteral("T40"), asText(group.field(QStringLiteral("FinePerDay"))));
    }
    // write() reads the library header from the Company row and throws when there is none. It then
    // empties copy B and inserts this row inside one transaction.
    writer.write();
}

}
