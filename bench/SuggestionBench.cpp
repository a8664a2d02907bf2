// Keystrokes in the book screen's Author box, whose suggestion list shows the
// authors the catalogue holds that begin with the typed text, beside a bare
// program: a line edit and a QTreeView like ours (the same font, width and
// rows) over a QStringListModel that a second connection fills with the same
// SELECT DISTINCT, prepared once, on SQLite's own Like. A keystroke is timed
// from the key until the event loop is idle: the query, the list's rows and
// their paint. Figures are the thread's processor time (the machine is
// shared), medians of 9 runs, ours and bare interleaved; the wall time's
// medians and the number of suggestions follow in a comment. The catalogue
// is the shared school's, whose authors are a few hundred to a letter, so
// the fixed cost of a key shows beside the rows it lists ("Sh" lists none).
// Run: QT_QPA_PLATFORM=offscreen build/bench/suggestion_bench [copies ...]   (default 100000 200000)
#include "BenchSupport.h"
#include "SchoolData.h"

#include "catalogue/frmBook.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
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

// The bare Author box and its suggestions.
struct Bare {
    QWidget window;
    QLineEdit* box = new QLineEdit(&window);
    QTreeView* view = new QTreeView(&window);
    QStringListModel model;
    QSqlQuery query;

    Bare(const QSqlDatabase& db, const QTreeView& ours) : query(db) {
        query.setForwardOnly(true);
        query.prepare(QStringLiteral(
            "SELECT DISTINCT Author FROM Book WHERE Author LIKE ? AND Author <> '' ORDER BY Author"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(view, 1);
        view->setModel(&model);
        view->setRootIsDecorated(false);
        view->setHeaderHidden(true);
        view->setUniformRowHeights(true);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFont(ours.font());
        view->setFixedSize(ours.size());
        QObject::connect(box, &QLineEdit::textChanged, [this](const QString& text) {
            query.addBindValue(text + QLatin1Char('%'));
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

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::vector<int> sizes = bench::sizesFrom(argc, argv, {100000, 200000});
    ui::setResponder([](const ui::BoxRecord& box) {
        std::printf("# box: %s\n", qPrintable(box.text.left(200)));
        return ui::BoxAnswer{ui::OK, QString()};
    });
    const QStringList prefixes = {QStringLiteral("S"), QStringLiteral("Sh"), QStringLiteral("Su"), QStringLiteral("A"),
                                  QStringLiteral("R"), QStringLiteral("Pri"), QStringLiteral("Z")};
    for (const int copies : sizes) {
        QTemporaryDir dir;
        bench::school::Shape shape = bench::school::Shape::ofCopies(copies);
        shape.vouchers = 0;
        bench::school::makeSchool(dir.path(), shape);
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
            auto* author = book->findChild<QLineEdit*>(QStringLiteral("txtAuthor"));
            const auto* list = book->findChild<QTreeView*>(QStringLiteral("lvwTemp"));
            author->setText(QStringLiteral("S"));
            bench::untilIdle();   // the list shown at its size
            Bare bare(QSqlDatabase::database(connection), *list);
            for (const QString& prefix : prefixes) {
                std::vector<double> oursCpu, oursWall, bareCpu, bareWall;
                for (int run = 0; run < Runs; ++run) {
                    const bench::Spent ours = typeLast(author, prefix);
                    const bench::Spent plain = typeLast(bare.box, prefix);
                    oursCpu.push_back(ours.cpu);
                    oursWall.push_back(ours.wall);
                    bareCpu.push_back(plain.cpu);
                    bareWall.push_back(plain.wall);
                }
                const int shown = list->model()->rowCount();
                const QString name = QStringLiteral("author-suggestions-%1-%2").arg(prefix).arg(copies);
                bench::line(qPrintable(name), bench::median(oursCpu), bench::median(bareCpu), "ms", 2);
                std::printf("# %s wall: ours=%.2fms bare=%.2fms; %d suggestions, bare %d\n", qPrintable(name),
                            bench::median(oursWall), bench::median(bareWall), shown, bare.model.rowCount());
                std::fflush(stdout);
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
