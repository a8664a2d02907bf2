/*
 * Queries and copies Student rows, one per pupil per class and session, and gathers a picked
 * pupil's fields for a receiving screen. The type-ahead choices, class lists and search return
 * plain structs. transferStudents is the one writer: it builds a single INSERT ... SELECT over the
 * table's columns and runs it once per pupil inside one transaction.
 */
#include "schooloffice/StudentRecords.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/db/PrefixCondition.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace schooloffice {
namespace {

// Binds only the LIKE pattern; unlike the list screens there is no empty-prefix test, so what an
// empty prefix matches rests on likePrefix.
QVector<Choice> choices(db::Database& database, const QString& sql, const QString& prefix) {
    QSqlQuery q = database.query(sql, {db::likePrefix(prefix)});
    QVector<Choice> out;
    while (q.next())
        out << Choice{q.value(0).toString(), q.value(1).toLongLong()};
    return out;
}

// The columns a transfer writes, in the order of the table; VchNo keeps its default.
const QStringList& copiedColumns() {
    // The list is read from the schema once, on the first call, and the same list is reused for
    // the rest of the run.
    static const QStringList columns = [] {
        QStringList c = schema::tableColumns(QStringLiteral("Student"));
        c.removeAll(QStringLiteral("VchNo"));
        return c;
    }();
    return columns;
}

// A null name reads as empty text, so a pupil with no last name shows the first name followed by a
// blank.
QString joinedName(const QVariant& first, const QVariant& last) {
    return first.toString() + QLatin1Char(' ') + last.toString();
}

}

QVector<Choice> sessionChoices(db::Database& database, const QString& prefix) {
    return choices(database,
                   QStringLiteral("SELECT SessionName, SessionID FROM Session WHERE SessionName LIKE ? ORDER BY SessionName"),
                   prefix);
}

QVector<Choice> classChoices(db::Database& database, const QString& prefix) {
    return choices(database,
                   QStringLiteral("SELECT ClassName, ClassID FROM Class WHERE ClassName LIKE ? ORDER BY ClassName"),
                   prefix);
}

std::optional<Choice> sessionById(db::Database& database, qint64 sessionId) {
    QSqlQuery q = database.query(QStringLiteral("SELECT SessionName, SessionID FROM Session WHERE SessionID = ?"),
                                 {sessionId});
    if (!q.next())
        return std::nullopt;
    return Choice{q.value(0).toString(), q.value(1).toLongLong()};
}

// Reads the key through database.nextKey; inside an open transaction each call sees the rows
// already inserted in it.
qint64 NextStudentID(db::Database& database) {
    return database.nextKey(QStringLiteral("Student"), QStringLiteral("StudentID"));
}

// Pupils come in stored order, with names joined as first name, blank, last name.
QVector<ClassPupil> classStudents(db::Database& database, qint64 classId, qint64 sessionId) {
    QSqlQuery q = database.query(QStringLiteral("SELECT StudentID, FirstName, LastName FROM Student "
                                                "WHERE ClassID = ? AND SessionID = ? ORDER BY rowid"),
                                 {classId, sessionId});
    QVector<ClassPupil> out;
    while (q.next())
        out << ClassPupil{q.value(0).toLongLong(), joinedName(q.value(1), q.value(2))};
    return out;
}

