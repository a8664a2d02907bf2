#include "registers/PrintRows.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/db/Recordset.h"

#include <QSqlError>
#include <QSqlQuery>

namespace registers {

void printToViewer(int reportNo, const std::vector<PrintRow>& rows) {
    db::Database& db = core::mainDb();
    {
        db::Recordset company(core::mainHandle(), QStringLiteral("Select * From Company"));
        const QVariantMap header = {
            {QStringLiteral("c1"), company.field(QStringLiteral("CompanyName"))},
            {QStringLiteral("c2"), company.field(QStringLiteral("Address"))},
            {QStringLiteral("c3"), company.field(QStringLiteral("Address2"))},
            {QStringLiteral("c4"), company.field(QStringLiteral("City"))},
            {QStringLiteral("c5"), company.field(QStringLiteral("Phone"))},
            {QStringLiteral("c6"), company.field(QStringLiteral("Mobile"))},
            {QStringLiteral("c7"), company.field(QStringLiteral("Email"))},
            {QStringLiteral("C8"), company.field(QStringLiteral("TINNO"))},
            {QStringLiteral("C9"), company.field(QStringLiteral("CSTNo"))},
        };
        db::Transaction tx(db);
        db.execute(QStringLiteral("Delete From Printing"));
        // Every row of one print fills the same columns: one prepared insert serves them all.
        QString preparedFor;
        QSqlQuery insert(db.connection());
        for (const PrintRow& row : rows) {
            QVariantMap all = header;
            all.insert(row);
            const QString columns = all.keys().join(QLatin1Char(','));
            if (columns != preparedFor) {
                QStringList names, marks;
                for (const QString& key : all.keys()) {
                    names << QLatin1Char('"') + db.column(QStringLiteral("Printing"), key) + QLatin1Char('"');
                    marks << QStringLiteral("?");
                }
                if (!insert.prepare(QStringLiteral("INSERT INTO Printing (%1) VALUES (%2)")
                                        .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
                    db::throwSqlError(insert.lastError());
                preparedFor = columns;
            }
            int i = 0;
            for (const QVariant& v : all)
                insert.bindValue(i++, v);
            if (!insert.exec())
                db::throwSqlError(insert.lastError());
        }
        tx.commit();
    }
    core::ReportNo = reportNo;
    core::ShowReportViewer();
}

}
