#include "PrintTestData.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

void setLibrary(db::Database& main, const QString& name, const QVariant& email) {
    main.execute(QStringLiteral("UPDATE Company SET CompanyName = ?, Address = ?, Address2 = ?, City = ?, Phone = ?, "
                                "Mobile = ?, Email = ?, TINNO = ?, CSTNo = ?"),
                 {name, QStringLiteral("12 Mill Road"), QStringLiteral("Near Clock Tower"), QStringLiteral("Ashford"),
                  QStringLiteral("0123 45678"), QStringLiteral("98765 43210"), email, QStringLiteral("Open 9-5"),
                  QStringLiteral("State Board")});
}

QList<QVariantMap> printRows(db::Database& database) {
    QList<QVariantMap> rows;
    QSqlQuery query = database.query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    while (query.next()) {
        QVariantMap row;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows << row;
    }
    return rows;
}

QString pngFolder() {
    const QString folder = QStringLiteral("/tmp/printing-png");
    QDir().mkpath(folder);
    return folder;
}
