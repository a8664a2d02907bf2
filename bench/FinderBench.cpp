// Keystrokes in the finders of the issue screen and in the books list's
// filter, and the book screen's catalogue search, on a school's data, beside
// a bare program. A keystroke is timed from
// the key until the event loop is idle: the text change, the query, the
// view's follow-up fetch and the paint. The bare program is a plain line edit
// and QTableView over a plain model of texts, drawn as our list is drawn (the
// same columns as wide, rows as high, in a list as large: the same cells
// painted), fed by a second sqlite3 connection with statements prepared
// once, SQLite's built-in functions and, for each prefix, the faster of the
// two plans for the same rows in the same order (walk the order's index and
// stop at the page, or read the prefix's range and sort it).
// The registers' lines type a member's name and an accession number into the
// issue and receipt registers' two boxes, beside a bare register that reads
// the same page of the session's vouchers by the faster of the same two plans
// (the dates' index walked, or the typed start's range of the index of the
// session's vouchers of a kind by the column, sorted); a start that matches
// nothing is among the keys. Figures are the thread's processor time (the
// machine is shared).
// Each figure is the median of 7 runs, ours and bare interleaved; a line
// shows the prefix (of five common ones) with the worst ratio. The wildcard
// lines type "*" and a word, so the title holds the word anywhere: no range,
// the Like on the rows read (SQLite's own Like on the bare side). The books
// list counts such a key's totals through the copies' word index; the bare
// counts them with its statement at every key.
// Run: QT_QPA_PLATFORM=offscreen build/bench/finder_bench [copies ...]   (default 25000 100000 200000)
// FINDER_BENCH_ONLY=book-finder,member-finder runs those screens' lines alone (for a profile);
// FINDER_BENCH_EVERY=1 prints every prefix's figures and the bare's plan for it;
// the registers' screens are issue-register and receipt-register.
#include "BareFinder.h"
#include "BenchSupport.h"
#include "SchoolData.h"

#include "circulation/BookSearchPanel.h"
#include "circulation/MemberSearchPanel.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "catalogue/frmBook.h"
#include "registers/frmBookIssueRegister.h"
#include "registers/frmBookReceiptRegister.h"
#include "registers/frmBooksList.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractTableModel>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::BareFinder;
using bench::clearBare;
using bench::finderLike;
using bench::ListCountLike;
using bench::ListSortLike;
using bench::ListWalkLike;
using bench::memberLike;
using bench::registerStatements;
using bench::typeKey;

constexpr int Runs = 7;
constexpr int PageRows = 64;

// Times typing each word in turn (its one-, two- and three-letter prefixes),
// ours and bare interleaved; prints one line per prefix length with the
// prefix of the worst ratio.
// One step of ours: the prefix's n-th letter typed (or the search run with
// the prefix in its box), timed until the event loop is idle.
using OursStep = std::function<double(const QString& word, int n)>;

OursStep typing(QLineEdit* box) {
    return [box](const QString& word, int n) {
        if (n == 1) {
            box->clear();
            bench::untilIdle();
        }
        return typeKey(box, word[n - 1]);
    };
}

