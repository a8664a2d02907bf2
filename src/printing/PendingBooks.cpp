/*
 * Builds the pending-books list statement. It keeps every copy whose Status is not 'Available',
 * then adds up to two prefix conditions. The typed text is always bound as a parameter, never
 * spliced into the SQL.
 */
#include "printing/PendingBooks.h"

#include "platform/db/SqlFunctions.h"
#include "platform/db/PrefixCondition.h"

namespace printing {

const QStringList& pendingFilterColumns() {
    static const QStringList columns = {QStringLiteral("AccessionNo"), QStringLiteral("Name"), QStringLiteral("RollNo"),
                                        QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Publisher"),
                                        QStringLiteral("Edition")};
    return columns;
}

ui::ListStatement pendingStatement(db::Database& main, const PendingFilter& first, const PendingFilter& second) {
    ui::ListStatement statement{QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Name, CardNo, "
                                              "IssueDate, IssueID FROM Book WHERE Status <> 'Available'"),
                               {}};
    // Each filter with text adds one AND condition. Its parameter is appended in the same order as
    // its '?' mark, so two filled filters give two marks and two params in step.
    for (const PendingFilter& filter : {first, second}) {
        if (filter.text.isEmpty())
            continue;
        // The column comes from the fixed list; the typed text is a bound prefix.
        statement.select += QStringLiteral(" AND %1 LIKE ?").arg(main.column(QStringLiteral("Book"), filter.column));
        statement.params << db::likePrefix(filter.text);
    }
    return statement;
}

}
