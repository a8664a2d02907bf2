/*
 * Inserts one Student row, giving every schema column a text of its own, such as "City1 of 7". The
 * key, name, class and session columns, and CategoryID, RouteID and VchNo, get the values the
 * screens need. Any named column gets Null instead.
 */
#pragma once

#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QStringList>

// Pupils for the school-office tests: every column filled with a value of its
// own ("City1 of 7"), numbers where the screens read numbers, and Nulls where asked.
inline void addStudent(db::Database& db, qint64 id, const QString& first, const QString& last, qint64 classId,
                       const QString& className, qint64 sessionId, const QStringList& nullColumns = {}) {
    // The columns come from the schema, so the insert follows the table whatever columns it has.
    const QStringList columns = schema::tableColumns(QStringLiteral("Student"));
    QStringList marks;
    QVariantList values;
    for (const QString& c : columns) {
        marks << QStringLiteral("?");
        QVariant v = c + QStringLiteral(" of ") + QString::number(id);
        // For example, id 4 in session 1 gives CategoryID and RouteID 40, VchNo 400, SessionName
        // "Session 1" and "City1 of 4".
        if (c == QLatin1String("StudentID")) v = id;
        else if (c == QLatin1String("FirstName")) v = first;
        else if (c == QLatin1String("LastName")) v = last;
        else if (c == QLatin1String("ClassID")) v = classId;
        else if (c == QLatin1String("ClassName")) v = className;
        else if (c == QLatin1String("SessionID")) v = sessionId;
        else if (c == QLatin1String("SessionName")) v = QStringLiteral("Session %1").arg(sessionId);
        else if (c == QLatin1String("CategoryID") || c == QLatin1String("RouteID")) v = id * 10;
        else if (c == QLatin1String("VchNo")) v = id * 100;
        // Applied last, so a Null overrides even the key and name columns set above.
        if (nullColumns.contains(c))
            v = QVariant();
        values << v;
    }
    db.execute(QStringLiteral("INSERT INTO Student (%1) VALUES (%2)").arg(columns.join(", "), marks.join(", ")), values);
}
