// The issue register over 100,000 issue vouchers of one session: the list
// query and fill (its first page) beside the bare first page of the same
// statement in the same order, prepared once; and the write of the report-12
// print table.
// Run: QT_QPA_PLATFORM=offscreen build/bench/register_bench [vouchers]
#include "BenchSupport.h"
#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "registers/RegisterQuery.h"
#include "registers/frmBookIssueRegister.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {
void fillVouchers(db::Database& db, int count) {
    db::Transaction tx(db);
    for (int i = 1; i <= count; ++i)
        db.execute(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType, \"Date\", SrNo, SessionID, CardID, CardNo, "
                                  "AccessionNo, Name, RollNo, Title, Author, Subject, Publisher, Edition, \"Year\", ON1, BookID) "
                                  "VALUES (?, 'Issue', ?, ?, 1, ?, ?, ?, ?, ?, ?, 'An Author', 'Science', 'Lake Press', "
                                  "'2nd', '2020', 14, ?)"),
                   {i, QDate(2026, 4, 1).addDays(i % 300).toString(Qt::ISODate), i, i % 900, 1000 + i % 900,
                    QString::number(i), QStringLiteral("Member %1").arg(i % 900), QString::number(i % 60),
                    QStringLiteral("Title of book %1").arg(i), i});
    tx.commit();
}
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int vouchers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    bench::openFreshDatabases(dir.path());
    core::CurrentSessionID = 1;
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    fillVouchers(core::mainDb(), vouchers);

    registers::RegisterRequest request;
    request.sessionId = 1;
    request.from = QDate(2026, 1, 1);
    request.to = QDate(2027, 12, 31);
    request.first.column = QStringLiteral("Name");
    request.second.column = QStringLiteral("AccessionNo");
    const ui::ListStatement st = registers::registerStatement(request);
    bench::PreparedRows page(st.select + QStringLiteral(" ORDER BY \"Date\", SrNo, VoucherID LIMIT 64"));
    page.read(st.params);
    const double bare = bench::bestOf(3, [&] { page.read(st.params); });

    auto* screen = new registers::frmBookIssueRegister;
    screen->findChild<QDateEdit*>(QStringLiteral("dtpFromDate"))->setDate(request.from);
    screen->findChild<QDateEdit*>(QStringLiteral("dtpToDate"))->setDate(request.to);
    screen->cmdOK_Click();
    const double ours = bench::bestOf(3, [&] { screen->cmdOK_Click(); });
    const double fetch = bench::bestOf(1, [&] { screen->rows()->fetchAll(); });
    const double print = bench::bestOf(1, [&] { screen->cmdPrint_Click(); });
    const qint64 printed = core::mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toLongLong();

    std::printf("issue-register-fill ours=%.2fms bare=%.2fms ratio=%.2f\n", ours, bare, ours / bare);
    std::printf("issue-register-print rows=%lld time=%.2fms (after reading every row: %.2fms)\n", printed, print, fetch);
    delete screen;
    ui::setResponder({});
    core::MainDatabase.reset();
    sys::setProgramFolderForTesting({});
    return 0;
}
