#include "printing/ListPrint.h"

#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/ui/QueryListModel.h"

namespace printing {

void printToViewer(int reportNo, const QList<PrintRow>& rows) {
    PrintTableWriter(PrintCopy::A, rows).write();
    core::ShowReportViewer(reportNo);
}

void printToReportFile(const QString& fileName, const QList<PrintRow>& rows) {
    PrintTableWriter(PrintCopy::B, rows).write();
    RunReportFile(fileName);
}

QList<PrintRow> listedRows(ui::QueryListModel& list, const QString& title) {
    list.fetchAll();
    QList<PrintRow> rows;
    rows.reserve(list.rowCount());
    const int columns = list.columnCount();
    for (int r = 0; r < list.rowCount(); ++r) {
        PrintRow& row = rows.emplace_back();
        row.set(QStringLiteral("T16"), title).set(QStringLiteral("N1"), list.keyAt(r));
        for (int c = 1; c < columns; ++c)
            row.set(QStringLiteral("T%1").arg(c), list.text(r, c));
    }
    return rows;
}

}
