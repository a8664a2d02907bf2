// The interactive actions at library scale, each beside a bare baseline doing
// the same reads and writes with statements prepared once (screens: beside a
// bare QTableView over a QSqlQueryModel of the same rows).
// Run: QT_QPA_PLATFORM=offscreen build/bench/library_scale_bench [copies cards groups vouchers]
// TOMEVALE_BENCH_ONLY=book-open runs only the book screen open (TOMEVALE_BENCH_RUNS=n opens, default 10).
#include "catalogue/CatalogueRecords.h"
#include "catalogue/CatalogueScreens.h"
#include "circulation/CirculationLookups.h"
#include "circulation/CirculationSearch.h"
#include "circulation/IssueRules.h"
#include "circulation/ReceiptRules.h"
#include "circulation/VoucherNavigation.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "core/MakeDatabases.h"
#include "members/frmLibraryCard.h"
#include "platform/db/Database.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "shell/BookLookup.h"
#include "shell/frmHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 Session = 1;

QSqlQuery prepare(const QString& sql) {
    QSqlQuery q(core::mainDb().connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        std::fprintf(stderr, "prepare failed: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
        std::exit(2);
    }
    return q;
}

// Runs a prepared statement and reads every value of every row, as a caller would.
int runAll(QSqlQuery& q, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec()) {
        std::fprintf(stderr, "exec failed: %s\n", qPrintable(q.lastError().text()));
        std::exit(2);
    }
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++rows;
    }
    q.finish();
    return rows;
}

void exec(QSqlQuery& q, const QVariantList& params) { runAll(q, params); }

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Mean milliseconds per run of `work(i)` over `runs` runs (after one warm-up).
double msPerRun(int runs, const std::function<void(int)>& work) {
    work(-1);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        work(i);
    return double(t.nsecsElapsed()) / 1e6 / runs;
}

// Mean milliseconds of `timed` over `runs` runs (after one warm-up); `untimed`
// runs after each to set up the next one.
double msOfStep(int runs, const std::function<void(int)>& timed, const std::function<void(int)>& untimed) {
    double total = 0;
    for (int i = -1; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        timed(i);
        if (i >= 0)
            total += double(t.nsecsElapsed()) / 1e6;
        untimed(i);
    }
    return total / runs;
}

void line(const char* name, double ours, double bare, const char* unit = "ms") {
    std::printf("%s ours=%.3f%s bare=%.3f%s ratio=%.2f\n", name, ours, unit, bare, unit, bare > 0 ? ours / bare : 0.0);
    std::fflush(stdout);
}

void fillBooks(int from, int to) {
    db::Transaction tx(core::mainDb());
    QSqlQuery q = prepare(QStringLiteral(
        "INSERT INTO Book (BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks, Status, IssueID, "
        "Name, RollNo, CardID, CardNo, IssueDate, SessionID, SessionName, OT14) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Available', 0, '', '', 0, 0, '', ?, 'S', ?)"));
    for (int i = from; i <= to; ++i) {
        // A few accession numbers that are no numbers, as libraries have them.
        const QString accession = i % 997 == 0 ? QStringLiteral("R-%1").arg(i) : QString::number(i);
        exec(q, {i, accession, QStringLiteral("Title %1 of the library").arg(i), QStringLiteral("Author %1").arg(i % 5000),
                 QStringLiteral("Subject %1").arg(i % 300), QStringLiteral("Publisher %1").arg(i % 700),
                 QStringLiteral("1st"), QStringLiteral("shelf %1").arg(i % 40), Session, QStringLiteral("BK%1").arg(i)});
    }
    tx.commit();
}

