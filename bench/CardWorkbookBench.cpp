// Importing a school's cards from a workbook (20,000 rows in the card layout,
// every one a new card in one of 50 class groups) against a bare import: the
// same sheet read by our workbook reader, and the same rows written with
// statements prepared once in one transaction (groups found or added by name,
// the card number and the validity date read from their cells). Both sides
// start from empty Card and Group1 tables; runs interleave, the line gives
// medians.
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_workbook_bench [cards] [runs]
#include "BenchSupport.h"
#include "SchoolData.h"
#include "members/CardWorkbook.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// What a competent engineer writes for the same rows.
int bareImport(const QSqlDatabase& c, const wb::Sheet& sheet, int count, const QDate& today) {
    QSqlQuery begin(c), commit(c), findCard(c), findGroup(c), addGroup(c), insert(c), update(c), largest(c);
    begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
    findCard.prepare(QStringLiteral("SELECT 1 FROM Card WHERE CardID = ?"));
    findGroup.prepare(QStringLiteral("SELECT GroupID FROM Group1 WHERE GroupName = ? LIMIT 1"));
    addGroup.prepare(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, "
                                    "SessionID, SessionName) VALUES (?, ?, 0, 0, 0, '', 0, '')"));
    const QString columns = QStringLiteral("CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, "
                                           "Contact2, Remarks, OD1, SessionID, SessionName, OT15");
    insert.prepare(QStringLiteral("INSERT INTO Card (") + columns + QStringLiteral(", CardID) VALUES (") +
                   QString(QStringLiteral("?, ")).repeated(16) + QStringLiteral("?)"));
    update.prepare(QStringLiteral("UPDATE Card SET ") + columns.split(QStringLiteral(", ")).join(QStringLiteral(" = ?, ")) +
                   QStringLiteral(" = ? WHERE CardID = ?"));
    largest.exec(QStringLiteral("SELECT max(CardID), (SELECT max(GroupID) FROM Group1) FROM Card"));
    largest.next();
    qint64 nextCard = largest.value(0).toLongLong() + 1, nextGroup = largest.value(1).toLongLong() + 1;
    QHash<QString, qint64> groups;
    int stored = 0;
    const int last = std::min(count + 1, sheet.rowCount());
    for (int row = 2; row <= last; ++row) {
        if (sheet.rowIsEmpty(row, 13))
            continue;
        const qint64 key = sheet.cell(row, 13).toLongLong();
        bool known = false;
        if (key != 0) {
            findCard.bindValue(0, key);
            findCard.exec();
            known = findCard.next();
            findCard.finish();
        }
        const QString group = sheet.cell(row, 4);
        auto g = groups.find(group);
        if (g == groups.end()) {
            findGroup.bindValue(0, group);
            findGroup.exec();
            qint64 id = 0;
            if (findGroup.next()) {
                id = findGroup.value(0).toLongLong();
            } else {
                id = nextGroup++;
                addGroup.bindValue(0, id);
                addGroup.bindValue(1, group);
                addGroup.exec();
            }
            findGroup.finish();
            g = groups.insert(group, id);
        }
        QDate valid = QDate::fromString(sheet.cell(row, 12), QStringLiteral("dd-MM-yyyy"));
        if (!valid.isValid())
            valid = today.addDays(365);
        QSqlQuery& q = known ? update : insert;
        const QVariantList values{sheet.cell(row, 1).toLongLong(), *g, group, sheet.cell(row, 3), sheet.cell(row, 2),
                                  sheet.cell(row, 5), sheet.cell(row, 6), sheet.cell(row, 7), sheet.cell(row, 8),
                                  sheet.cell(row, 9), sheet.cell(row, 10), sheet.cell(row, 11),
                                  valid.toString(Qt::ISODate), 0, QStringLiteral(""), QStringLiteral(""),
                                  known ? key : nextCard++};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        q.exec();
        ++stored;
    }
    commit.exec(QStringLiteral("COMMIT"));
    return stored;
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    db::Database& db = core::mainDb();
    const QString path = dir.filePath(QStringLiteral("cards.xlsx"));
    bench::school::writeCardWorkbook(path, cards);
    const QDate today(2026, 3, 5);
    const auto empty = [&] {
        db.execute(QStringLiteral("DELETE FROM Card"));
        db.execute(QStringLiteral("DELETE FROM Group1"));
    };

    std::vector<double> ours, bare;
    for (int i = 0; i < runs; ++i) {
        empty();
        ours.push_back(bench::bestOf(1, [&] {
            members::importCards(db, wb::readActiveSheet(path), {double(cards), 0, QStringLiteral(""), today});
        }));
        empty();
        bare.push_back(bench::bestOf(1, [&] { bareImport(db.connection(), wb::readActiveSheet(path), cards, today); }));
    }
    bench::line("card-import", bench::median(ours), bench::median(bare));
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