void keystrokeLines(const QString& name, const QString& size, const QStringList& words, int lengths, const OursStep& ours,
                    const QTreeView* oursView, BareFinder& bare, bool singleLine = false) {
    // Both lists drawn alike, from a page of each.
    ours(words[0], 1);
    bare.box->setText(words[0].left(1));
    bench::untilIdle();
    bare.mirror(oursView);
    std::printf("# %s lists: ours %dx%d, rows of %d px; bare %dx%d, rows of %d px\n", qPrintable(name),
                oursView->viewport()->width(), oursView->viewport()->height(), oursView->sizeHintForRow(0),
                bare.view->viewport()->width(), bare.view->viewport()->height(), bare.view->rowHeight(0));

    // The bare program's plan for each prefix: the faster of the two.
    std::map<QString, bool> walkFor;
    for (const QString& w : words)
        for (int n = 1; n <= lengths; ++n) {
            const QString p = w.left(n);
            double times[2];
            for (int plan = 0; plan < 2; ++plan) {
                bare.preferWalk = plan == 0;
                std::vector<double> v;
                for (int i = 0; i < 3; ++i) {
                    clearBare(bare);
                    const double before = bench::threadCpuMs();
                    bare.box->setText(p);
                    v.push_back(bench::threadCpuMs() - before);
                }
                times[plan] = bench::median(v);
            }
            walkFor[p] = times[0] <= times[1];
        }

    std::fprintf(stderr, "# %s: timing\n", qPrintable(name));   // for a profile of the timed keys alone
    std::map<QString, std::vector<double>> oursMs, bareMs;
    for (int run = 0; run < Runs + 1; ++run) {   // the first run warms up
        for (const QString& w : words) {
            for (int n = 1; n <= lengths; ++n) {
                const double ms = ours(w, n);
                if (run > 0)
                    oursMs[w.left(n)].push_back(ms);
            }
            clearBare(bare);
            for (int n = 1; n <= lengths; ++n) {
                bare.preferWalk = walkFor[w.left(n)];
                const double ms = typeKey(bare.box, w[n - 1]);
                if (run > 0)
                    bareMs[w.left(n)].push_back(ms);
            }
        }
    }
    auto worst = [&](int from, int to, const QString& lineName) {
        QString prefix;
        double o = 0, b = 1, ratio = -1;
        for (const QString& w : words)
            for (int n = from; n <= to; ++n) {
                const QString p = w.left(n);
                const double mo = bench::median(oursMs[p]), mb = bench::median(bareMs[p]);
                if (mo / mb > ratio) {
                    ratio = mo / mb;
                    o = mo;
                    b = mb;
                    prefix = p;
                }
            }
        QString slowest;
        double most = 0;
        for (const QString& w : words)
            for (int n = from; n <= to; ++n)
                if (bench::median(oursMs[w.left(n)]) > most) {
                    most = bench::median(oursMs[w.left(n)]);
                    slowest = w.left(n);
                }
        std::printf("# %s worst prefix \"%s\"; our slowest key \"%s\" %.2fms\n", qPrintable(lineName),
                    qPrintable(prefix), qPrintable(slowest), most);
        bench::line(lineName.toUtf8().constData(), o, b);
    };
    // FINDER_BENCH_EVERY=1 shows each prefix's figures too.
    if (qEnvironmentVariableIntValue("FINDER_BENCH_EVERY") == 1)
        for (const QString& w : words)
            for (int n = 1; n <= lengths; ++n) {
                const QString p = w.left(n);
                std::printf("#   \"%s\" ours=%.2fms bare=%.2fms (%s)\n", qPrintable(p), bench::median(oursMs[p]),
                            bench::median(bareMs[p]), walkFor[p] ? "walk" : "sort");
            }
    if (singleLine) {
        worst(1, lengths, name + size);
        return;
    }
    for (int n = 1; n <= lengths; ++n)
        worst(n, n, name + QStringLiteral("-%1").arg(n) + size);
}

// Whether the lines of `screen` are wanted (FINDER_BENCH_ONLY lists screens; unset, all are).
bool wanted(const char* screen) {
    const QString only = qEnvironmentVariable("FINDER_BENCH_ONLY");
    return only.isEmpty() || only.split(QLatin1Char(',')).contains(QLatin1String(screen));
}

QString suffix(int copies) {
    return copies == 100000 ? QString() : copies % 1000 == 0 ? QStringLiteral("-%1k").arg(copies / 1000)
                                                              : QStringLiteral("-%1").arg(copies);
}

const char* const ListWalk = "SELECT " BOOKS_LIST_FIELDS " FROM Book INDEXED BY idx_Book_SessionID_AccessionNo "
                             "WHERE SessionID = 0 AND +Title >= ?1 AND +Title < ?2 ORDER BY AccessionNo, Title, BookID LIMIT 64";
const char* const ListSort = "SELECT " BOOKS_LIST_FIELDS " FROM Book INDEXED BY idx_Book_Title "
                             "WHERE +SessionID = 0 AND Title >= ?1 AND Title < ?2 ORDER BY AccessionNo, Title, BookID LIMIT 64";
const char* const ListCount =
    "SELECT count(*), total(Cost) FROM Book WHERE +SessionID = 0 AND Title >= ?1 AND Title < ?2";
// The same lists for a text with a wildcard: no range, the Like on every row the plan reads.
const char* const FinderWalkLike =
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book "
    "INDEXED BY idx_Book_SessionID_AccessionValue_Title_BookID "
    "WHERE SessionID = 0 AND Title LIKE ?1 ORDER BY AccessionValue, Title, BookID LIMIT 64";
const char* const FinderSortLike =
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 FROM Book NOT INDEXED "
    "WHERE +SessionID = 0 AND Title LIKE ?1 ORDER BY AccessionValue, Title, BookID LIMIT 64";
