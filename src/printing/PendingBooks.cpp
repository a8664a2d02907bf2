#include "printing/PendingBooks.h"

#include "core/Procedures.h"
#include "platform/db/SqlFunctions.h"
#include "printing/PrintTableWriter.h"

#include <QSqlQuery>
#include <QTreeWidget>

namespace printing {
namespace {

QString shown(const QSqlQuery& query, const char* column) {
    const QVariant value = query.value(QLatin1String(column));
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return core::plainNumber(value.toDouble());
    return value.toString();
}

}  // namespace

const QStringList& pendingFilterColumns() {
    static const QStringList columns = {QStringLiteral("AccessionNo"), QStringLiteral("Name"), QStringLiteral("RollNo"),
                                        QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Publisher"),
                                        QStringLiteral("Edition")};
    return columns;
}

QList<PendingCopy> pendingCopies(db::Database& main, const PendingFilter& first, const PendingFilter& second) {
    QString sql = QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Name, CardNo, IssueDate, IssueID "
                                 "FROM Book WHERE Status <> 'Available'");
    QVariantList params;
    for (const PendingFilter& filter : {first, second}) {
        if (filter.text.isEmpty())
            continue;
        // The column comes from the fixed list; the typed text is a bound prefix.
        sql += QStringLiteral(" AND %1 LIKE ?").arg(main.column(QStringLiteral("Book"), filter.column));
        params << filter.text + QLatin1Char('*');
    }
    sql += QStringLiteral(" ORDER BY AccessionNo, Title");
    QSqlQuery query = main.query(sql, params);
    QList<PendingCopy> copies;
    while (query.next()) {
        PendingCopy copy;
        copy.bookId = query.value(0).toLongLong();
        copy.accessionNo = shown(query, "AccessionNo");
        copy.title = shown(query, "Title");
        copy.author = shown(query, "Author");
        copy.subject = shown(query, "Subject");
        copy.name = shown(query, "Name");
        copy.cardNo = shown(query, "CardNo");
        copy.issueDate = shown(query, "IssueDate");
        copy.issueId = query.value(QStringLiteral("IssueID")).toLongLong();
        copies << copy;
    }
    return copies;
}

void writePendingBooks(QTreeWidget* list) {
    PrintTableWriter writer(PrintCopy::B);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        PrintRow& row = writer.addRow();
        row.set(QStringLiteral("T16"), QStringLiteral("PENDING BOOKS LIST"));
        row.set(QStringLiteral("N1"), db::Val(item->text(0)));
        for (int column = 1; column <= 7; ++column)
            row.set(QStringLiteral("T%1").arg(column), item->text(column));
    }
    writer.write();
}

namespace {
PendingSmsPanel& smsPanel() {
    static PendingSmsPanel panel;
    return panel;
}
}

void setPendingSmsPanel(PendingSmsPanel panel) { smsPanel() = std::move(panel); }
const PendingSmsPanel& pendingSmsPanel() { return smsPanel(); }

}
