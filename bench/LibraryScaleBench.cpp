// The interactive actions at library scale, each beside a bare baseline doing
// the same reads and writes with statements prepared once. A screen is timed
// beside a bare program's screen: the same controls as plain Qt widgets at the
// same places, its list a bare QTableView over a QSqlQueryModel of the same rows.
// Run: QT_QPA_PLATFORM=offscreen build/bench/library_scale_bench [copies cards groups vouchers]
// TOMEVALE_BENCH_ONLY=book-open runs only the book screen open (TOMEVALE_BENCH_RUNS=n opens, default 10).
#include "BenchSupport.h"
#include "catalogue/CatalogueRecords.h"
#include "catalogue/CatalogueScreens.h"
#include "circulation/BookSearchPanel.h"
#include "circulation/CirculationLookups.h"
#include "circulation/CirculationSearch.h"
#include "circulation/IssueRules.h"
#include "circulation/MemberSearchPanel.h"
#include "circulation/ReceiptRules.h"
#include "circulation/VoucherNavigation.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "members/frmLibraryCard.h"
#include "platform/db/Database.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/BooksListQuery.h"
#include "registers/RegisterQuery.h"
#include "registers/frmBookIssueRegister.h"
#include "registers/frmBooksList.h"
#include "shell/BookLookup.h"
#include "shell/frmHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QFileInfo>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

void line(const char* name, double ours, double bare, const char* unit = "ms") { bench::line(name, ours, bare, unit, 3); }

// The groups filled; a card's group is groupOf(card).
int groupCount = 200;
int groupOf(int card) { return 1 + card % groupCount; }

// The next key after the largest one `largest` reads, as a bare save takes it.
qint64 nextKey(QSqlQuery& largest) {
    largest.exec();
    largest.next();
    const qint64 key = largest.value(0).toLongLong() + 1;
    largest.finish();
    return key;
}

const QString ProposalSql =
    QStringLiteral("SELECT AccessionNo FROM Book ORDER BY VAL(AccessionNo) DESC, BookID DESC LIMIT 1");

