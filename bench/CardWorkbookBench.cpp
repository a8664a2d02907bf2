// Importing a school's cards from a workbook (20,000 rows in the card layout,
// every one a new card in one of 50 class groups) against a bare import: the
// same sheet read with minizip and expat directly (bench/BareXlsx.h), and the
// same rows written with SQLite's C API, statements prepared once, in one
// transaction (groups found or added by name, the card number and the
// validity date read from their cells), on the bare program's own connection
// to its own file (a copy of ours: the same schema and data). Each side
// empties its Card and Group1 tables before its run; runs interleave (ours,
// bare, ours, bare ...), the line gives medians (nine runs by default: one side's single
// run can take half as long again as its next).
// Run: QT_QPA_PLATFORM=offscreen build/bench/card_workbook_bench [cards] [runs]
#include "BareSqlite.h"
#include "BareXlsx.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "members/CardWorkbook.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// What a competent engineer writes for the same rows.
int bareImport(bare::Connection& c, const QString& path, int count, const QDate& today) {
    const QString columns = QStringLiteral("CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, "
                                           "Contact2, Remarks, OD1, SessionID, SessionName, OT15");
    bare::Statement findCard(c, QStringLiteral("SELECT 1 FROM Card WHERE CardID = ?"));
    bare::Statement findGroup(c, QStringLiteral("SELECT GroupID FROM Group1 WHERE GroupName = ? LIMIT 1"));
    bare::Statement addGroup(c, QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, "
                                               "Remarks, SessionID, SessionName) VALUES (?, ?, 0, 0, 0, '', 0, '')"));
    bare::Statement insert(c, QStringLiteral("INSERT INTO Card (") + columns + QStringLiteral(", CardID) VALUES (") +
                                  QString(QStringLiteral("?, ")).repeated(16) + QStringLiteral("?)"));
    bare::Statement update(c, QStringLiteral("UPDATE Card SET ") +
                                  columns.split(QStringLiteral(", ")).join(QStringLiteral(" = ?, ")) +
                                  QStringLiteral(" = ? WHERE CardID = ?"));
    bare::Statement largest(c, QStringLiteral("SELECT max(CardID), (SELECT max(GroupID) FROM Group1) FROM Card"));
    c.exec("BEGIN IMMEDIATE");
    largest.step();
    qint64 nextCard = largest.int64(0) + 1, nextGroup = largest.int64(1) + 1;
    largest.reset();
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
            findCard.bind(1, key);
            known = findCard.step();
            findCard.reset();
        }
        const QString group = cell(4);
        auto g = groups.find(group);
        if (g == groups.end()) {
            findGroup.bind(1, group);
            qint64 id = 0;
            if (findGroup.step()) {
                id = findGroup.int64(0);
            } else {
                id = nextGroup++;
                addGroup.bind(1, id);
                addGroup.bind(2, group);
                addGroup.run();
            }
            findGroup.reset();
            g = groups.insert(group, id);
        }
        QDate valid = QDate::fromString(cell(12), QStringLiteral("dd-MM-yyyy"));
        if (!valid.isValid())
            valid = today.addDays(365);
        bare::Statement& q = known ? update : insert;
        q.bind(1, cell(1).toLongLong());
        q.bind(2, *g);
        q.bind(3, group);
        q.bind(4, cell(3));
        q.bind(5, cell(2));
        for (int i = 6; i <= 12; ++i)
            q.bind(i, cell(i - 1));
        q.bind(13, valid.toString(Qt::ISODate));
        q.bind(14, qint64(0));
        q.bind(15, QString(QLatin1String("")));
        q.bind(16, QString(QLatin1String("")));
        q.bind(17, known ? key : nextCard++);
        q.run();
        ++stored;
    });
    c.exec("COMMIT");
    return stored;
}

// What the rows stored add up to, to see both sides stored the same.
QString digest(const bare::Connection& c) {
    bare::Statement q(c, QStringLiteral("SELECT count(*), sum(CardNo), count(DISTINCT GroupID), sum(length(GroupName) + "
                                        "length(RollNo) + length(Name) + length(OT11) + length(OT12) + length(OT13) + "
                                        "length(OT14) + length(Contact1) + length(Contact2) + length(Remarks)), min(OD1), "
                                        "max(OD1) FROM Card"));
    q.step();
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << q.text(i);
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
    // The bare program's own file: the same schema and data, its own connection.
    const QString bareFile = dir.filePath(QStringLiteral("bare.db"));
    bare::copyDatabase(db.path(), bareFile);
    bare::Connection bareDb(bareFile);
    const bare::Connection oursDigest(db.path());

    std::vector<double> ours, bareRuns;
    QString oursRows, bareRows;
    for (int i = 0; i < runs; ++i) {
        db.execute(QStringLiteral("DELETE FROM Card"));
        db.execute(QStringLiteral("DELETE FROM Group1"));
        ours.push_back(bench::bestOf(1, [&] {
            members::importCards(db, wb::readActiveSheet(path), {double(cards), 0, QStringLiteral(""), today});
        }));
        oursRows = digest(oursDigest);
        bareDb.exec("DELETE FROM Card; DELETE FROM Group1");
        bareRuns.push_back(bench::bestOf(1, [&] { bareImport(bareDb, path, cards, today); }));
        bareRows = digest(bareDb);
    }
    bench::line("card-import", bench::median(ours), bench::median(bareRuns));
    std::printf("# %s\n", oursRows == bareRows ? "both stored the same rows" : qPrintable(QStringLiteral("ROWS DIFFER: ours %1, bare %2").arg(oursRows, bareRows)));
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
    return 0;
}
