#pragma once

#include "printing/PrintTableWriter.h"

#include <QList>
#include <QString>

namespace ui {
class QueryListModel;
}

// The print step the list screens share: their rows go into one copy of the
// print table (each with the library header, all or none), then the report
// shows. Errors reach the caller's error trap.
namespace printing {

// Copy A, then the report viewer on `reportNo`.
void printToViewer(int reportNo, const QList<PrintRow>& rows);
// Copy B, then the report file beside the program.
void printToReportFile(const QString& fileName, const QList<PrintRow>& rows);

// A print row for every row of the list, in list order: `title` in T16, the
// row's key in N1 and the text of list column c in Tc, from column 1 on.
QList<PrintRow> listedRows(ui::QueryListModel& list, const QString& title);

}
