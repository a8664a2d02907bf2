/*
 * Helpers that write rows straight into the main database and read single cells back, so tests can
 * set up and check catalogue tables without a screen. insertBook and insertMagazine fill in the
 * key, title and session 0 before handing the row to insertRow.
 */
#pragma once

#include "catalogue/CatalogueRecords.h"
#include "core/Databases.h"
#include "platform/system/AppError.h"

#include <QStringList>

// Rows written straight into the test database, as other screens or an older
// program would have left them.
inline void insertRow(const QString& table, const catalogue::Record& values) {
    QStringList columns, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Column names are quoted and values bound as parameters; the table name goes into the SQL
        // as given.
        columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        params << it.value();
    }
    core::mainDb().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                           params);
}

inline void insertBook(qint64 id, const QString& accessionNo, const QString& title, catalogue::Record more = {}) {
    more.insert(QStringLiteral("BookID"), id);
    // Entries already in more win, so a test can store a Null accession, another title or another
    // session.
    if (!more.contains(QStringLiteral("AccessionNo")))
        more.insert(QStringLiteral("AccessionNo"), accessionNo);
    if (!more.contains(QStringLiteral("Title")))
        more.insert(QStringLiteral("Title"), title);
    if (!more.contains(QStringLiteral("SessionID")))
        more.insert(QStringLiteral("SessionID"), 0);
    insertRow(QStringLiteral("Book"), more);
}

inline void insertMagazine(qint64 id, double serialNo, const QString& title, catalogue::Record more = {}) {
    more.insert(QStringLiteral("BookID"), id);
    // A magazine's serial number is stored in AccessionNo as a number; the id, number and title
    // always override more.
    more.insert(QStringLiteral("AccessionNo"), serialNo);
    more.insert(QStringLiteral("Title"), title);
    if (!more.contains(QStringLiteral("SessionID")))
        more.insert(QStringLiteral("SessionID"), 0);
    insertRow(QStringLiteral("Magazine"), more);
}

// Returns the single value the query yields, from the same main database the inserts write to.
inline QVariant cell(const QString& sql, const QVariantList& params = {}) { return core::mainDb().scalar(sql, params); }
