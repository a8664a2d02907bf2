// What the word index costs an import: the card and book imports (the
// program's own importCards and importBooks, the sheet read beforehand and
// left out of both sides) into a copy of a filled school (bench/SchoolData:
// 100,000 and 200,000 copies with their cards and vouchers), beside the same
// import into a copy of the same file in the earlier layout, without the word
// indexes and their triggers. The sheets hold new pupils' cards and new copies (the rows
// after the school's), in its class groups. After each run each side takes
// out what it added, untimed; runs interleave; the lines give the median of
// the thread's processor time (the wall time on the "#" lines), and a line
// says whether the index holds exactly what the rows give it after the last.
// Run: build/bench/import_word_index_bench [copies ...]
//      (default 100000 200000; IMPORT_BENCH_CARDS, IMPORT_BENCH_BOOKS and
//      IMPORT_BENCH_RUNS change 20000, 10000 and 5)
#include "BareSqlite.h"
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "members/CardWorkbook.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "registers/BookWorkbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Times {
    std::vector<double> cpu, wall;
    void add(const std::function<void()>& work) {
        QElapsedTimer timer;
        timer.start();
        const double before = bench::threadCpuMs();
        work();
        cpu.push_back(bench::threadCpuMs() - before);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
};

struct Side {
    db::DatabasePtr db;
    qint64 cards = 0, groups = 0, books = 0;   // the largest keys before the runs
    Times cardTimes, bookTimes;
};

Side sideOf(const QString& path) {
    Side s;
    s.db = db::Database::openUnverified(path);
    s.cards = s.db->scalar(QStringLiteral("SELECT max(CardID) FROM Card")).toLongLong();
    s.groups = s.db->scalar(QStringLiteral("SELECT max(GroupID) FROM Group1")).toLongLong();
    s.books = s.db->scalar(QStringLiteral("SELECT max(BookID) FROM Book")).toLongLong();
    return s;
}

void takeOut(Side& s) {
    s.db->execute(QStringLiteral("DELETE FROM Card WHERE CardID > ?"), {s.cards});
    s.db->execute(QStringLiteral("DELETE FROM Group1 WHERE GroupID > ?"), {s.groups});
    s.db->execute(QStringLiteral("DELETE FROM Book WHERE BookID > ?"), {s.books});
}

void line(const QByteArray& name, const Times& ours, const Times& earlier, int rows) {
    const double o = bench::median(ours.cpu), e = bench::median(earlier.cpu);
    bench::line(name.constData(), o, e, "ms", 1);
    std::printf("#   wall: ours=%.1fms earlier=%.1fms; the index's share %.0f us a row\n", bench::median(ours.wall),
                bench::median(earlier.wall), (o - e) * 1000 / rows);
}

void measure(int copies, int cardRows, int bookRows, int runs) {
    QTemporaryDir dir;
    const bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    bench::school::makeSchool(dir.path(), shape);
    const QString mainFile = core::mainDb().path();
    const QString cardsPath = dir.filePath(QStringLiteral("cards.xlsx"));
    const QString booksPath = dir.filePath(QStringLiteral("books.xlsx"));
    bench::school::writeCardWorkbook(cardsPath, cardRows, shape.groups, shape.cards);
    bench::school::writeBookWorkbook(booksPath, bookRows, QStringLiteral("ISBN"), shape.copies);
    const wb::Sheet cardSheet = wb::readActiveSheet(cardsPath);
    const wb::Sheet bookSheet = wb::readActiveSheet(booksPath);
    // Both sides on a copy made the same way, so that neither file is the
    // more compact one.
    const QString oursFile = dir.filePath(QStringLiteral("ours.mdb"));
    const QString earlierFile = dir.filePath(QStringLiteral("earlier.mdb"));
    bare::copyDatabase(mainFile, oursFile);
    bare::copyDatabase(mainFile, earlierFile);
    core::closeHandle(core::Handle::Main);
    Side ours = sideOf(oursFile), earlier = sideOf(earlierFile);
    for (const QString& sql : schema::wordIndexDrops())
        earlier.db->execute(sql);
    std::printf("# %d copies, %d cards, %d vouchers; %d cards and %d copies imported\n", shape.copies, shape.cards,
                shape.vouchers, cardRows, bookRows);
    std::fflush(stdout);
    const members::CardImportOptions cardOptions{double(cardRows), shape.sessionId, QString(), sys::today()};
    const registers::BookImportOptions bookOptions{double(bookRows), shape.sessionId, QStringLiteral("2026-27")};
    bool exact = true;
    int stored = 0;
    for (int run = 0; run <= runs; ++run)
        for (Side* s : {&earlier, &ours}) {
            Times cards, books;
            cards.add([&] { stored += members::importCards(*s->db, cardSheet, cardOptions).stored; });
            books.add([&] { stored += registers::importBooks(*s->db, bookSheet, bookOptions).stored; });
            // Checked after the last run alone: the check reads the whole
            // file, which the next run would find in its caches.
            if (s == &ours && run == runs)
                exact = schema::wordIndexesMatchTheirRows(*s->db);
            takeOut(*s);
            // The first run warms both files up.
            if (run > 0) {
                s->cardTimes.cpu.push_back(cards.cpu[0]);
                s->cardTimes.wall.push_back(cards.wall[0]);
                s->bookTimes.cpu.push_back(books.cpu[0]);
                s->bookTimes.wall.push_back(books.wall[0]);
            }
        }
    const QByteArray size = QByteArray::number(copies / 1000) + "k";
    std::printf("# bare: the same import into the file in the earlier layout (no word index)\n");
    line("card-import-word-index-" + size, ours.cardTimes, earlier.cardTimes, cardRows);
    line("book-import-word-index-" + size, ours.bookTimes, earlier.bookTimes, bookRows);
    std::printf("# %d rows stored in all; the word index %s\n", stored,
                exact ? "held exactly what the rows give it after the last imports" : "DIFFERED FROM ITS ROWS");
    std::fflush(stdout);
    ours.db.reset();
    earlier.db.reset();
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto setting = [](const char* name, int fallback) {
        return qEnvironmentVariableIsSet(name) ? std::max(1, qEnvironmentVariableIntValue(name)) : fallback;
    };
    const int cards = setting("IMPORT_BENCH_CARDS", 20000), books = setting("IMPORT_BENCH_BOOKS", 10000);
    const int runs = setting("IMPORT_BENCH_RUNS", 5);
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000}))
        measure(copies, cards, books, runs);
    return 0;
}
