#pragma once

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace db {
class Database;
}

// User positions and their rights profiles, without a screen.
namespace schooloffice {

struct Position {
    qint64 positionId = 0;
    QString positionName;
};

// Four areas ("Fees", "Student", "User", "Fees Plan") by five flags (Add,
// Modify, Delete, View, Print); true stands for "Y".
using Rights = std::array<std::array<bool, 5>, 4>;

QVector<Position> listPositions(db::Database& database, const QString& prefix);
std::optional<Position> findPosition(db::Database& database, qint64 positionId);
bool positionNameExists(db::Database& database, const QString& name);
// A user holds it: it cannot be deleted.
bool positionInUse(db::Database& database, const QString& name);

// A missing area or a flag other than "Y" reads as cleared; a row stored under
// an area's older name ("Sales", "Purchase", "Account Vouchers") counts.
Rights readRights(db::Database& database, const QString& positionName);
// The position row under the next key (taken in the same transaction, and
// returned) and its four profile rows, all or nothing.
qint64 addPosition(db::Database& database, Position position, const Rights& rights);
// Replaces the position and every profile row of its name, all or nothing.
void rewritePosition(db::Database& database, const Position& position, const Rights& rights);
void deletePosition(db::Database& database, const Position& position);

}
