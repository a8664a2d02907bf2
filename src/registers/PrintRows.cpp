#include "registers/PrintRows.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/db/Recordset.h"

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
        for (const PrintRow& row : rows) {
            QVariantMap all = header;
            all.insert(row);
            QStringList names, marks;
            QVariantList values;
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                names << QLatin1Char('"') + db.column(QStringLiteral("Printing"), it.key()) + QLatin1Char('"');
                marks << QStringLiteral("?");
                values << it.value();
            }
            db.execute(QStringLiteral("INSERT INTO Printing (%1) VALUES (%2)")
                           .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       values);
        }
        tx.commit();
    }
    core::ReportNo = reportNo;
    core::ShowReportViewer();
}

}
