#include "core/RecordHandOff.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/ScreenRegistry.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace core {

void OpenFromCommand(const QString& screen, bool newRecord) {
    ui::errorTrap([&] {
        if (newRecord)
            ModifyMode = 0;
        ui::showScreen(screen);
    });
}

void ModifyVoucher(qint64 voucherId) {
    ui::errorTrap([&] {
        db::Recordset voucher(mainDb(),
                              QStringLiteral("SELECT * From Voucher Where VoucherID = ?"), {voucherId});
        if (voucher.isEmpty())
            return;
        const QString kind = voucher.text(QStringLiteral("TransactionType"));
        QString screen;
        if (kind == QLatin1String("Issue"))
            screen = QStringLiteral("frmBookIssue");
        else if (kind == QLatin1String("Receipt"))
            screen = QStringLiteral("frmBookReceipt");
        else
            return;   // no other kind is ever written; opening either screen on it would mislead
        ModifyMode = 1;
        ModifyVoucherRecordset = std::make_shared<db::Recordset>(
            mainDb(), QStringLiteral("SELECT * From Voucher WHERE VoucherID= ?"), QVariantList{voucherId});
        ui::showScreen(screen);
    });
}

void ModifyBook(qint64 bookId) {
    ui::errorTrap([&] {
        db::Recordset book(mainDb(),
                           QStringLiteral("SELECT * From Book Where BookID = ?"), {bookId});
        if (book.isEmpty())
            return;
        ModifyRecordID = bookId;
        ModifyMode = 1;
        ui::showScreen(QStringLiteral("frmBook"));
    });
}

void ShowReportViewer() {
    const QString viewer = QStringLiteral("frmCRViewer");
    if (QWidget* open = ui::openScreen(viewer)) {
        // The viewer reads ReportNo only while it loads; closing it now (not
        // later, from the event loop) lets the next one load the new report.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (!frame)
            frame = open;
        if (frame->close())
            delete frame;
    }
    ui::showScreen(viewer);
}

void ShowReportViewer(int reportNo) {
    ReportNo = reportNo;
    ShowReportViewer();
}

}
