#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace db {
class Database;
}

// Pupils' enrolments (one Student row per class and session), without a screen.
namespace schooloffice {

// A session or a class offered by a type-ahead box.
struct Choice {
    QString name;
    qint64 id = 0;
};

// Sessions and classes whose name begins with `prefix`, by name; the Like's
// pattern characters keep their meaning, anything else is plain text.
QVector<Choice> sessionChoices(db::Database& database, const QString& prefix);
QVector<Choice> classChoices(db::Database& database, const QString& prefix);
std::optional<Choice> sessionById(db::Database& database, qint64 sessionId);

// The next StudentID: the largest plus one, 1 for an empty table.
qint64 NextStudentID(db::Database& database);

struct ClassPupil {
    qint64 studentId = 0;
    QString name;   // first name, a blank, last name
};
// The pupils of one class in one session, in stored order.
QVector<ClassPupil> classStudents(db::Database& database, qint64 classId, qint64 sessionId);

struct TransferTarget {
    qint64 classId = 0;
    QString className;
    qint64 sessionId = 0;
    QString sessionName;
};
// Copies each pupil's row into the new class and session with the next numbers,
// in the order given; every other column is copied as it is, Nulls included.
// All of them or none; returns the new numbers.
QVector<qint64> transferStudents(db::Database& database, const QVector<qint64>& studentIds, const TransferTarget& to);

// The student search: each text matches the beginning of its column.
struct FoundStudent {
    QString studentId, name, className, regnNo, fatherName, city;
};
QVector<FoundStudent> searchStudents(db::Database& database, const QString& firstName, const QString& lastName,
                                     const QString& className, const QString& fatherName);

// What a pick hands to the receiving screen: (box name, value) in writing order.
QVector<QPair<QString, QString>> studentHandOff(db::Database& database, qint64 studentId);

}