// The books list's two lists and its totals for a start of `column`.
struct ListStatements {
    QByteArray walk, sort, count;
};
ListStatements listStatements(const char* column) {
    const QByteArray c = column;
    const QByteArray order = " ORDER BY AccessionNo, Title, BookID LIMIT 64";
    // The walk of the order's index: from the start's range on when the order is the column's own.
    const QByteArray walked = c == "AccessionNo" ? c : "+" + c;
    return {"SELECT " BOOKS_LIST_FIELDS " FROM Book INDEXED BY idx_Book_SessionID_AccessionNo WHERE SessionID = 0 AND " +
                walked + " >= ?1 AND " + walked + " < ?2" + order,
            "SELECT " BOOKS_LIST_FIELDS " FROM Book INDEXED BY idx_Book_" + c + " WHERE +SessionID = 0 AND " + c + " >= ?1 AND " +
                c + " < ?2" + order,
            "SELECT count(*), total(Cost) FROM Book WHERE +SessionID = 0 AND " + c + " >= ?1 AND " + c + " < ?2"};
}
// Words found inside titles: "*" and then the word, typed a key at a time.
const QStringList WildcardWords = {"*his", "*sci", "*mag", "*the", "*adv"};

// The index of the book screen's order that holds the session and the title: the walk reads only the rows it lists.
const char* const CatalogueWalk =
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks FROM Book "
    "INDEXED BY idx_Book_AccessionValue_BookID_SessionID_Title "
    "WHERE SessionID = 0 AND +Title >= ?1 AND +Title < ?2 ORDER BY AccessionValue, BookID LIMIT 64";
const char* const CatalogueSort =
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks FROM Book INDEXED BY idx_Book_Title "
    "WHERE +SessionID = 0 AND Title >= ?1 AND Title < ?2 ORDER BY AccessionValue, BookID LIMIT 64";
const char* const MemberWalk = "SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card "
                               "WHERE Name >= ?1 AND Name < ?2 ORDER BY Name, CardID LIMIT 64";

