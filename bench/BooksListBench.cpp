// The books list over 100,000 copies of one session: the list query and fill
// (with empty filters, then with a one-character filter) beside a bare
// program doing the same work: the first page of the same statement in the
// same order, and the count and total cost of its rows, each prepared once.
// Run: QT_QPA_PLATFORM=offscreen build/bench/books_list_bench [copies]
#include "BenchSupport.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "registers/BooksListQuery.h"
#include "registers/frmBooksList.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Fills the Book table with `count` copies, BookIDs 1 to `count`, all in session 1 and
// 'Available', in one transaction. The seven bound values fill the placeholders in order: BookID,
// AccessionNo, OT13, Title, Cost, OT14, OT18. For example, i = 401 gives AccessionNo "401" and
// Cost 101.0 (100 + 401 % 400).
void fillBooks(db::Database& db, int count) {
    db::Transaction tx(db);
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("INSERT INTO Book (BookID, AccessionNo, OT13, Title, Author, Subject, Publisher, Edition, \"Year\", "
                             "Pages, Vol, Source, BillNo, \"Date\", Cost, BookNo, Class, WithdrawlNo, Remarks, OT11, OT12, "
                             "OT14, OT15, OT16, OT17, OT18, Status, SessionID) VALUES (?, ?, ?, ?, 'An Author', 'Science', "
                             "'Lake Press', '2nd', '2020', '300', '1', 'Gift', 'B-1', '01-04-2020', ?, 'BN', 'X', '', '', "
                             "'Shelf A', 'Topic', ?, 'General', 'Science', 'Lakeside', ?, 'Available', 1)"));
    for (int i = 1; i <= count; ++i) {
        int k = 0;
        for (const QVariant& v : QVariantList{i, QString::number(i), QStringLiteral("978-%1").arg(i),
                                              QStringLiteral("Title of book %1").arg(i), 100.0 + i % 400,
                                              QStringLiteral("BC%1").arg(i), QStringLiteral("C-%1").arg(i)})
            q.bindValue(k++, v);
        q.exec();
    }
    tx.commit();
}

// Times the screen's own statement run by hand: its first 64 rows in `order`, plus the count and
// total cost of all its rows. Both are read once untimed before the best of three timed reads, so
// the returned milliseconds leave out the first read's cost.
double bare(const ui::ListStatement& st, const QString& order) {
    bench::PreparedRows page(st.select + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT 64"));
    bench::PreparedRows totals(QStringLiteral("SELECT COUNT(*), TOTAL(VAL(Cost)) FROM (") + st.select + QLatin1Char(')'));
    page.read(st.params);
    totals.read(st.params);
    return bench::bestOf(3, [&] {
        page.read(st.params);
        totals.read(st.params);
    });
}
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A first argument that is not a number gives 0 copies.
    const int copies = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    core::CurrentSessionID = 1;
    // Every message box the screen raises is answered OK, so none waits for a person.
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    fillBooks(core::mainDb(), copies);

    auto* screen = new registers::frmBooksList;
    const QString order = QStringLiteral("AccessionNo, Title, BookID");
    // Two passes: no accession filter, then "1". Each builds the statement the bare side runs and
    // puts the same text in the screen's search box.
    for (const char* typed : {"", "1"}) {
        const ui::ListStatement st =
            registers::booksStatement(1, {QStringLiteral("AccessionNo"), QString::fromLatin1(typed)},
                                      {QStringLiteral("Title"), QString()}, screen->isbnCaption());
        const double theirs = bare(st, order);
        {
            // The blocker keeps setText from firing the box's signals, so the screen does no work
            // of its own here and the timed open and fill below do all of it.
            const QSignalBlocker quiet(screen->findChild<QLineEdit*>(QStringLiteral("txtSearch")));
            screen->findChild<QLineEdit*>(QStringLiteral("txtSearch"))->setText(QString::fromLatin1(typed));
        }
        // One untimed open and fill, matching the bare side's untimed first read.
        screen->OpenBooksQuery();
        screen->FillBooksGrid();
        const double ours = bench::bestOf(3, [&] {
            screen->OpenBooksQuery();
            screen->FillBooksGrid();
        });
        // A ratio above 1 means ours took longer. "listed" is whatever txtNetFees shows after the
        // last fill.
        std::printf("books-list-fill%s ours=%.2fms bare=%.2fms ratio=%.2f (listed %s)\n",
                    *typed ? "-one-char-filter" : "", ours, theirs, ours / theirs,
                    qPrintable(screen->findChild<QLineEdit*>(QStringLiteral("txtNetFees"))->text()));
    }
    delete screen;
    ui::setResponder({});
    // The main database is released before the program folder is reset.
    core::MainDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
