/*
 * Pairs each copy of the print table with what shows it: copy A with the report viewer, copy B
 * with a report file beside the program. The QList forms write every row before showing. The
 * ListedRows forms go through writeAsRead, which shows once the first AtOnceRows are in and reads
 * the rest as the viewer needs them. listedRows wraps a list model's reader as such rows.
 */
#include "printing/ListPrint.h"

#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/WorkProgress.h"

namespace printing {

void printToViewer(int reportNo, const QList<PrintRow>& rows) {
    // The progress window lives across both the write and the show.
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::A, rows).write();
    core::ShowReportViewer(reportNo);
}

void printToViewer(int reportNo, const ListedRows& rows) {
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::A, rows.read, rows.count).writeAsRead(report::ReportPreview::AtOnceRows, [reportNo] {
        core::ShowReportViewer(reportNo);
    });
}

void printToReportFile(const QString& fileName, const QList<PrintRow>& rows) {
    ui::WorkProgress progress;
    PrintTableWriter(PrintCopy::B, rows).write();
    RunReportFile(fileName);
}

void printToReportFile(const QString& fileName, const ListedRows& rows) {
    ui::WorkProgress progress;
    // writeAsRead calls show before it returns on each of its paths, while fileName is still in
    // scope.
    PrintTableWriter(PrintCopy::B, rows.read, rows.count).writeAsRead(report::ReportPreview::AtOnceRows, [&fileName] {
        RunReportFile(fileName);
    });
}

void pauseBeforePreview(int milliseconds) {
    ui::WorkProgress work;   // the print's own, when the print has one
    work.pause(QStringLiteral("Opening the preview"), milliseconds);
}

ListedRows listedRows(ui::QueryListModel& list, const QString& title) {
    const int columns = list.columnCount();
    QStringList names;
    // Model column 0 is skipped, so model column c fills Tc. For example, 5 model columns give
    // T1-T4.
    for (int c = 1; c < columns; ++c)
        names << QStringLiteral("T%1").arg(c);
    std::shared_ptr<ui::QueryListModel::Reader> reader = list.reader();
    PrintRows read = [reader, names, title](int rows, const std::function<void(const PrintRow&)>& take) {
        return reader->read(rows, [&](const ui::QueryListModel::CheckedRow& listed) {
            PrintRow row;
            row.set(QStringLiteral("T16"), title).set(QStringLiteral("N1"), listed.key);
            for (int c = 0; c < names.size(); ++c)
                row.set(names[c], listed.texts.value(c + 1));
            take(row);
        });
    };
    // recordCount becomes the expected row count that the writer's progress window counts toward.
    return {std::move(read), list.recordCount()};
}

}