void runAt(int copies) {
    QTemporaryDir dir;
    bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
    QElapsedTimer made;
    made.start();
    bench::school::makeSchool(dir.path(), shape);
    std::printf("# %d copies, %d cards, %d vouchers made in %.1f s\n", shape.copies, shape.cards, shape.vouchers,
                double(made.elapsed()) / 1000);
    std::fflush(stdout);
    core::CurrentSessionID = 0;

    sqlite3* bare = nullptr;
    sqlite3_open_v2(QFile::encodeName(core::mainDb().path()).constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    const QStringList titleWords = {"The", "Mag", "Adv", "Sci", "His"};
    if (wanted("book-finder")) {
        auto* panel = new circulation::BookSearchPanel(nullptr);
        panel->setUp(QStringLiteral("ISBN"));
        panel->resize(1100, 600);
        panel->show();
        bench::untilIdle();
        BareFinder screen(bare, bench::FinderWalk, bench::FinderSort, nullptr);
        keystrokeLines(QStringLiteral("book-finder"), suffix(copies), titleWords, 3,
                       typing(panel->findChild<QLineEdit*>(QStringLiteral("txtSearch1"))), panel->list(), screen);
        BareFinder like(bare, FinderWalkLike, FinderSortLike, nullptr);
        like.likePattern = true;
        keystrokeLines(QStringLiteral("book-finder-wildcard"), suffix(copies), WildcardWords, 4,
                       typing(panel->findChild<QLineEdit*>(QStringLiteral("txtSearch1"))), panel->list(), like, true);
        panel->findChild<QLineEdit*>(QStringLiteral("txtSearch1"))->clear();
        // A word anywhere in the accession number (its first box): a letter few numbers hold, digits many do.
        const auto [accWalk, accSort] = finderLike("AccessionNo");
        BareFinder accession(bare, accWalk.constData(), accSort.constData(), nullptr);
        accession.likePattern = true;
        keystrokeLines(QStringLiteral("book-finder-accession-anywhere"), suffix(copies), {"*hh", "*r-", "*77", "*12"}, 3,
                       typing(panel->findChild<QLineEdit*>(QStringLiteral("txtSearch"))), panel->list(), accession, true);
        delete panel;
    }
    if (wanted("books-list-filter")) {
        auto* list = new registers::frmBooksList;
        list->resize(1100, 700);
        list->show();
        bench::untilIdle();
        list->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("Title"));
        const auto* listView = list->findChild<QTreeView*>(QStringLiteral("LV1"));
        BareFinder screen(bare, ListWalk, ListSort, ListCount);
        keystrokeLines(QStringLiteral("books-list-filter"), suffix(copies), titleWords, 3,
                       typing(list->findChild<QLineEdit*>(QStringLiteral("txtSearch"))), listView, screen);
        BareFinder like(bare, ListWalkLike, ListSortLike, ListCountLike);
        like.likePattern = true;
        keystrokeLines(QStringLiteral("books-list-filter-wildcard"), suffix(copies), WildcardWords, 4,
                       typing(list->findChild<QLineEdit*>(QStringLiteral("txtSearch"))), listView, like, true);
        // The first such key after a save reads every copy again: "*" typed
        // into an empty box, after a save that each side waits out untimed.
        auto* box = list->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        const auto save = [] { core::mainDb().execute(QStringLiteral("UPDATE Book SET Remarks = Remarks WHERE BookID = 1")); };
        std::vector<double> oursFirst, bareFirst;
        for (int run = 0; run < Runs + 1; ++run) {
            save();
            box->clear();
            bench::untilIdle();
            const double ms = typeKey(box, QLatin1Char('*'));
            save();
            clearBare(like);
            like.preferWalk = true;
            const double bareMs = typeKey(like.box, QLatin1Char('*'));
            if (run > 0) {
                oursFirst.push_back(ms);
                bareFirst.push_back(bareMs);
            }
        }
        bench::line(("books-list-filter-wildcard-after-a-save" + suffix(copies)).toUtf8().constData(),
                    bench::median(oursFirst), bench::median(bareFirst));
        // Starts of the accession number: "1" finds more than half the copies of a large school.
        box->clear();
        bench::untilIdle();
        list->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("AccessionNo"));
        const ListStatements acc = listStatements("AccessionNo");
        BareFinder accession(bare, acc.walk.constData(), acc.sort.constData(), acc.count.constData());
        keystrokeLines(QStringLiteral("books-list-accession"), suffix(copies), {"123", "200", "999", "R-1", "777"}, 3,
                       typing(box), listView, accession, true);
        delete list;
    }
    if (wanted("catalogue-search")) {
        // The book screen's Search with a title's start in its first box.
        auto* book = new catalogue::frmBook;
        book->resize(1100, 700);
        book->show();
        bench::untilIdle();
        book->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("Title"));
        auto* box = book->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        auto* search = book->findChild<QPushButton*>(QStringLiteral("cmdSearch"));
        BareFinder screen(bare, CatalogueWalk, CatalogueSort, nullptr);
        keystrokeLines(QStringLiteral("catalogue-search"), suffix(copies), titleWords, 3,
                       [&](const QString& word, int n) {
                           box->setText(word.left(n));
                           bench::untilIdle();
                           return bench::untilIdleMs([&] { search->click(); });
                       },
                       book->findChild<QTreeView*>(QStringLiteral("LV1")), screen);
        delete book;
    }
    for (const char* screen : {"issue-register", "receipt-register"}) {
        if (!wanted(screen))
            continue;
        const bool issues = QLatin1String(screen) == QLatin1String("issue-register");
        QWidget* reg = issues ? static_cast<QWidget*>(new registers::frmBookIssueRegister)
                              : static_cast<QWidget*>(new registers::frmBookReceiptRegister);
        reg->resize(1100, 700);
        reg->show();
        bench::untilIdle();
        const QDate from = reg->findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->date();
        const QDate to = reg->findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->date();
        const auto* regView = reg->findChild<QTreeView*>(QStringLiteral("LV1"));
        // The first box searches the name, the second the accession number.
        struct Box {
            const char* line;
            const char* name;
            const char* column;
            QStringList words;
        };
        const Box boxes[] = {{"-name", "txtSearch", "Name", {"Priya Sharma", "Zoya Khan", "Qasim Ali"}},
                             {"-accession", "txtSearch1", "AccessionNo", {"12345", "R-77", "9999999"}},
                             {"-accession-anywhere", "txtSearch1", "AccessionNo", {"*h", "*r-", "*77", "*12"}}};
        for (const Box& b : boxes) {
            const bool like = b.words[0].startsWith(QLatin1Char('*'));
            const auto [walkSql, sortSql] =
                registerStatements(issues ? QStringLiteral("Issue") : QStringLiteral("Receipt"),
                                   QLatin1String(b.column), from, to, like);
            BareFinder bareList(bare, walkSql.constData(), sortSql.constData(), nullptr);
            bareList.likePattern = like;
            int longest = 0;
            for (const QString& w : b.words)
                longest = std::max(longest, int(w.size()));
            QStringList words;
            for (const QString& w : b.words)   // every word as long as the longest: its last letter repeated
                words << w + QString(longest - w.size(), w.back());
            keystrokeLines(QLatin1String(screen) + QLatin1String(b.line), suffix(copies), words, longest,
                           typing(reg->findChild<QLineEdit*>(QLatin1String(b.name))), regView, bareList, true);
            reg->findChild<QLineEdit*>(QLatin1String(b.name))->clear();
            bench::untilIdle();
        }
        delete reg;
    }
    if (wanted("member-finder")) {
        auto* members = new circulation::MemberSearchPanel(nullptr);
        members->resize(1100, 600);
        members->show();
        bench::untilIdle();
        const auto* memberView = members->findChild<QTreeView*>(QStringLiteral("lvSearch"));
        BareFinder cards(bare, MemberWalk, MemberWalk, nullptr);
        keystrokeLines(QStringLiteral("member-finder"), suffix(copies), {"Pri", "Rah", "Ani", "Sun", "Kav"}, 3,
                       typing(members->findChild<QLineEdit*>(QStringLiteral("txtSrch_0"))), memberView, cards, true);
        members->findChild<QLineEdit*>(QStringLiteral("txtSrch_0"))->clear();
        // Starts typed into each other box, one key of a roll number among
        // them: the bare walks the names' index testing the box's column, or
        // reads the start's range of the column's own index and sorts it by
        // name, the faster for each start.
        struct Start {
            const char* line;
            int box;
            const char* column;
            QStringList words;
            int lengths;
        };
        for (const Start& b : {Start{"member-finder-rollno", 3, "RollNo", {"1", "2", "3", "4", "5"}, 1},
                               Start{"member-finder-group", 1, "GroupName", {"Cla", "Tea", "Sta"}, 3},
                               Start{"member-finder-father", 2, "OT11", {"Pri", "Rah", "Sun", "Kav"}, 3},
                               Start{"member-finder-city", 4, "OT13", {"Pun", "Nag", "Luc"}, 3}}) {
            const QByteArray fields = "SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card ";
            const QByteArray c = b.column;
            const QByteArray walkSql = fields + "WHERE +" + c + " >= ?1 AND +" + c + " < ?2 ORDER BY Name, CardID LIMIT 64";
            const QByteArray sortSql = fields + "INDEXED BY idx_Card_" + c + " WHERE " + c + " >= ?1 AND " + c +
                                       " < ?2 ORDER BY +Name, CardID LIMIT 64";
            BareFinder starts(bare, walkSql.constData(), sortSql.constData(), nullptr);
            auto* box = members->findChild<QLineEdit*>(QStringLiteral("txtSrch_%1").arg(b.box));
            keystrokeLines(QLatin1String(b.line), suffix(copies), b.words, b.lengths, typing(box), memberView, starts, true);
            box->clear();
            bench::untilIdle();
        }
        // A word anywhere in each other box: few cards hold some, many others.
        struct Box {
            const char* line;
            int box;
            const char* column;
        };
        for (const Box& b : {Box{"member-finder-group-anywhere", 1, "GroupName"}, Box{"member-finder-father-anywhere", 2, "OT11"},
                             Box{"member-finder-rollno-anywhere", 3, "RollNo"}, Box{"member-finder-city-anywhere", 4, "OT13"}}) {
            const auto [walkSql, sortSql] = memberLike(b.column);
            BareFinder anywhere(bare, walkSql.constData(), sortSql.constData(), nullptr);
            anywhere.likePattern = true;
            auto* box = members->findChild<QLineEdit*>(QStringLiteral("txtSrch_%1").arg(b.box));
            keystrokeLines(QLatin1String(b.line), suffix(copies), {"*sh", "*an", "*ra", "*12"}, 3, typing(box), memberView,
                           anywhere, true);
            box->clear();
            bench::untilIdle();
        }
        delete members;
    }
    sqlite3_close(bare);
    core::closeHandle(core::Handle::Main);
    core::closeHandle(core::Handle::CompanyList);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::Yes, QString()}; });
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {25000, 100000, 200000};
    for (int copies : sizes)
        runAt(copies);
    ui::setResponder({});
    return 0;
}
