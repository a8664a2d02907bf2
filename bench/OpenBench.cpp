// Opening the daily screens on a school's data: the home screen, the book
// screen, the library card screen and the issue and receipt registers, each as
// the program opens it (by name, in the main window's MDI area), timed until
// the event loop is idle with the screen shown.
//
// The bare side is the same screen as a competent engineer would write it: a
// plain QWidget holding the controls our opened screen shows (the same kinds,
// the same texts, the same fonts where ours sets one, the same combo items and
// list columns), its list a QTreeView over a plain table model of the first 64
// rows in the same order, read (with any count, dates or branding the screen
// shows) by statements prepared once when the bare program starts, on its own
// connection to the same files. Each window is closed and deleted before the
// next opens. Runs interleave; the lines give medians.
// Run: QT_QPA_PLATFORM=offscreen build/bench/open_bench [copies ...] (default 25000)
//      add "--only=<line>" to time one line (for a profiler).
#include "BareRegister.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "catalogue/CatalogueScreens.h"
#include "core/Globals.h"
#include "platform/db/Schema.h"
#include "members/MembersScreens.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/RegistersScreens.h"
#include "shell/ShellScreens.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The rows of a list as texts: what a plain list needs.
class PlainModel : public QAbstractTableModel {
public:
    QStringList headers;
    std::vector<QStringList> rows;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(headers.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return rows[size_t(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return headers.value(section);
    }
};

// The controls an opened screen shows, recorded from ours once.
struct Control {
    enum Kind { Label, Box, Button, Tool, Combo, Date, Check, Radio, Group, List } kind;
    QString text;
    QStringList items;   // combo items, list headers
    QFont font;
    bool ownFont = false;
    int tab = 0;   // the tab page it sits on
};
struct Shape {
    std::vector<Control> controls;
    QStringList tabs;
    QStringList mainHeaders;   // the list the rows go into
    int mainTab = 0;
    QSize mainSize;              // its view's size, so that as many rows show
    QList<int> mainWidths;       // its columns' widths
    QFont mainFont;
    bool mainOwnFont = false;
    int currentTab = 0;
    QSize size;
    QFont font;   // the screen's own, when it sets one
    bool ownFont = false;
};

Shape recordShape(QWidget* screen) {
    Shape s;
    s.size = screen->size();
    s.font = screen->font();
    s.ownFont = screen->testAttribute(Qt::WA_SetFont);
    // A control on a tab page not in front counts as shown when its page would show it.
    QList<QWidget*> pages;
    for (QTabWidget* t : screen->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            pages << t->widget(i);
    const auto pageOf = [&](QWidget* w) {
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i]->isAncestorOf(w))
                return i;
        return -1;
    };
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        const int page = pageOf(w);
        if (!(page >= 0 ? w->isVisibleTo(pages[page]) : w->isVisibleTo(screen)))
            continue;
        Control c{Control::Label, {}, {}, w->font(), w->testAttribute(Qt::WA_SetFont), std::max(page, 0)};
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            if (s.tabs.isEmpty()) {
                for (int i = 0; i < t->count(); ++i)
                    s.tabs << t->tabText(i);
                s.currentTab = t->currentIndex();
            }
            continue;
        }
        if (auto* v = qobject_cast<QTreeView*>(w)) {
            QStringList headers;
            for (int i = 0; v->model() && i < v->model()->columnCount(); ++i)
                headers << v->model()->headerData(i, Qt::Horizontal).toString();
            if (w->objectName() == QLatin1String("LV1") && s.mainHeaders.isEmpty()) {
                s.mainHeaders = headers;
                s.mainTab = std::max(page, 0);
                s.mainSize = v->size();
                s.mainFont = v->font();
                s.mainOwnFont = v->testAttribute(Qt::WA_SetFont);
                for (int i = 0; i < headers.size(); ++i)
                    s.mainWidths << (v->isColumnHidden(i) ? 0 : v->columnWidth(i));
                continue;
            }
            c.kind = Control::List;
            c.items = headers;
        } else if (qobject_cast<QDateEdit*>(w)) {
            c.kind = Control::Date;
        } else if (auto* b = qobject_cast<QComboBox*>(w)) {
            c.kind = Control::Combo;
            for (int i = 0; i < b->count(); ++i)
                c.items << b->itemText(i);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QDateEdit*>(e->parentWidget()))
                continue;
            c.kind = Control::Box;
            c.text = e->text();
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            c.kind = Control::Button;
            c.text = p->text();
        } else if (auto* tb = qobject_cast<QToolButton*>(w)) {
            if (!tb->objectName().startsWith(QLatin1String("Command")))
                continue;   // the tab bar's and the scroll areas' own
            c.kind = Control::Tool;
            c.text = tb->text();
        } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
            c.kind = Control::Check;
            c.text = k->text();
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            c.kind = Control::Radio;
            c.text = r->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            c.kind = Control::Group;
            c.text = g->title();
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() && l->pixmap().isNull())
                continue;
            c.text = l->text();
        } else {
            continue;
        }
        s.controls.push_back(c);
    }
    return s;
}