// Saves a picture of `w` to the folder TOMEVALE_BENCH_PNG names, if it names one.
void savePicture(QWidget* w, const char* name) {
    if (const QString folder = qEnvironmentVariable("TOMEVALE_BENCH_PNG"); !folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
bool picturesWanted() { return qEnvironmentVariableIsSet("TOMEVALE_BENCH_PNG"); }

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

void fillRest(int cards, int vouchers, int copies) {
    db::Transaction tx(core::mainDb());
    QSqlQuery g = prepare(QStringLiteral("INSERT INTO Group1 (GroupID, GroupName, FinePerDay, MaxBooks, MaxDays, Remarks, "
                                         "SessionID, SessionName) VALUES (?, ?, 1, 100000, 14, '', ?, 'S')"));
    for (int i = 1; i <= groupCount; ++i)
        exec(g, {i, QStringLiteral("Class %1").arg(i), Session});
    QSqlQuery c = prepare(QStringLiteral(
        "INSERT INTO Card (CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, Contact2, "
        "Remarks, SessionID, SessionName, OT15, OD1) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, '', ?, '', '', ?, 'S', '', ?)"));
    for (int i = 1; i <= cards; ++i)
        exec(c, {i, i, groupOf(i), QStringLiteral("Class %1").arg(groupOf(i)), QString::number(i % 60),
                 QStringLiteral("Member number %1").arg(i), QStringLiteral("Father of %1").arg(i), QStringLiteral("Pune"),
                 QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0')), Session, QStringLiteral("2027-06-30")});
    QSqlQuery v = prepare(QStringLiteral(
        "INSERT INTO Voucher (VoucherID, \"Date\", SrNo, TransactionType, CardID, CardNo, AccessionNo, Name, GroupID, "
        "BookID, Title, SessionID, SessionName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')"));
    const QDate start(2022, 1, 1);
    for (int i = 1; i <= vouchers; ++i) {
        const int card = 1 + i % cards, book = 1 + i % copies;
        exec(v, {i, start.addDays(i / 400).toString(Qt::ISODate), (i + 1) / 2, i % 2 ? QStringLiteral("Issue") : QStringLiteral("Receipt"),
                 card, card, QString::number(book), QStringLiteral("Member number %1").arg(card), groupOf(card), book,
                 QStringLiteral("Title %1 of the library").arg(book), Session});
    }
    tx.commit();
}

circulation::ReceiptForm voucherForm(int book, int card) {
    circulation::ReceiptForm f;
    f.cardId = f.cardNo = QString::number(card);
    f.bookId = f.accessionNo = QString::number(book);
    f.groupId = QString::number(groupOf(card));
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

    void issue(int book, int card) {
        db::Transaction tx(core::mainDb());
        runAll(cardByNo, {card});
        runAll(bookByAcc, {QString::number(book)});
        runAll(cardById, {card});
        runAll(bookById, {book});
        runAll(group, {groupOf(card)});
        runAll(held, {card});
        const qint64 id = nextKey(maxId);
        exec(insert, {id, QStringLiteral("2026-03-05"), 1, QStringLiteral("Issue"), card, card, QString::number(book),
                      QStringLiteral("Member number %1").arg(card), groupOf(card), book, QStringLiteral("Title"), 0});
        exec(issueCopy, {id, QStringLiteral("Member"), card, card, QStringLiteral("05-03-2026"), book});
        tx.commit();
    }
    void receipt(int book, int card) {
        db::Transaction tx(core::mainDb());
        runAll(cardById, {card});
        runAll(bookById, {book});
        const qint64 id = nextKey(maxId);
        exec(insert, {id, QStringLiteral("2026-03-05"), 1, QStringLiteral("Receipt"), card, card, QString::number(book),
                      QStringLiteral("Member number %1").arg(card), groupOf(card), book, QStringLiteral("Title"), id - 1});
        exec(freeCopy, {book});
        tx.commit();
    }
};

const QString BookListSql = QStringLiteral(
    "SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks, VAL(AccessionNo) AS AccessionValue "
    "FROM Book WHERE SessionID = %1 AND Title IS NOT NULL AND AccessionNo IS NOT NULL ORDER BY AccessionValue, BookID");

// What a bare program builds for the same screen: each visible control of
// ours as a plain Qt widget at the same place, with the same text, font,
// colours and icon, laid out by hand (no layouts), and no code of ours behind
// it. The list is a QTableView.
struct PlainCopy {
    enum Kind { Container, Tabs, Frame, Label, Box, Button, Choice, List } kind = Container;
    QRect geometry;
    QString text;
    QFont font;
    QPalette palette;
    QIcon icon;
    QStringList items;
    int current = 0;
    bool enabled = true;
    QList<PlainCopy> children;   // for Tabs: one Container per page, text the tab caption

    static PlainCopy of(const QWidget* w) {
        PlainCopy c;
        c.geometry = w->geometry();
        c.font = w->font();
        c.enabled = !w->testAttribute(Qt::WA_ForceDisabled);   // locked itself, not through its frame
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            c.kind = Tabs;
            c.current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                PlainCopy page = of(tabs->widget(i));
                page.text = tabs->tabText(i);
                c.children << page;
            }
            return c;
        }
        if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
            c.kind = Frame;
            c.text = frame->title();
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            c.kind = Label;
            c.text = label->text();
            return c;
        } else if (qobject_cast<const QLineEdit*>(w)) {
            c.kind = Box;
            c.palette = w->palette();
            return c;
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            c.kind = Button;
            c.text = button->text();
            c.icon = button->icon();
            return c;
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            c.kind = Choice;
            for (int i = 0; i < combo->count(); ++i)
                c.items << combo->itemText(i);
            c.current = combo->currentIndex();
            return c;
        } else if (qobject_cast<const QAbstractItemView*>(w)) {
            c.kind = List;
            return c;
        }
        for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isHidden() && !child->isWindow())
                c.children << of(child);
        return c;
    }

    // Builds the copy under `parent`; the list view goes to `list`.
    QWidget* build(QWidget* parent, QTableView** list) const {
        QWidget* w = nullptr;
        switch (kind) {
        case Tabs: {
            auto* tabs = new QTabWidget(parent);
            for (const PlainCopy& page : children)
                tabs->addTab(page.build(nullptr, list), page.text);
            tabs->setCurrentIndex(current);
            w = tabs;
            break;
        }
        case Frame: w = new QGroupBox(text, parent); break;
        case Label: w = new QLabel(text, parent); break;
        case Box:
            w = new QLineEdit(parent);
            w->setPalette(palette);
            break;
        case Button: w = new QPushButton(icon, text, parent); break;
        case Choice: {
            auto* combo = new QComboBox(parent);
            combo->addItems(items);
            combo->setCurrentIndex(current);
            w = combo;
            break;
        }
        case List: w = *list = new QTableView(parent); break;
        case Container: w = new QWidget(parent); break;
        }
        w->setFont(font);
        w->setGeometry(geometry);
        if (!enabled)
            w->setEnabled(false);
        if (kind != Tabs)
            for (const PlainCopy& child : children)
                child.build(w, list);
        return w;
    }
};