// The SQL is built once. The column list is quoted, and the select list holds a placeholder for
// each of the five replaced columns and the source column for every other one. With table columns
// StudentID, FirstName, ClassID, VchNo it becomes INSERT INTO Student ("StudentID", "FirstName",
// "ClassID") SELECT ?, "FirstName", ? FROM Student WHERE StudentID = ?.
QVector<qint64> transferStudents(db::Database& database, const QVector<qint64>& studentIds, const TransferTarget& to) {
    QStringList quoted, selected;
    for (const QString& c : copiedColumns()) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        if (c == QLatin1String("StudentID") || c == QLatin1String("ClassID") || c == QLatin1String("ClassName") ||
            c == QLatin1String("SessionID") || c == QLatin1String("SessionName"))
            selected << QStringLiteral("?");
        else
            selected << QLatin1Char('"') + c + QLatin1Char('"');
    }
    const QString sql = QStringLiteral("INSERT INTO Student (%1) SELECT %2 FROM Student WHERE StudentID = ?")
                            .arg(quoted.join(QStringLiteral(", ")), selected.join(QStringLiteral(", ")));
    QVector<qint64> added;
    db::Transaction tx(database);
    for (qint64 old : studentIds) {
        // A missing source row throws before its insert; the transaction is never committed, so
        // the copies made earlier in this call are not committed either.
        if (database.scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE StudentID = ?"), {old}).toLongLong() == 0)
            throw err::noCurrentRecord();
        // Numbered one at a time, so each sees the rows added before it.
        const qint64 id = NextStudentID(database);
        QVariantList params;
        // Walks the same column list as the SQL builder, so the values line up with the
        // placeholders: in the example above, the new id, then to.classId, then the old id.
        for (const QString& c : copiedColumns()) {
            if (c == QLatin1String("StudentID")) params << id;
            else if (c == QLatin1String("ClassID")) params << to.classId;
            else if (c == QLatin1String("ClassName")) params << to.className;
            else if (c == QLatin1String("SessionID")) params << to.sessionId;
            else if (c == QLatin1String("SessionName")) params << to.sessionName;
        }
        params << old;
        database.execute(sql, params);
        // The new numbers are returned in the order of studentIds.
        added << id;
    }
    tx.commit();
    return added;
}

// All four texts filter at once, each as a prefix pattern on its column. Results are sorted by
// class, then first and last name, and StudentID is returned as text.
QVector<FoundStudent> searchStudents(db::Database& database, const QString& firstName, const QString& lastName,
                                     const QString& className, const QString& fatherName) {
    QSqlQuery q = database.query(
        QStringLiteral("SELECT StudentID, FirstName, LastName, ClassName, RegnNo, FName, City1 FROM Student "
                       "WHERE FirstName LIKE ? AND LastName LIKE ? AND ClassName LIKE ? AND FName LIKE ? "
                       "ORDER BY ClassName, FirstName, LastName"),
        {db::likePrefix(firstName), db::likePrefix(lastName), db::likePrefix(className), db::likePrefix(fatherName)});
    QVector<FoundStudent> out;
    while (q.next())
        out << FoundStudent{q.value(0).toString(), joinedName(q.value(1), q.value(2)), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    return out;
}

QVector<QPair<QString, QString>> studentHandOff(db::Database& database, qint64 studentId) {
    QSqlQuery q = database.query(QStringLiteral("SELECT RegnNo, StudentID, FirstName, LastName, FName, ClassName, "
                                                "CategoryName, ClassID, CategoryID, RouteID, RouteName "
                                                "FROM Student WHERE StudentID = ?"),
                                 {studentId});
    // An unknown id throws instead of returning an empty hand-off.
    if (!q.next())
        throw err::noCurrentRecord();
    const auto v = [&](int i) { return q.value(i).toString(); };
    // Receivers get the pairs in this order. ClassName (index 5) fills txtStudent3 and
    // txtClassName, CategoryName (index 6) fills txtStudent4 and txtCategoryName, and txtStudent1
    // gets the joined name.
    return {{QStringLiteral("txtRegnNo"), v(0)},
            {QStringLiteral("txtStudentID"), v(1)},
            {QStringLiteral("txtFirstName"), v(2)},
            {QStringLiteral("txtLastName"), v(3)},
            {QStringLiteral("txtStudent1"), joinedName(q.value(2), q.value(3))},
            {QStringLiteral("txtStudent2"), v(4)},
            {QStringLiteral("txtStudent3"), v(5)},
            {QStringLiteral("txtStudent4"), v(6)},
            {QStringLiteral("txtClassID"), v(7)},
            {QStringLiteral("txtClassName"), v(5)},
            {QStringLiteral("txtCategoryID"), v(8)},
            {QStringLiteral("txtCategoryName"), v(6)},
            {QStringLiteral("txtRouteID"), v(9)},
            {QStringLiteral("txtRouteName"), v(10)}};
}

}