// What a bare screen reads when it opens: fills `model` and returns the texts its labels show.
using Reader = std::function<void(PlainModel& model)>;

QWidget* bareScreen(const Shape& shape, const Reader& read) {
    auto* form = new QWidget;
    if (shape.ownFont)
        form->setFont(shape.font);
    auto* outer = new QVBoxLayout(form);
    QWidget* host = form;
    QTabWidget* tabs = nullptr;
    std::vector<QGridLayout*> grids;
    std::vector<int> filled;
    if (!shape.tabs.isEmpty()) {
        tabs = new QTabWidget(form);
        outer->addWidget(tabs);
        for (int i = 0; i < shape.tabs.size(); ++i) {
            auto* page = new QWidget;
            if (i == shape.mainTab)
                host = page;
            auto* layout = new QVBoxLayout(page);
            grids.push_back(new QGridLayout);
            layout->addLayout(grids.back());
            tabs->addTab(page, shape.tabs[i]);
        }
    } else {
        grids.push_back(new QGridLayout);
        outer->addLayout(grids.back());
    }
    filled.assign(grids.size(), 0);
    for (const Control& c : shape.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case Control::Label: w = new QLabel(c.text); break;
        case Control::Box: w = new QLineEdit(c.text); break;
        case Control::Button: w = new QPushButton(c.text); break;
        case Control::Tool: {
            auto* t = new QToolButton;
            t->setText(c.text);
            t->setIcon(form->style()->standardIcon(QStyle::SP_DirIcon));
            t->setIconSize(QSize(32, 32));
            t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            w = t;
            break;
        }
        case Control::Combo: {
            auto* b = new QComboBox;
            b->addItems(c.items);
            w = b;
            break;
        }
        case Control::Date: {
            auto* d = new QDateEdit(QDate::currentDate());
            d->setCalendarPopup(true);
            w = d;
            break;
        }
        case Control::Check: w = new QCheckBox(c.text); break;
        case Control::Radio: w = new QRadioButton(c.text); break;
        case Control::Group: w = new QGroupBox(c.text); break;
        case Control::List: {
            auto* l = new QTreeWidget;
            l->setRootIsDecorated(false);
            l->setHeaderLabels(c.items);
            w = l;
            break;
        }
        }
        if (c.ownFont)
            w->setFont(c.font);
        const size_t g = std::min(size_t(c.tab), grids.size() - 1);
        grids[g]->addWidget(w, filled[g] / 6, filled[g] % 6);
        ++filled[g];
    }
    auto* model = new PlainModel;
    model->setParent(form);
    model->headers = shape.mainHeaders;
    read(*model);
    if (!shape.mainHeaders.isEmpty()) {
        auto* view = new QTreeView;
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setModel(model);
        view->header()->setStretchLastSection(false);
        if (shape.mainOwnFont)
            view->setFont(shape.mainFont);
        view->setMinimumSize(shape.mainSize);
        for (int i = 0; i < shape.mainWidths.size(); ++i) {
            if (shape.mainWidths[i] == 0)
                view->hideColumn(i);
            else
                view->setColumnWidth(i, shape.mainWidths[i]);
        }
        if (host == form)
            outer->addWidget(view, 1);
        else
            host->layout()->addWidget(view);
        if (model->rowCount() > 0)
            view->setCurrentIndex(model->index(0, 0));
    }
    if (tabs)
        tabs->setCurrentIndex(shape.currentTab);
    form->resize(shape.size);
    return form;
}

