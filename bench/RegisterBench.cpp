// Opening the issue register, the receipt register and the member ledger over
// a school's vouchers, each as the menu opens it (the shared window shown in
// the main window's MDI area, its first list read on activation), timed until
// the event loop is idle. The bare side is a form a competent engineer writes
// for the same answer: the session's first and last voucher dates and a
// 64-row QTableView of the register's first rows in the same order, read by
// statements prepared once. The ledger opens with its list empty; its bare
// side is the issue register's 64-row form, the yardstick every opening is
// held to. Runs interleave; the lines give medians. The catalogue sizes are 100,000 copies
// with 500,000 vouchers, and 25,000 / 200,000 copies with the vouchers scaled
// alike ("-25k" / "-200k").
// Run: QT_QPA_PLATFORM=offscreen build/bench/register_bench [runs]
#include "BareRegister.h"
#include "BenchSupport.h"
#include "SchoolData.h"
#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "registers/RegistersScreens.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::shownDate;

// The bare program: its statements are prepared once, when it starts.
class BareForm {
public:
    explicit BareForm(const QSqlDatabase& c) : first_(c), last_(c), issues_(c), receipts_(c) {
        bench::prepareBareRegister(first_, last_, issues_, receipts_);
    }

    void open(qint64 session, const QString& kind) {
        auto* form = new QWidget;
        auto* from = new QDateEdit(form);
        auto* to = new QDateEdit(form);
        auto* view = new QTableView(form);
        auto* layout = new QVBoxLayout(form);
        layout->addWidget(from);
        layout->addWidget(to);
        layout->addWidget(view, 1);
        const QDate firstDate = edge(first_, session), lastDate = edge(last_, session);
        from->setDate(firstDate);
        to->setDate(lastDate);
        auto* model = new QStandardItemModel(form);
        QSqlQuery& page = kind == QLatin1String("Issue") ? issues_ : receipts_;
        page.bindValue(0, session);
        page.bindValue(1, kind);
        page.bindValue(2, firstDate.toString(Qt::ISODate));
        page.bindValue(3, lastDate.addDays(1).toString(Qt::ISODate));
        page.exec();
        const int columns = kind == QLatin1String("Issue") ? 14 : 15;
        while (page.next()) {
            QList<QStandardItem*> row;
            for (int c = 0; c < columns; ++c) {
                const bool date = c == 1 || (c == 13 && columns == 14);
                const QString text = page.value(c).toString();
                row << new QStandardItem(date ? shownDate(text) : text);
            }
            model->appendRow(row);
        }
        page.finish();
        view->setModel(model);
        form->resize(1014, 641);
        form->show();
        form_.reset(form);
    }
    void close() { form_.reset(); }

private:
    static QDate edge(QSqlQuery& q, qint64 session) {
        q.bindValue(0, session);
        q.exec();
        const QDate d = q.next() ? QDate::fromString(q.value(0).toString().left(10), Qt::ISODate) : QDate();
        q.finish();
        return d.isValid() ? d : QDate::currentDate();
    }
    QSqlQuery first_, last_, issues_, receipts_;
    std::unique_ptr<QWidget> form_;
};

// Each screen opened as the menu opens it and closed again, beside the bare form.
void openScreens(const char* size, qint64 session, int runs) {
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    ui::setMdiArea(&area);
    registers::registerScreens();
    BareForm bare(core::mainDb().connection());
    struct Screen {
        const char* line;
        const char* name;
        QString kind;
    };
    const Screen screens[] = {{"issue-register-open", "frmBookIssueRegister", QStringLiteral("Issue")},
                              {"receipt-register-open", "frmBookReceiptRegister", QStringLiteral("Receipt")},
                              {"ledger-open", "frmLedger", QStringLiteral("Issue")}};
    for (const Screen& s : screens) {
        std::vector<double> ours, plain;
        for (int i = 0; i <= runs; ++i) {
            const double o = bench::untilIdleMs([&] { ui::showScreen(QLatin1String(s.name)); });
            ui::closeScreen(QLatin1String(s.name));
            bench::untilIdle();
            const double b = bench::untilIdleMs([&] { bare.open(session, s.kind); });
            bare.close();
            bench::untilIdle();
            if (i == 0)
                continue;   // the first opening of each reads the file's pages in
            ours.push_back(o);
            plain.push_back(b);
        }
        bench::line((QByteArray(s.line) + size).constData(), bench::median(ours), bench::median(plain));
    }
    ui::setMdiArea(nullptr);
}

void measure(const char* size, int copies, int runs) {
    bench::school::Shape shape;
    shape.copies = copies;
    shape.cards = copies / 5;
    shape.vouchers = copies * 5;
    QTemporaryDir dir;
    bench::school::makeSchool(dir.path(), shape);
    core::CurrentSessionID = shape.sessionId;
    openScreens(size, shape.sessionId, runs);
    core::closeHandle(core::Handle::Main);
    sys::setProgramFolderForTesting({});
}

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    measure("", 100000, runs);
    measure("-25k", 25000, runs);
    measure("-200k", 200000, runs);
    ui::setResponder({});
    return 0;
}
