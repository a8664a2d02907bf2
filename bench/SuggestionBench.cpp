// Keystrokes in the book screen's Author and Publisher boxes, whose
// suggestion list shows the values the catalogue holds that begin with the
// typed text, beside a bare program: a line edit and a plain list view of the
// same font and size over a QStringListModel, filled by a second connection
// with the same SELECT DISTINCT, prepared once, on SQLite's own Like (which
// the column's case-blind index serves). A keystroke is timed from the key
// until the event loop is idle: the query, the list's rows and their paint.
// Figures are the thread's processor time (the machine is shared), medians
// of 9 runs, ours and bare interleaved; the wall time's medians and the
// number of suggestions on each side follow in a comment, and a line says so
// when the two lists differ. The authors are a school's (initials and a
// surname beside well-known names): the prefixes list dozens ("Sh"),
// hundreds ("R. K", "Ma") and thousands ("S", "A", "R") of them; "*" lists
// every author (the bare reads the box's "*" as SQLite's "%").
// Run: QT_QPA_PLATFORM=offscreen build/bench/suggestion_bench [copies ...]   (default 100000 200000)
// SUGGESTION_BENCH_ONLY=Sh,S times those prefixes alone.
#include "BenchSupport.h"
#include "SchoolData.h"

#include "catalogue/frmBook.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Runs = 9;

// The last key of `text` typed into `box` (holding the text before it), until the event loop is idle.
bench::Spent typeLast(QLineEdit* box, const QString& text) {
    box->setText(text.chopped(1));
    box->setFocus();
    bench::untilIdle();
    const QString key = text.right(1);
    const double before = bench::threadCpuMs();
    bench::Spent spent = bench::spentUntilIdle([&] {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QApplication::sendEvent(box, &release);
    });
    spent.cpu = bench::threadCpuMs() - before;
    return spent;
}

// Each side's key, a function of its own, so a profile can tell them apart
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*oursKey*').
// Each counts its keys, so the linker keeps the two apart.
int oursKeys = 0, bareKeys = 0;
[[gnu::noinline]] bench::Spent oursKey(QLineEdit* box, const QString& text) {
    const bench::Spent spent = typeLast(box, text);
    ++oursKeys;
    return spent;
}
[[gnu::noinline]] bench::Spent bareKey(QLineEdit* box, const QString& text) {
    const bench::Spent spent = typeLast(box, text);
    ++bareKeys;
    return spent;
}

// The bare box and its suggestions.
struct Bare {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QListView* view = new QListView(&window);
    QStringListModel model;
    QSqlQuery query;

    Bare(const QSqlDatabase& db, const QString& column, const QTreeView& ours) : query(db) {
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT DISTINCT %1 FROM Book WHERE %1 LIKE ? AND %1 <> '' ORDER BY %1").arg(column));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(view, 1);
        view->setModel(&model);
        view->setUniformItemSizes(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFont(ours.font());
        view->setFixedSize(ours.size());
        QObject::connect(box, &QLineEdit::textChanged, [this](const QString& text) {
            // The box's wildcards in SQLite's own: "*" any run, "?" one character.
            QString pattern = text;
            pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
            query.addBindValue(pattern + QLatin1Char('%'));
            query.exec();
            QStringList values;
            while (query.next())
                values << query.value(0).toString();
            query.finish();
            model.setStringList(values);
            if (!values.isEmpty())
                view->setCurrentIndex(model.index(0));
        });
        window.show();
    }
};

QStringList shownRows(const QAbstractItemModel& model) {
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, 0).data().toString();
    return rows;
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {100000, 200000});
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{ui::OK, QString()};
    });
    struct Box {
        const char* name;     // the book screen's box
        const char* column;
        const char* line;
        QStringList prefixes;
    };
    const Box boxes[] = {{"txtAuthor", "Author", "author",
                          {QStringLiteral("*"), QStringLiteral("S"), QStringLiteral("Sh"), QStringLiteral("A"), QStringLiteral("R"),
                           QStringLiteral("R. K"), QStringLiteral("Ma"), QStringLiteral("Ruskin"), QStringLiteral("Q")}},
                         {"txtPublisher", "Publisher", "publisher", {QStringLiteral("M"), QStringLiteral("S")}}};
    // SUGGESTION_BENCH_ONLY=Sh,S times those prefixes alone (for a profile).
    const QStringList only = qEnvironmentVariable("SUGGESTION_BENCH_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const int copies : sizes) {
        QTemporaryDir dir;
        bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
        shape.vouchers = 0;
        bench::school::makeSchool(dir.path(), shape);
        bench::school::giveSchoolAuthors(core::mainDb());
        core::CurrentSessionID = shape.sessionId;
        const QString connection = QStringLiteral("bare");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(core::mainDb().path());
            db.open();
        }
        {
            auto book = std::make_unique<catalogue::frmBook>();
            book->resize(1100, 700);
            book->show();
            book->findChild<QPushButton*>(QStringLiteral("cmdAdd"))->click();
            const auto* list = book->findChild<QTreeView*>(QStringLiteral("lvwTemp"));
            for (const Box& b : boxes) {
                auto* ours = book->findChild<QLineEdit*>(QLatin1String(b.name));
                ours->setText(QStringLiteral("S"));
                bench::untilIdle();   // the list shown at its size
                Bare bare(QSqlDatabase::database(connection), QLatin1String(b.column), *list);
                for (const QString& prefix : b.prefixes) {
                    if (!only.isEmpty() && !only.contains(prefix))
                        continue;
                    std::vector<double> oursCpu, oursWall, bareCpu, bareWall;
                    for (int run = 0; run < Runs; ++run) {
                        const bench::Spent mine = oursKey(ours, prefix);
                        const bench::Spent plain = bareKey(bare.box, prefix);
                        oursCpu.push_back(mine.cpu);
                        oursWall.push_back(mine.wall);
                        bareCpu.push_back(plain.cpu);
                        bareWall.push_back(plain.wall);
                    }
                    const QString name = QStringLiteral("%1-suggestions-%2-%3").arg(QLatin1String(b.line), prefix, QString::number(copies));
                    bench::line(qPrintable(name), bench::median(oursCpu), bench::median(bareCpu), "ms", 2);
                    const QStringList oursRows = shownRows(*list->model()), bareRows = bare.model.stringList();
                    std::printf("# %s wall: ours=%.2fms bare=%.2fms; %d suggestions, bare %d%s\n", qPrintable(name),
                                bench::median(oursWall), bench::median(bareWall), int(oursRows.size()), int(bareRows.size()),
                                oursRows == bareRows ? "" : "; THE LISTS DIFFER");
                    std::fflush(stdout);
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        core::closeHandle(core::Handle::Main);
        core::closeHandle(core::Handle::CompanyList);
    }
    ui::setResponder({});
    sys::setProgramFolderForTesting({});
    return 0;
}