QStringList texts(QSqlQuery& q, int columns) {
    QStringList row;
    for (int c = 0; c < columns; ++c)
        row << q.value(c).toString();
    return row;
}

using bench::shownDate;

// The bare program's statements, prepared once when it starts.
struct BareStatements {
    QSqlQuery branding, books, cards, cardCount, first, last, issues, receipts;

    BareStatements(const QSqlDatabase& main, const QSqlDatabase& package)
        : branding(package), books(main), cards(main), cardCount(main), first(main), last(main), issues(main),
          receipts(main) {
        for (QSqlQuery* q : {&branding, &books, &cards, &cardCount})
            q->setForwardOnly(true);
        branding.prepare(QStringLiteral("SELECT * FROM Develop ORDER BY rowid LIMIT 1"));
        books.prepare(QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Publisher, Edition, Remarks "
                                     "FROM Book WHERE SessionID = ? ORDER BY AccessionValue, Title, BookID LIMIT 64"));
        cards.prepare(QStringLiteral("SELECT CardID, CardNo, RollNo, Name, Contact1, Contact2, OT11, OT13 FROM Card "
                                     "WHERE SessionID = ? ORDER BY CardNo, CardID LIMIT 64"));
        cardCount.prepare(QStringLiteral("SELECT count(*) FROM Card WHERE SessionID = ?"));
        bench::prepareBareRegister(first, last, issues, receipts);
    }

    void page(QSqlQuery& q, PlainModel& model, int columns) {
        q.exec();
        while (q.next())
            model.rows.push_back(texts(q, columns));
        q.finish();
    }
    QDate edge(QSqlQuery& q, qint64 session) {
        q.bindValue(0, session);
        q.exec();
        const QDate d = q.next() ? QDate::fromString(q.value(0).toString().left(10), Qt::ISODate) : QDate();
        q.finish();
        return d.isValid() ? d : QDate::currentDate();
    }
    void voucherPage(const QString& kind, qint64 session, PlainModel& model) {
        const QDate from = edge(first, session), to = edge(last, session);
        QSqlQuery& q = kind == QLatin1String("Issue") ? issues : receipts;
        q.bindValue(0, session);
        q.bindValue(1, kind);
        q.bindValue(2, from.toString(Qt::ISODate));
        q.bindValue(3, to.addDays(1).toString(Qt::ISODate));
        q.exec();
        const int columns = kind == QLatin1String("Issue") ? 14 : 15;
        while (q.next()) {
            QStringList row = texts(q, columns);
            row[1] = shownDate(row[1]);
            if (columns == 14)
                row[13] = shownDate(row[13]);
            model.rows.push_back(row);
        }
        q.finish();
    }
};

struct Line {
    const char* name;
    const char* screen;
    std::function<void(BareStatements&, qint64, PlainModel&)> read;
};

const Line Lines[] = {
    {"open-home", "frmHome",
     [](BareStatements& s, qint64, PlainModel&) {
         s.branding.exec();
         if (s.branding.next())
             (void)s.branding.value(0);
         s.branding.finish();
     }},
    {"open-book", "frmBook",
     [](BareStatements& s, qint64 session, PlainModel& m) {
         s.books.bindValue(0, session);
         s.page(s.books, m, 8);
     }},
    {"open-card", "frmLibraryCard",
     [](BareStatements& s, qint64 session, PlainModel& m) {
         s.cards.bindValue(0, session);
         s.page(s.cards, m, 8);
         s.cardCount.bindValue(0, session);
         s.cardCount.exec();
         if (s.cardCount.next())
             (void)s.cardCount.value(0).toLongLong();
         s.cardCount.finish();
     }},
    {"open-issue-register", "frmBookIssueRegister",
     [](BareStatements& s, qint64 session, PlainModel& m) { s.voucherPage(QStringLiteral("Issue"), session, m); }},
    {"open-receipt-register", "frmBookReceiptRegister",
     [](BareStatements& s, qint64 session, PlainModel& m) { s.voucherPage(QStringLiteral("Receipt"), session, m); }},
};