void fillRest(int cards, int groups, int vouchers, int copies) {
    db::Transaction tx(core::mainDb());
    QSqlQuery g = prepare(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, "
                                         "SessionID, SessionName) VALUES (?, ?, 1, 100000, 14, '', ?, 'S')"));
    for (int i = 1; i <= groups; ++i)
        exec(g, {i, QStringLiteral("Class %1").arg(i), Session});
    QSqlQuery c = prepare(QStringLiteral(
        "INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, Contact2, "
        "Remarks, SessionID, SessionName, OT15, OD1) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, '', ?, '', '', ?, 'S', '', ?)"));
    for (int i = 1; i <= cards; ++i)
        exec(c, {i, i, 1 + i % groups, QStringLiteral("Class %1").arg(1 + i % groups), QString::number(i % 60),
                 QStringLiteral("Member number %1").arg(i), QStringLiteral("Father of %1").arg(i), QStringLiteral("Pune"),
                 QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0')), Session, QStringLiteral("2027-06-30")});
    QSqlQuery v = prepare(QStringLiteral(
        "INSERT INTO Voucher (VoucherID, \"Date\", SrNo, TransactionType, CardID, CardNo, AccessionNo, Name, GroupID, "
        "BookID, Title, SessionID, SessionName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')"));
    const QDate start(2022, 1, 1);
    for (int i = 1; i <= vouchers; ++i) {
        const int card = 1 + i % cards, book = 1 + i % copies;
        exec(v, {i, start.addDays(i / 400).toString(Qt::ISODate), (i + 1) / 2, i % 2 ? QStringLiteral("Issue") : QStringLiteral("Receipt"),
                 card, card, QString::number(book), QStringLiteral("Member number %1").arg(card), 1 + card % groups, book,
                 QStringLiteral("Title %1 of the library").arg(book), Session});
    }
    tx.commit();
}

circulation::ReceiptForm voucherForm(int book, int card) {
    circulation::ReceiptForm f;
    f.cardId = f.cardNo = QString::number(card);
    f.bookId = f.accessionNo = QString::number(book);
    f.groupId = QString::number(1 + card % 200);
    f.srNo = QStringLiteral("1");
    f.date = QDate(2026, 3, 5);
    f.name = QStringLiteral("Member number %1").arg(card);
    f.title = QStringLiteral("Title %1 of the library").arg(book);
    return f;
}

struct BareVoucherSave {
    QSqlQuery cardByNo = prepare(QStringLiteral("SELECT * FROM Card WHERE CardNo = ? ORDER BY CardID LIMIT 1"));
    QSqlQuery bookByAcc = prepare(QStringLiteral("SELECT * FROM Book WHERE AccessionNo = ? LIMIT 1"));
    QSqlQuery cardById = prepare(QStringLiteral("SELECT * FROM Card WHERE CardID = ? LIMIT 1"));
    QSqlQuery bookById = prepare(QStringLiteral("SELECT * FROM Book WHERE BookID = ? LIMIT 1"));
    QSqlQuery group = prepare(QStringLiteral("SELECT * FROM Group1 WHERE GroupID = ? LIMIT 1"));
    QSqlQuery held = prepare(QStringLiteral("SELECT COUNT(*) FROM Book WHERE CardID = ?"));
    QSqlQuery maxId = prepare(QStringLiteral("SELECT Max(VoucherID) FROM Voucher"));
    QSqlQuery insert = prepare(QStringLiteral(
        "INSERT INTO Voucher (VoucherID, \"Date\", SrNo, TransactionType, CardID, CardNo, AccessionNo, Name, GroupID, "
        "GroupName, RollNo, Contact1, Contact2, Remarks, BookID, Title, Author, Subject, Publisher, Edition, \"Year\", "
        "Pages, Vol, DaysDelayed, TotalFine, FineReceiptNo, IssueID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', ?, ?, '', '', '', '', '', '', '', 0, 0, '', ?)"));
    QSqlQuery issueCopy = prepare(QStringLiteral("UPDATE Book SET Status = 'Issue', IssueID = ?, Name = ?, RollNo = '', "
                                                 "CardID = ?, CardNo = ?, IssueDate = ? WHERE BookID = ?"));
    QSqlQuery freeCopy = prepare(QStringLiteral("UPDATE Book SET Status = 'Available', IssueID = 0, Name = '', RollNo = '', "
                                                "CardID = 0, CardNo = 0, IssueDate = '' WHERE BookID = ?"));

    qint64 nextId() {
        maxId.exec();
        maxId.next();
        const qint64 id = maxId.value(0).toLongLong() + 1;
        maxId.finish();
        return id;
    }
    void issue(int book, int card) {
        db::Transaction tx(core::mainDb());
        runAll(cardByNo, {card});
        runAll(bookByAcc, {QString::number(book)});
        runAll(cardById, {card});
        runAll(bookById, {book});
        runAll(group, {1 + card % 200});
        runAll(held, {card});
        const qint64 id = nextId();
        exec(insert, {id, QStringLiteral("2026-03-05"), 1, QStringLiteral("Issue"), card, card, QString::number(book),
                      QStringLiteral("Member number %1").arg(card), 1 + card % 200, book, QStringLiteral("Title"), 0});
        exec(issueCopy, {id, QStringLiteral("Member"), card, card, QStringLiteral("05-03-2026"), book});
        tx.commit();
    }
    void receipt(int book, int card) {
        db::Transaction tx(core::mainDb());
        runAll(cardById, {card});
        runAll(bookById, {book});
        const qint64 id = nextId();
        exec(insert, {id, QStringLiteral("2026-03-05"), 1, QStringLiteral("Receipt"), card, card, QString::number(book),
                      QStringLiteral("Member number %1").arg(card), 1 + card % 200, book, QStringLiteral("Title"), id - 1});
        exec(freeCopy, {book});
        tx.commit();
    }
};

const QString BookListSql = QStringLiteral(
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks, VAL(AccessionNo) AS AccessionValue "
    "FROM Book WHERE SessionID = %1 AND Title IS NOT NULL AND AccessionNo IS NOT NULL ORDER BY AccessionValue, BookID");

// The bare screen: a QTableView over a QSqlQueryModel of the book list, set
// to show what the screen's list shows (its columns, size and row height), so
// that both paint the same cells.
struct BareBookList {
    QTableView view;
    QSqlQueryModel model;
    QTreeView* like = nullptr;
    QSqlQuery insert = prepare(QStringLiteral("INSERT INTO Book (BookID, AccessionNo, Title, Status, IssueID, Name, RollNo, "
                                              "CardID, CardNo, IssueDate, SessionID, SessionName) "
                                              "VALUES (?, ?, ?, 'Available', 0, '', '', 0, 0, '', ?, 'S')"));
    QSqlQuery maxKey = prepare(QStringLiteral("SELECT Max(BookID) FROM Book"));
    void open() {
        model.setQuery(BookListSql.arg(Session), core::mainDb().connection());
        view.setModel(&model);
        if (like) {
            const auto* list = qobject_cast<const ui::QueryListModel*>(like->model());
            for (int c = 0; c < model.columnCount(); ++c) {
                const QString field = model.headerData(c, Qt::Horizontal).toString();
                int shown = -1;
                for (int i = 0; i < list->columns().size(); ++i)
                    if (list->columns()[i].field == field && !like->isColumnHidden(i))
                        shown = i;
                view.setColumnHidden(c, shown < 0);
                if (shown >= 0)
                    view.setColumnWidth(c, like->columnWidth(shown));
            }
            view.verticalHeader()->hide();
            view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            view.verticalHeader()->setDefaultSectionSize(like->sizeHintForRow(0));
            view.resize(like->size());
        } else {
            view.resize(900, 500);
        }
        view.show();
        settle();
    }
    void save(const QString& title) {
        maxKey.exec();
        maxKey.next();
        const qint64 key = maxKey.value(0).toLongLong() + 1;
        maxKey.finish();
        exec(insert, {key, QString::number(key), title, Session});
        // A bare list shows a saved row by running its query again.
        model.setQuery(BookListSql.arg(Session), core::mainDb().connection());
        settle();
    }
};

// The bare Add: a tab widget of the screen's size whose first page copies the
// screen's entry page in plain widgets (its frames, captions and boxes, with
// their texts, fonts and places), and whose second page is a list. Add reads
// the proposed number, turns to the boxes, enables and clears them and puts
// the number in the first, as the screen's Add does.
struct BareEntry {
    QTabWidget tabs;
    QWidget page;
    QList<QLineEdit*> boxes;
    QSqlQuery proposal = prepare(QStringLiteral(
        "SELECT AccessionNo FROM Book ORDER BY VAL(AccessionNo) DESC, BookID DESC LIMIT 1"));
    BareEntry(const QWidget* like, QWidget* listPage, QSize size) {
        auto* pageGrid = new QGridLayout(&page);
        const QList<QGroupBox*> frames = like->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
        for (int f = 0; f < frames.size(); ++f) {
            auto* frame = new QGroupBox(frames[f]->title(), &page);
            frame->setFont(frames[f]->font());
            auto* grid = new QGridLayout(frame);
            const auto* from = qobject_cast<const QGridLayout*>(frames[f]->layout());
            for (int i = 0; from && i < from->count(); ++i) {
                int r = 0, c = 0, rs = 0, cs = 0;
                from->getItemPosition(i, &r, &c, &rs, &cs);
                QWidget* w = from->itemAt(i)->widget();
                if (auto* label = qobject_cast<QLabel*>(w)) {
                    auto* copy = new QLabel(label->text(), frame);
                    copy->setFont(label->font());
                    grid->addWidget(copy, r, c, rs, cs, label->alignment());
                } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                    auto* copy = new QLineEdit(frame);
                    copy->setFont(edit->font());
                    grid->addWidget(copy, r, c, rs, cs);
                    boxes << copy;
                }
            }
            // Entry frame on top, two side by side, the last below.
            pageGrid->addWidget(frame, f == 0 ? 0 : (f == 3 ? 2 : 1), f == 2 ? 1 : 0, 1, f == 1 || f == 2 ? 1 : 2);
        }
        pageGrid->setRowStretch(3, 1);
        tabs.addTab(&page, QStringLiteral("Details"));
        tabs.addTab(listPage, QStringLiteral("List"));
        tabs.resize(size);
        tabs.show();
        settle();
    }
    void add() {
        runAll(proposal, {});
        tabs.setCurrentIndex(0);
        page.setEnabled(true);
        for (QLineEdit* box : boxes)
            box->clear();
        boxes.first()->setText(QStringLiteral("1"));
        boxes.first()->setFocus();
        settle();
    }
    // What a save leaves: the boxes filled and locked, the list in front.
    void back() {
        for (QLineEdit* box : boxes)
            box->setText(QStringLiteral("Saved text"));
        page.setEnabled(false);
        tabs.setCurrentIndex(1);
        settle();
    }
};

