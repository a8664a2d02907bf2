/*
 * Fills a Card table with generated members in 40 groups and prints each timed step's seconds;
 * fillCards writes the 40 Group1 rows before any card, and each card carries its group's ID and
 * name, so the two tables agree.
 */
#pragma once

// What the card benchmarks share: a timer that prints each step, and a Card
// table filled with many members in 40 groups.
#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

namespace bench {

inline void timed(const char* step, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    // The name is padded to 40 columns so the figures line up; flushing shows each line as soon as
    // its step ends.
    std::printf("%-40s %8.3f s\n", step, double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

inline void fillCards(db::Database& db, int cards) {
    // All 40 groups and every card go through one transaction, committed only after the last card.
    db::Transaction tx(db);
    for (int g = 1; g <= 40; ++g)
        db.execute(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, SessionID, SessionName) "
                                  "VALUES (?, ?, 1, 2, 14, '', 0, '')"),
                   {g, QStringLiteral("Class %1").arg(g)});
    for (int i = 1; i <= cards; ++i) {
        // Cycles through groups 1..40: card 1 goes to group 2, card 39 to group 40, card 40 to
        // group 1.
        const int g = 1 + i % 40;
        // RollNo is i % 60, so 0..59; Contact1 is "98" and i padded to eight digits, e.g. card 7
        // gives "9800000007".
        db.execute(QStringLiteral("INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, "
                                  "Contact1, Contact2, Remarks, SessionID, SessionName, OT15, OD1) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', ?)"),
                   {i, i, g, QStringLiteral("Class %1").arg(g), QString::number(i % 60), QStringLiteral("Member number %1").arg(i),
                    QStringLiteral("Father of %1").arg(i), QStringLiteral("%1 Long Street").arg(i), QStringLiteral("Pune"),
                    QStringLiteral("Pune"), QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral(""),
                    QStringLiteral("remarks"), QStringLiteral("2027-06-30")});
    }
    tx.commit();
}

}