// Out of line, so that a profiler can collect this opening alone
// (valgrind --tool=callgrind --toggle-collect='*openOurs*', or '*openBare*').
[[gnu::noinline]] double openOurs(const QString& name) {
    return bench::untilIdleMs([&] { ui::showScreen(name); });
}

[[gnu::noinline]] double openBare(QMdiArea& area, const Shape& look, const std::function<void(PlainModel&)>& read,
                                  QMdiSubWindow*& sub) {
    return bench::untilIdleMs([&] {
        QWidget* form = bareScreen(look, read);
        sub = area.addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    });
}

// Closes the active child window and deletes it, as the program's own event
// loop would; without a running loop a deleteLater never comes.
void closeActive(QMdiArea& area) {
    if (QMdiSubWindow* sub = area.activeSubWindow())
        sub->close();
    bench::untilIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::untilIdle();
}

void measure(int copies, int runs, const QString& only) {
    bench::school::Shape shape;
    shape.copies = copies;
    shape.cards = copies / 5;
    shape.vouchers = copies * 5;
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    const qint64 session = shape.sessionId;

    QSqlDatabase main = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-main"));
    main.setDatabaseName(core::mainDb().path());
    main.open();
    QSqlDatabase package = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare-package"));
    package.setDatabaseName(sys::programFile(schema::fileName(schema::DbFile::Package)));
    package.open();
    {
        BareStatements statements(main, package);
        QMdiArea area;
        area.resize(1400, 900);
        area.show();
        ui::setMdiArea(&area);
        std::printf("# %d copies, %d cards, %d vouchers; medians of %d interleaved runs\n", shape.copies, shape.cards,
                    shape.vouchers, runs);
        for (const Line& l : Lines) {
            if (!only.isEmpty() && only != QLatin1String(l.name))
                continue;
            const QString name = QLatin1String(l.screen);
            // The first opening reads the file's pages in and records what the screen shows.
            ui::showScreen(name);
            bench::untilIdle();
            const Shape look = recordShape(ui::openScreen(name) ? ui::openScreen(name)
                                                                : area.activeSubWindow()->widget());
            closeActive(area);
            std::printf("# %s: %d controls, %d tabs, a list of %d columns\n", l.screen, int(look.controls.size()),
                        int(look.tabs.size()), int(look.mainHeaders.size()));
            std::vector<double> ours, bare;
            for (int i = 0; i < runs; ++i) {
                ours.push_back(openOurs(name));
                closeActive(area);
                QMdiSubWindow* sub = nullptr;
                bare.push_back(openBare(
                    area, look, [&](PlainModel& m) { l.read(statements, session, m); }, sub));
                if (i == 0 && qEnvironmentVariableIsSet("OPEN_BENCH_PICTURES")) {
                    const QString dir = qEnvironmentVariable("OPEN_BENCH_PICTURES");
                    sub->grab().save(dir + QStringLiteral("/bare-%1.png").arg(QLatin1String(l.name)));
                    ui::showScreen(name);
                    bench::untilIdle();
                    area.activeSubWindow()->grab().save(dir + QStringLiteral("/ours-%1.png").arg(QLatin1String(l.name)));
                    closeActive(area);
                }
                area.setActiveSubWindow(sub);
                closeActive(area);
            }
            bench::line((QByteArray(l.name) + (copies == 25000 ? "" : "-" + QByteArray::number(copies / 1000) + "k"))
                            .constData(),
                        bench::median(ours), bench::median(bare));
        }
        ui::setMdiArea(nullptr);
    }
    main.close();
    package.close();
    main = QSqlDatabase();
    package = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare-main"));
    QSqlDatabase::removeDatabase(QStringLiteral("bare-package"));
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    shell::registerScreens();
    catalogue::registerScreens();
    members::registerScreens();
    registers::registerScreens();
    QString only;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--only=")))
            only = arg.mid(7);
        else
            sizes.push_back(arg.toInt());
    }
    if (sizes.empty())
        sizes.push_back(25000);
    for (int copies : sizes)
        measure(copies, only.isEmpty() ? 7 : 3, only);
    ui::setResponder({});
    return 0;
}
