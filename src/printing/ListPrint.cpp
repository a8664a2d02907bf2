#include "printing/ListPrint.h"

#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/WorkProgress.h"

namespace printing {

void printToViewer(int reportNo, const QList<PrintRow>& rows) {
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::A, rows).write();
    core::ShowReportViewer(reportNo);
}

void printToViewer(int reportNo, const ListedRows& rows) {
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::A, rows.feed, rows.count).write();
    core::ShowReportViewer(reportNo);
}

void printToReportFile(const QString& fileName, const QList<PrintRow>& rows) {
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::B, rows).write();
    RunReportFile(fileName);
}

void printToReportFile(const QString& fileName, const ListedRows& rows) {
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::B, rows.feed, rows.count).write();
    RunReportFile(fileName);
}

void pauseBeforePreview(int milliseconds) {
    ui::WorkProgress work;   // the print's own, when the print has one
    work.pause(QStringLiteral("Opening the preview"), milliseconds);
}

ListedRows listedRows(ui::QueryListModel& list, const QString& title) {
    ui::QueryListModel* model = &list;
    PrintFeed feed = [model, title](const std::function<void(const PrintRow&)>& take) {
        const int columns = model->columnCount();
        QStringList names;
        for (int c = 1; c < columns; ++c)
            names << QStringLiteral("T%1").arg(c);
        model->forEachRow([&](const ui::QueryListModel::CheckedRow& listed) {
            PrintRow row;
            row.set(QStringLiteral("T16"), title).set(QStringLiteral("N1"), listed.key);
            for (int c = 1; c < columns; ++c)
                row.set(names[c - 1], listed.texts.value(c));
            take(row);
        });
    };
    return {std::move(feed), list.recordCount()};
}

}