// The bare screen: the plain copy of ours, with a QTableView over a
// QSqlQueryModel of the book list set to show what our list shows (its
// columns and row height), so that both paint the same cells. Like ours, it
// is built on each open and destroyed on close.
struct BareBookList {
    std::unique_ptr<QSqlQueryModel> model;
    std::unique_ptr<QWidget> screen;
    QTableView* view = nullptr;
    PlainCopy look;
    QList<int> widths;   // per bare column, -1 hidden
    int rowHeight = 0;
    QSqlQuery insert = prepare(QStringLiteral("INSERT INTO Book (BookID, AccessionNo, Title, Status, IssueID, Name, RollNo, "
                                              "CardID, CardNo, IssueDate, SessionID, SessionName) "
                                              "VALUES (?, ?, ?, 'Available', 0, '', '', 0, 0, '', ?, 'S')"));
    QSqlQuery maxKey = prepare(QStringLiteral("SELECT Max(BookID) FROM Book"));
    // Reads our screen once: its controls in place on both pages, the list's
    // column widths and row height.
    void copyLayout(QWidget* ours) {
        auto* tabs = ours->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);   // a page not yet shown has no places
            settle();
        }
        tabs->setCurrentIndex(shown);
        settle();
        look = PlainCopy::of(ours);
        auto* list = ours->findChild<QTreeView*>(QStringLiteral("LV1"));
        QSqlQueryModel probe;
        probe.setQuery(BookListSql.arg(Session), core::mainDb().connection());
        const auto* screenModel = qobject_cast<const ui::QueryListModel*>(list->model());
        widths.clear();
        for (int c = 0; c < probe.columnCount(); ++c) {
            const QString field = probe.headerData(c, Qt::Horizontal).toString();
            int column = -1;
            for (int i = 0; i < screenModel->columns().size(); ++i)
                if (screenModel->columns()[i].field == field && !list->isColumnHidden(i))
                    column = i;
            widths << (column < 0 ? -1 : list->columnWidth(column));
        }
        rowHeight = list->sizeHintForRow(0);
    }
    void open() {
        model = std::make_unique<QSqlQueryModel>();
        view = nullptr;
        screen.reset(look.build(nullptr, &view));
        model->setQuery(BookListSql.arg(Session), core::mainDb().connection());
        view->setModel(model.get());
        for (int c = 0; c < widths.size(); ++c) {
            view->setColumnHidden(c, widths[c] < 0);
            if (widths[c] >= 0)
                view->setColumnWidth(c, widths[c]);
        }
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setMinimumSectionSize(rowHeight);
        view->verticalHeader()->setDefaultSectionSize(rowHeight);
        screen->show();
        settle();
    }
    void close() {
        screen.reset();
        model.reset();
    }
    // The boxes in front, as before a save.
    void startEntry() {
        screen->findChild<QTabWidget*>()->setCurrentIndex(0);
        settle();
    }
    // A bare save: the row written, the list's query run again (how a bare
    // list shows a saved row) and the list turned to, as ours does.
    void save(const QString& title) {
        const qint64 key = nextKey(maxKey);
        exec(insert, {key, QString::number(key), title, Session});
        model->setQuery(BookListSql.arg(Session), core::mainDb().connection());
        screen->findChild<QTabWidget*>()->setCurrentIndex(1);
        settle();
    }
};

