// Importing a school's cards from a workbook (20,000 rows in the card layout,
// every one a new card in one of 50 class groups) against a bare import: the
// same sheet read with minizip and expat directly (bench/BareXlsx.h), and the
// same rows written with statements prepared once in one transaction (groups
// found or added by name, the card number and the validity date read from
// their cells). Both sides start from empty Card and Group1 tables; runs
// interleave, the line gives medians (nine runs by default: one side's single
// run can take half as long again as its next).
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_workbook_bench [cards] [runs]
#include "BareXlsx.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "members/CardWorkbook.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// What a competent engineer writes for the same rows.
int bareImport(const QSqlDatabase& c, const QString& path, int count, const QDate& today) {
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
    bare::readRows(path, [&](int row, const std::vector<QString>& cells) {
        if (row < 2 || row > count + 1)
            return;
        const auto cell = [&](int column) { return bare::cellText(cells, column); };
        if (bare::rowIsEmpty(cells, 13))
            return;
        const qint64 key = cell(13).toLongLong();
        bool known = false;
        if (key != 0) {
            findCard.bindValue(0, key);
            findCard.exec();
            known = findCard.next();
            findCard.finish();
        }
        const QString group = cell(4);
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
        QDate valid = QDate::fromString(cell(12), QStringLiteral("dd-MM-yyyy"));
        if (!valid.isValid())
            valid = today.addDays(365);
        QSqlQuery& q = known ? update : insert;
        const QVariantList values{cell(1).toLongLong(), *g, group, cell(3), cell(2),
                                  cell(5), cell(6), cell(7), cell(8),
                                  cell(9), cell(10), cell(11),
                                  valid.toString(Qt::ISODate), 0, QStringLiteral(""), QStringLiteral(""),
                                  known ? key : nextCard++};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        q.exec();
        ++stored;
    });
    commit.exec(QStringLiteral("COMMIT"));
    return stored;
}

// What the rows stored add up to, to see both sides stored the same.
QString digest(db::Database& db) {
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("SELECT count(*), sum(CardNo), count(DISTINCT GroupID), sum(length(GroupName) + length(RollNo) + "
                          "length(Name) + length(OT11) + length(OT12) + length(OT13) + length(OT14) + length(Contact1) + "
                          "length(Contact2) + length(Remarks)), min(OD1), max(OD1) FROM Card"));
    q.next();
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << q.value(i).toString();
    return parts.join(QLatin1Char(' '));
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int runs = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 9;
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
    QString oursRows, bareRows;
    for (int i = 0; i < runs; ++i) {
        empty();
        ours.push_back(bench::bestOf(1, [&] {
            members::importCards(db, wb::readActiveSheet(path), {double(cards), 0, QStringLiteral(""), today});
        }));
        oursRows = digest(db);
        empty();
        bare.push_back(bench::bestOf(1, [&] { bareImport(db.connection(), path, cards, today); }));
        bareRows = digest(db);
    }
    bench::line("card-import", bench::median(ours), bench::median(bare));
    std::printf("# %s\n", oursRows == bareRows ? "both stored the same rows" : qPrintable(QStringLiteral("ROWS DIFFER: ours %1, bare %2").arg(oursRows, bareRows)));
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
