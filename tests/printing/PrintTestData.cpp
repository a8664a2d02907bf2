/*
 * Gives the printing tests their shared helpers: setLibrary fills the library header, printRows
 * reads the Printing table back in insertion order, outputFolder names the folder for written
 * files, and decode39 reads a Code 39 barcode from a picture.
 */
#include "PrintTestData.h"

#include "printing/Barcode39.h"

#include <QHash>

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

void setLibrary(db::Database& main, const QString& name, const QVariant& email) {
    // There is no WHERE clause, so every Company row gets these values, and an empty table stays
    // empty.
    main.execute(QStringLiteral("UPDATE Company SET CompanyName = ?, Address = ?, Address2 = ?, City = ?, Phone = ?, "
                                "Mobile = ?, Email = ?, TINNO = ?, CSTNo = ?"),
                 {name, QStringLiteral("12 Mill Road"), QStringLiteral("Near Clock Tower"), QStringLiteral("Ashford"),
                  QStringLiteral("0123 45678"), QStringLiteral("98765 43210"), email, QStringLiteral("Open 9-5"),
                  QStringLiteral("State Board")});
}

QList<QVariantMap> printRows(db::Database& database) {
    QList<QVariantMap> rows;
    // rowid order returns rows as they were inserted, and each value is kept as the query returns
    // it, Null included.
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

QString outputFolder() { return QDir::tempPath(); }

// First builds a lookup from each character's module string. Then samples the image's top pixel
// row every `module` pixels, reading grey values below 128 as dark, 1, and the rest as light, 0.
QString decode39(const QImage& image, int module) {
    QHash<QString, QChar> byModules;
    for (QChar c : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%")) {
        QString modules;
        for (QChar symbol : printing::code39Pattern(c))
            modules += symbol == QLatin1Char('1') ? QStringLiteral("01") : symbol == QLatin1Char('2') ? QStringLiteral("011")
                                                                                                      : QStringLiteral("0");
        byModules.insert(modules, c);
    }
    QString row;
    for (int x = 0; x + module <= image.width(); x += module)
        row += qGray(image.pixel(x, 0)) < 128 ? QLatin1Char('1') : QLatin1Char('0');
    QString text;
    // Skips the first 13 modules and stops before the last 13, reading 13 at a time: with 52
    // modules it reads modules 13 to 25 and 26 to 38 and leaves 39 to 51 unread. An unknown chunk
    // reads as '?'.
    for (int at = 13; at + 26 <= row.size(); at += 13)
        text += byModules.value(row.mid(at, 13), QLatin1Char('?'));
    return text;
}
