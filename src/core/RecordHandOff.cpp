#include "core/RecordHandOff.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "core/Lookups.h"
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
        // Empty for a voucher that is gone: no screen opens for it.
        const QString kind = VoucherField(voucherId, QStringLiteral("TransactionType")).toString();
        QString screen;
        if (kind == QLatin1String("Issue"))
            screen = QStringLiteral("frmBookIssue");
        else if (kind == QLatin1String("Receipt"))
            screen = QStringLiteral("frmBookReceipt");
        else
            return;   // no other kind is ever written; opening either screen on it would mislead
        ModifyMode = 1;
        HandOverVoucher(voucherId);
        ui::showScreen(screen);
    });
}

void ModifyBook(qint64 bookId) {
    ui::errorTrap([&] {
        if (mainDb().scalar(QStringLiteral("SELECT 1 FROM Book WHERE BookID = ?"), {bookId}).isNull())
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