QWidget* openBookScreen() {
    QWidget* screen = ui::showScreen(QStringLiteral("frmBook"));
    screen->resize(1000, 700);
    settle();
    return screen;
}

void click(QWidget* screen, const char* name) {
    screen->findChild<QPushButton*>(QLatin1String(name))->click();
    settle();
}

// Save timed; the Add and typing before it are not.
double bookSave(QWidget* screen, int runs) {
    auto startEntry = [&](int i) {
        click(screen, "cmdAdd");
        screen->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("New title %1").arg(i));
    };
    startEntry(-2);
    return msOfStep(runs, [&](int) { click(screen, "cmdAdd"); }, startEntry);
}

// Heap in use, large blocks (which malloc maps on their own) included.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto arg = [&](int i, int fallback) { return argc > i ? QString::fromLocal8Bit(argv[i]).toInt() : fallback; };
    const int copies = arg(1, 100000), cards = arg(2, 20000), groups = arg(3, 200), vouchers = arg(4, 500000);
    const int smallCopies = copies / 10;
    std::printf("sizes copies=%d cards=%d groups=%d vouchers=%d (book save also at %d copies)\n", copies, cards, groups,
                vouchers, smallCopies);
    std::fflush(stdout);

    QTemporaryDir dir;
    sys::setProgramFolderForTesting(dir.path());
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    core::CurrentSessionID = Session;
    core::CurrentSessionName = QStringLiteral("S");
    core::OpenMainDatabase();
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::Yes, QString()}; });
    catalogue::registerScreens();
    db::DatabasePtr db = core::mainHandle();

    const bool onlyOpen = qgetenv("TOMEVALE_BENCH_ONLY") == "book-open";
    const int openRuns = std::max(1, qEnvironmentVariableIsSet("TOMEVALE_BENCH_RUNS") ? qEnvironmentVariableIntValue("TOMEVALE_BENCH_RUNS") : 10);
    // Book Save at a tenth of the size first, for the growth with the library.
    fillBooks(1, smallCopies);
    double saveSmall = 0;
    if (!onlyOpen) {
        QWidget* screen = openBookScreen();
        saveSmall = bookSave(screen, 20);
        ui::closeScreen(QStringLiteral("frmBook"));
        settle();
    }
    core::mainDb().execute(QStringLiteral("DELETE FROM Book WHERE BookID > ?"), {smallCopies});
    fillBooks(smallCopies + 1, copies);
    if (!onlyOpen)
        fillRest(cards, groups, vouchers, copies);
    core::mainDb().execute(QStringLiteral("ANALYZE"));

    if (!onlyOpen) {
        BareVoucherSave bare;
        const int runs = 200;
        // Copies 1..runs+1 for ours, the next ones for the bare saves; cards likewise.
        std::vector<qint64> issued(runs + 1);
        const double ours = msPerRun(runs, [&](int i) {
            const auto r = circulation::saveIssue(db, voucherForm(i + 2, i + 2));
            if (r.refusal) {
                std::fprintf(stderr, "issue refused: %s\n", qPrintable(r.refusal->text));
                std::exit(2);
            }
            issued[i + 1] = r.voucherId;
        });
        const double base = msPerRun(runs, [&](int i) { bare.issue(runs + 10 + i, runs + 10 + i); });
        line("issue-save", ours, base);

        const double oursR = msPerRun(runs, [&](int i) {
            circulation::ReceiptForm f = voucherForm(i + 2, i + 2);
            f.issueId = QString::number(issued[i + 1]);
            const auto r = circulation::saveReceipt(db, f);
            if (r.refusal) {
                std::fprintf(stderr, "receipt refused: %s\n", qPrintable(r.refusal->text));
                std::exit(2);
            }
        });
        const double baseR = msPerRun(runs, [&](int i) { bare.receipt(runs + 10 + i, runs + 10 + i); });
        line("receipt-save", oursR, baseR);
    }

    // The book screen against a bare table view of the same rows.
    {
        BareBookList bare;
        QWidget* screen = openBookScreen();
        bare.like = screen->findChild<QTreeView*>(QStringLiteral("LV1"));
        const int runs = onlyOpen ? openRuns : 10;
        const double openBare = msOfStep(runs, [&](int) { bare.open(); }, [&](int) { bare.view.hide(); });
        bare.like = nullptr;
        ui::closeScreen(QStringLiteral("frmBook"));
        settle();
        const double openOurs = msOfStep(runs, [&](int) { screen = openBookScreen(); }, [&](int i) {
            if (i < runs - 1) {
                ui::closeScreen(QStringLiteral("frmBook"));
                settle();
            }
        });
        line("book-open", openOurs, openBare);
        if (onlyOpen) {
            if (const QByteArray folder = qgetenv("TOMEVALE_BENCH_PNG"); !folder.isEmpty()) {
                screen->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmBook-open.png"));
                screen->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
                settle();
                screen->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmBook-entry.png"));
            }
            ui::closeScreen(QStringLiteral("frmBook"));
            settle();
            bare.model.clear();
            ui::setResponder({});
            db.reset();
            core::MainDatabase.reset();
            core::CompanyListDatabase.reset();
            sys::setProgramFolderForTesting({});
            return 0;
        }

        const double oursSave = bookSave(screen, 50);
        bare.view.show();   // a bare save shows its list again, as ours does
        settle();
        const double bareSave = msPerRun(50, [&](int i) { bare.save(QStringLiteral("Bare title %1").arg(i)); });
        line("book-save", oursSave, bareSave);
        line("book-save-growth", oursSave, saveSmall);

        // Add alone is timed; each new entry is saved (untimed) for the next run.
        const double oursAdd = msOfStep(50, [&](int) { click(screen, "cmdAdd"); }, [&](int i) {
            screen->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Added %1").arg(i));
            click(screen, "cmdAdd");
        });
        BareEntry bareEntry(screen->findChild<QWidget*>(QStringLiteral("tabDetails")), new QTableView, screen->size());
        const double bareAdd = msOfStep(50, [&](int) { bareEntry.add(); }, [&](int) { bareEntry.back(); });
        line("book-add", oursAdd, bareAdd);
        // A picture of the screens over the whole library, to look at.
        if (const QByteArray folder = qgetenv("TOMEVALE_BENCH_PNG"); !folder.isEmpty()) {
            click(screen, "cmdAdd");
            screen->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmBook-add.png"));
            bareEntry.add();
            bareEntry.tabs.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/bare-add.png"));
            screen->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Picture"));
            click(screen, "cmdAdd");
            screen->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmBook-list.png"));
            auto* cards = new members::frmLibraryCard;
            cards->resize(1100, 750);
            cards->show();
            settle();
            cards->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmLibraryCard.png"));
            delete cards;
            auto* home = new shell::frmHome;
            home->show();
            home->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Title 12"));
            home->cmdOK1_Click();
            home->findChild<QTreeView*>(QStringLiteral("LV1"))->setCurrentIndex(
                home->findChild<QTreeView*>(QStringLiteral("LV1"))->model()->index(2, 1));
            home->LV1_Click();
            settle();
            home->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/frmHome.png"));
            delete home;
        }
        ui::closeScreen(QStringLiteral("frmBook"));
        settle();
    }

    // Memory of the whole book list read: our list against the bare model.
    {
        const size_t before = heapInUse();
        QSqlQueryModel bareModel;
        bareModel.setQuery(BookListSql.arg(Session), core::mainDb().connection());
        while (bareModel.canFetchMore())
            bareModel.fetchMore();
        const size_t bareBytes = heapInUse() - before;
        bareModel.clear();
        const size_t before2 = heapInUse();
        QWidget* screen = openBookScreen();
        auto* list = screen->findChild<QTreeView*>(QStringLiteral("LV1"));
        while (list->model()->canFetchMore({}))
            list->model()->fetchMore({});
        const size_t oursBytes = heapInUse() - before2;
        line("book-list-memory", double(oursBytes) / 1e6, double(bareBytes) / 1e6, "MB");
        ui::closeScreen(QStringLiteral("frmBook"));
        settle();
    }

    // Voucher navigation from a voucher in the middle of the register.
    {
        const qint64 middle = vouchers / 2 + 1;   // an issue voucher
        QSqlQuery first = prepare(QStringLiteral("SELECT * FROM Voucher WHERE TransactionType = ? "
                                                 "ORDER BY \"Date\", SrNo, VoucherID LIMIT 1"));
        QSqlQuery last = prepare(QStringLiteral("SELECT * FROM Voucher WHERE TransactionType = ? "
                                                "ORDER BY \"Date\" DESC, SrNo DESC, VoucherID DESC LIMIT 1"));
        QSqlQuery next = prepare(QStringLiteral(
            "SELECT * FROM Voucher WHERE TransactionType = ? AND (\"Date\", SrNo, VoucherID) > "
            "(SELECT \"Date\", SrNo, VoucherID FROM Voucher WHERE VoucherID = ?) ORDER BY \"Date\", SrNo, VoucherID LIMIT 1"));
        QSqlQuery prev = prepare(QStringLiteral(
            "SELECT * FROM Voucher WHERE TransactionType = ? AND (\"Date\", SrNo, VoucherID) < "
            "(SELECT \"Date\", SrNo, VoucherID FROM Voucher WHERE VoucherID = ?) "
            "ORDER BY \"Date\" DESC, SrNo DESC, VoucherID DESC LIMIT 1"));
        const QString kind = QStringLiteral("Issue");
        using circulation::VoucherMove;
        auto ours = [&](VoucherMove m, qint64 from) {
            return msPerRun(500, [&](int) { circulation::moveVoucher(db, kind, m, from); });
        };
        line("voucher-first", ours(VoucherMove::First, 0), msPerRun(500, [&](int) { runAll(first, {kind}); }));
        line("voucher-previous", ours(VoucherMove::Previous, middle),
             msPerRun(500, [&](int) { runAll(prev, {kind, middle}); }));
        line("voucher-next", ours(VoucherMove::Next, middle), msPerRun(500, [&](int) { runAll(next, {kind, middle}); }));
        line("voucher-last", ours(VoucherMove::Last, 0), msPerRun(500, [&](int) { runAll(last, {kind}); }));
    }

    // Look-ups: our functions against the same statements prepared once.
    {
        const QString typed = QStringLiteral("Title 4321");
        const db::PrefixCondition title = db::prefixCondition(QStringLiteral("Title"), typed);
        QSqlQuery home = prepare(QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Status FROM Book WHERE ") +
                                 title.sql + QStringLiteral(" ORDER BY Title, AccessionNo, BookID"));
        ui::QueryListModel hits;
        hits.setColumns(shell::lookupColumns());
        line("home-lookup", msPerRun(300, [&](int) { shell::lookUpBooks(hits, db, shell::LookupBy::Title, typed); }),
             msPerRun(300, [&](int) { runAll(home, title.params); }));
        hits.clear();

        const db::PrefixCondition author = db::prefixCondition(QStringLiteral("\"Author\""), QString());
        QSqlQuery panel = prepare(QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, OT11, OT12 "
                                                 "FROM Book WHERE +SessionID = ? AND ") +
                                  db::prefixCondition(QStringLiteral("\"Title\""), typed).sql + QStringLiteral(" AND ") +
                                  author.sql + QStringLiteral(" ORDER BY VAL(AccessionNo), Title"));
        line("book-search-panel",
             msPerRun(300, [&](int) { circulation::searchBooks(db, Session, QStringLiteral("Title"), typed, QStringLiteral("Author"), {}); }),
             msPerRun(300, [&](int) { runAll(panel, QVariantList{Session} + title.params); }));

        const QString member = QStringLiteral("Member number 1234");
        const db::PrefixCondition name = db::prefixCondition(QStringLiteral("Name"), member);
        QSqlQuery members = prepare(QStringLiteral("SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card "
                                                   "WHERE ") + name.sql +
                                    QStringLiteral(" AND GroupName IS NOT NULL AND OT11 IS NOT NULL AND RollNo IS NOT NULL "
                                                   "AND OT13 IS NOT NULL ORDER BY Name"));
        line("member-search", msPerRun(300, [&](int) { circulation::searchMembers(db, {member, {}, {}, {}, {}}); }),
             msPerRun(300, [&](int) { runAll(members, name.params); }));

        QSqlQuery cardNo = prepare(QStringLiteral("SELECT * FROM Card WHERE CardNo = ? ORDER BY CardID LIMIT 1"));
        line("card-lookup", msPerRun(1000, [&](int i) { circulation::cardByNumber(db, 1 + (i + 1) % cards); }),
             msPerRun(1000, [&](int i) { runAll(cardNo, {1 + (i + 1) % cards}); }));

        const QString authorTyped = QStringLiteral("Author 123");
        const db::PrefixCondition ahead = db::prefixCondition(QStringLiteral("\"Author\""), authorTyped);
        QSqlQuery typeAhead = prepare(QStringLiteral("SELECT DISTINCT \"Author\" FROM Book WHERE ") + ahead.sql +
                                      QStringLiteral(" AND \"Author\" <> '' ORDER BY \"Author\""));
        line("type-ahead",
             msPerRun(300, [&](int) { catalogue::suggestions(core::mainDb(), catalogue::Kind::Book, QStringLiteral("Author"), authorTyped); }),
             msPerRun(300, [&](int) { runAll(typeAhead, ahead.params); }));

        QSqlQuery proposal = prepare(QStringLiteral(
            "SELECT AccessionNo FROM Book ORDER BY VAL(AccessionNo) DESC, BookID DESC LIMIT 1"));
        line("accession-proposal", msPerRun(1000, [&](int) { catalogue::proposedAccessionNo(core::mainDb()); }),
             msPerRun(1000, [&](int) { runAll(proposal, {}); }));
    }

    // Opening the main database again, as every screen does: a bare connection
    // opened and its password verifier read, against ours.
    {
        const QString path = sys::programFile(schema::fileName(schema::DbFile::Main));
        const double ours = msPerRun(200, [&](int) { core::OpenMainDatabase(); });
        const double bare = msPerRun(200, [&](int) {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-open"));
                c.setDatabaseName(path);
                c.open();
                QSqlQuery q(c);
                q.exec(QStringLiteral("SELECT Salt, Iterations, Hash FROM TomevaleDbKey LIMIT 1"));
                q.next();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bare-open"));
        });
        line("main-db-open", ours, bare);
    }

    ui::setResponder({});
    db.reset();
    core::MainDatabase.reset();
    core::CompanyListDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