// The bare Add on the plain copy of the screen: Add reads the proposed
// number, turns to the boxes, unlocks and clears them and puts the number in
// the first, as the screen's Add does.
struct BareEntry {
    std::unique_ptr<QWidget> screen;
    QTabWidget* tabs = nullptr;
    QList<QGroupBox*> frames;
    QList<QLineEdit*> boxes;
    QSqlQuery proposal = prepare(ProposalSql);
    explicit BareEntry(const PlainCopy& look) {
        QTableView* list = nullptr;
        screen.reset(look.build(nullptr, &list));
        tabs = screen->findChild<QTabWidget*>();
        frames = tabs->widget(0)->findChildren<QGroupBox*>();
        boxes = tabs->widget(0)->findChildren<QLineEdit*>();
        screen->show();
        settle();
    }
    void add() {
        runAll(proposal, {});
        tabs->setCurrentIndex(0);
        for (QGroupBox* frame : frames)
            frame->setEnabled(true);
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
        for (QGroupBox* frame : frames)
            frame->setEnabled(false);
        tabs->setCurrentIndex(1);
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

// The first page of a list as a bare program reads it: the same statement in
// the same order with the page's size, prepared once, every value read. With
// no order, the statement as it is.
struct BarePage {
    std::shared_ptr<QSqlQuery> query;
    QVariantList params;
    BarePage(const QString& select, const QString& orderBy, const QVariantList& values)
        : query(std::make_shared<QSqlQuery>(prepare(
              orderBy.isEmpty() ? select : select + QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(" LIMIT 64")))),
          params(values) {}
    void operator()() { runAll(*query, params); }
};

// What a bare program does for a text typed in a box.
using BareWork = std::function<std::function<void()>(const QString&)>;

// One keystroke in a box: `first` and `second` typed in turn, each replacing
// the other; only the change of text (and what it sets off) is timed.
void keystrokeLine(const char* name, QLineEdit* box, const QString& first, const QString& second, int runs,
                   const BareWork& bare) {
    std::function<void()> one = bare(first), two = bare(second);
    const double ours = msPerRun(runs, [&](int i) { box->setText(i % 2 == 0 ? second : first); });
    line(name, ours, msPerRun(runs, [&](int i) { (i % 2 == 0 ? two : one)(); }));
}

// The box emptied (timed) from `from` typed (not timed), a text that finds
// few rows, as a person types before clearing the box.
void clearedLine(const char* name, QLineEdit* box, const QString& from, int runs, const BareWork& bare) {
    std::function<void()> all = bare(QString());
    const double ours = msOfStep(runs, [&](int) { box->clear(); }, [&](int) { box->setText(from); });
    line(name, ours, msPerRun(runs, [&](int) { all(); }));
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
    groupCount = groups;
    const int smallCopies = copies / 10;
    std::printf("sizes copies=%d cards=%d groups=%d vouchers=%d (book save also at %d copies)\n", copies, cards, groups,
                vouchers, smallCopies);
    std::fflush(stdout);

    QTemporaryDir dir;
    core::CurrentSessionID = Session;
    core::CurrentSessionName = QStringLiteral("S");
    bench::openFreshDatabases(dir.path());
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::Yes, QString()}; });
    catalogue::registerScreens();
    db::DatabasePtr db = core::mainHandle();
    // Whichever way main returns, the databases are closed before their folder goes.
    const auto closeAll = qScopeGuard([&] {
        ui::setResponder({});
        db.reset();
        core::MainDatabase.reset();
        core::CompanyListDatabase.reset();
        sys::setProgramFolderForTesting({});
    });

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
        fillRest(cards, vouchers, copies);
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
        bare.copyLayout(screen);
        const int runs = onlyOpen ? openRuns : 10;
        const double openBare = msOfStep(runs, [&](int) { bare.open(); }, [&](int i) {
            if (i < runs - 1)
                bare.close();
        });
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
            if (picturesWanted()) {
                savePicture(screen, "frmBook-open");
                savePicture(bare.screen.get(), "bare-open");
                screen->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
                settle();
                savePicture(screen, "frmBook-entry");
            }
            ui::closeScreen(QStringLiteral("frmBook"));
            settle();
            return 0;
        }

        const double oursSave = bookSave(screen, 50);
        bare.startEntry();
        const double bareSave = msOfStep(50, [&](int i) { bare.save(QStringLiteral("Bare title %1").arg(i)); },
                                         [&](int) { bare.startEntry(); });
        line("book-save", oursSave, bareSave);
        line("book-save-growth", oursSave, saveSmall);

        // Add alone is timed; each new entry is saved (untimed) for the next run.
        const double oursAdd = msOfStep(50, [&](int) { click(screen, "cmdAdd"); }, [&](int i) {
            screen->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Added %1").arg(i));
            click(screen, "cmdAdd");
        });
        BareEntry bareEntry(bare.look);
        const double bareAdd = msOfStep(50, [&](int) { bareEntry.add(); }, [&](int) { bareEntry.back(); });
        line("book-add", oursAdd, bareAdd);
        // A picture of the screens over the whole library, to look at.
        if (picturesWanted()) {
            click(screen, "cmdAdd");
            savePicture(screen, "frmBook-add");
            bareEntry.add();
            savePicture(bareEntry.screen.get(), "bare-add");
            screen->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Picture"));
            click(screen, "cmdAdd");
            savePicture(screen, "frmBook-list");
            auto* cards = new members::frmLibraryCard;
            cards->resize(1100, 750);
            cards->show();
            settle();
            savePicture(cards, "frmLibraryCard");
            delete cards;
            auto* home = new shell::frmHome;
            home->show();
            home->findChild<QLineEdit*>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Title 12"));
            home->cmdOK1_Click();
            home->findChild<QTreeView*>(QStringLiteral("LV1"))->setCurrentIndex(
                home->findChild<QTreeView*>(QStringLiteral("LV1"))->model()->index(2, 1));
            home->LV1_Click();
            settle();
            savePicture(home, "frmHome");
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

        QSqlQuery proposal = prepare(ProposalSql);
        line("accession-proposal", msPerRun(1000, [&](int) { catalogue::proposedAccessionNo(core::mainDb()); }),
             msPerRun(1000, [&](int) { runAll(proposal, {}); }));
    }

    // The finders of the voucher screens: one keystroke is the list's first
    // page read (the view paints it afterwards, as a bare program's would),
    // against the same statement prepared once reading the same first page.
    {
        auto* books = new circulation::BookSearchPanel(nullptr);
        books->setUp(QStringLiteral("ISBN"));
        books->resize(900, 400);
        books->show();
        settle();
        QLineEdit* title = books->findChild<QLineEdit*>(QStringLiteral("txtSearch1"));   // beside "Title"
        const BareWork bookPage = [](const QString& typed) -> std::function<void()> {
            const circulation::FinderQuery q =
                circulation::bookFinder(Session, QStringLiteral("AccessionNo"), {}, QStringLiteral("Title"), typed);
            return BarePage(q.statement.select, QStringLiteral("AccessionValue, Title, BookID"), q.statement.params);
        };
        // "T" starts every title of the library, "Title 12" a few hundred.
        keystrokeLine("finder-keystroke", title, QStringLiteral("T"), QStringLiteral("Ti"), 100, bookPage);
        keystrokeLine("finder-keystroke-narrow", title, QStringLiteral("Title 12"), QStringLiteral("Title 123"), 100, bookPage);
        clearedLine("finder-cleared", title, QStringLiteral("Title 12"), 50, bookPage);
        if (picturesWanted()) {
            title->setText(QStringLiteral("Title 12"));
            settle();
            savePicture(books, "book-finder");
        }
        delete books;

        auto* members = new circulation::MemberSearchPanel(nullptr);
        members->resize(900, 400);
        members->show();
        settle();
        QLineEdit* name = members->findChild<QLineEdit*>(QStringLiteral("txtSrch_0"));
        const BareWork memberPage = [](const QString& typed) -> std::function<void()> {
            const circulation::FinderQuery q = circulation::memberFinder({typed, {}, {}, {}, {}});
            return BarePage(q.statement.select, QStringLiteral("Name, CardID"), q.statement.params);
        };
        keystrokeLine("member-finder-keystroke", name, QStringLiteral("M"), QStringLiteral("Me"), 100, memberPage);
        clearedLine("member-finder-cleared", name, QStringLiteral("Member number 12"), 50, memberPage);
        if (picturesWanted()) {
            name->setText(QStringLiteral("Member number 12"));
            settle();
            savePicture(members, "member-finder");
        }
        delete members;
    }

    // Scrolling deep into the book list: one page read at 90% of it, against a
    // bare keyset page (the same rows after the same row, prepared once).
    {
        ui::QueryListModel list;
        list.setColumns({{QStringLiteral("Accession No."), QStringLiteral("AccessionNo"), 1000},
                         {QStringLiteral("Title"), QStringLiteral("Title"), 3000}});
        const QString select = BookListSql.left(BookListSql.indexOf(QStringLiteral(" ORDER BY"))).arg(Session);
        list.setQuery(db, select, {}, QStringLiteral("BookID"), {{QStringLiteral("AccessionValue")}});
        const int total = list.recordCount();
        while (list.rowCount() < total * 9 / 10 && list.canFetchMore())
            list.fetchMore();
        const int from = list.rowCount();
        const int pages = 20;
        // The first page timed is the warm-up's next one: pages + 1 pages in all.
        const double ours = msPerRun(pages, [&](int) { list.fetchMore(); });
        const int pageRows = (list.rowCount() - from) / (pages + 1);
        QSqlQuery keyset = prepare(select + QStringLiteral(" AND VAL(AccessionNo) >= ? AND (VAL(AccessionNo) > ? OR BookID > ?) "
                                                           "ORDER BY AccessionValue, BookID LIMIT %1").arg(pageRows));
        int at = from - 1;
        const double bare = msPerRun(pages, [&](int) {
            const QVariant value = list.value(at, QStringLiteral("AccessionValue"));
            runAll(keyset, {value, value, list.keyAt(at)});
            at += pageRows;
        });
        line("list-page-at-90pct", ours, bare);
    }

    // The books list's filter: one keystroke lists the first page and the
    // count and total cost of what the filter finds; the bare side runs the
    // same two statements, prepared once.
    {
        auto* screen = new registers::frmBooksList;
        screen->resize(1100, 700);
        screen->show();
        settle();
        screen->findChild<QComboBox*>(QStringLiteral("cboSearch"))->setCurrentText(QStringLiteral("Title"));
        QLineEdit* filter = screen->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        const QString caption = screen->isbnCaption();
        const BareWork listed = [&](const QString& typed) -> std::function<void()> {
            const ui::ListStatement st = registers::booksStatement(Session, {QStringLiteral("Title"), typed},
                                                                   {QStringLiteral("AccessionNo"), QString()}, caption);
            BarePage page(st.select, QStringLiteral("AccessionNo, Title, BookID"), st.params);
            BarePage totals(QStringLiteral("SELECT COUNT(*), TOTAL(VAL(Cost)) FROM (") + st.select + QStringLiteral(")"),
                            {}, st.params);
            return [page, totals]() mutable {
                page();
                totals();
            };
        };
        keystrokeLine("books-list-filter-keystroke", filter, QStringLiteral("Title 12"), QStringLiteral("Title 123"), 50, listed);
        keystrokeLine("books-list-filter-keystroke-wide", filter, QStringLiteral("T"), QStringLiteral("Ti"), 50, listed);
        // Cleared: one page and the totals of the whole session, as the screen opens.
        clearedLine("books-list-filter-cleared", filter, QStringLiteral("Title 12"), 20, listed);
        delete screen;
    }

    // The issue register's filter over the vouchers: one keystroke lists the
    // first page; the bare side reads the same first page, prepared once.
    {
        auto* screen = new registers::frmBookIssueRegister;
        screen->resize(1100, 700);
        screen->show();
        settle();
        registers::RegisterRequest r;
        r.kind = registers::VoucherKind::Issue;
        r.sessionId = Session;
        r.from = screen->findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->date();
        r.to = screen->findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->date();
        r.first = {screen->findChild<QComboBox*>(QStringLiteral("cboSearch"))->currentText(), QString()};
        r.second = {screen->findChild<QComboBox*>(QStringLiteral("cboSearch1"))->currentText(), QString()};
        r.byDueDate = screen->findChild<QRadioButton*>(QStringLiteral("optReceivable"))->isChecked();
        r.pendingOnly = screen->findChild<QCheckBox*>(QStringLiteral("chkPending"))->isChecked();
        QLineEdit* filter = screen->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
        const BareWork listed = [&](const QString& typed) -> std::function<void()> {
            registers::RegisterRequest q = r;
            q.first.text = typed;
            const ui::ListStatement st = registers::registerStatement(q);
            return BarePage(st.select, QStringLiteral("\"Date\", SrNo, VoucherID"), st.params);
        };
        std::printf("issue register: dates %s to %s, filter on %s, by due date %d, pending only %d\n",
                    qPrintable(r.from.toString(Qt::ISODate)), qPrintable(r.to.toString(Qt::ISODate)),
                    qPrintable(r.first.column), int(r.byDueDate), int(r.pendingOnly));
        keystrokeLine("issue-register-filter-keystroke", filter, QStringLiteral("M"), QStringLiteral("Me"), 20, listed);
        keystrokeLine("issue-register-filter-keystroke-narrow", filter, QStringLiteral("Member number 12"),
                      QStringLiteral("Member number 123"), 20, listed);
        clearedLine("issue-register-filter-cleared", filter, QStringLiteral("Member number 12"), 20, listed);
        delete screen;
    }

    // Opening the main database again, as every screen does: ours finds its
    // connection open and checks the password verifier again; the bare side
    // keeps its connection open too and reads the verifier with a statement
    // prepared once, comparing it with the one it verified.
    {
        const QString path = sys::programFile(schema::fileName(schema::DbFile::Main));
        const double ours = msPerRun(200, [&](int) { core::OpenMainDatabase(); });
        double bare = 0;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-open"));
            c.setDatabaseName(path);
            c.open();
            QSqlQuery table(c), verifier(c);
            table.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
            verifier.prepare(QStringLiteral("SELECT Salt, Iterations, Hash FROM TomevaleDbKey LIMIT 1"));
            verifier.exec();
            verifier.next();
            const QByteArray verified = verifier.value(2).toByteArray();
            verifier.finish();
            bare = msPerRun(200, [&](int) {
                if (!QFileInfo(path).isFile())
                    std::exit(2);
                table.bindValue(0, QStringLiteral("TomevaleDbKey"));
                table.exec();
                table.next();
                table.finish();
                verifier.exec();
                verifier.next();
                const bool same = verifier.value(2).toByteArray() == verified && verifier.value(0).isValid() &&
                                  verifier.value(1).isValid();
                verifier.finish();
                if (!same)
                    std::exit(2);
            });
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bare-open"));
        line("main-db-open", ours, bare);
    }

    return 0;
}
