#pragma once

#include "printing/PrintTableWriter.h"

#include <QList>
#include <QString>

namespace ui {
class QueryListModel;
}

// The print step the list screens share: their rows go into one copy of the
// print table (each with the library header, all or none), then the report
// shows. A long list's report shows its first page while the rest of the list
// is read and laid out. Errors reach the caller's error trap; those of the
// rows read later are said by the report's window.
namespace printing {

// The rows of a print as they are read, and about how many there are.
struct ListedRows {
    PrintRows read;
    qint64 count = 0;
};

// Copy A, then the report viewer on `reportNo`.
void printToViewer(int reportNo, const QList<PrintRow>& rows);
void printToViewer(int reportNo, const ListedRows& rows);
// Copy B, then the report file beside the program.
void printToReportFile(const QString& fileName, const QList<PrintRow>& rows);
void printToReportFile(const QString& fileName, const ListedRows& rows);

// A print's fixed pause before its preview shows, said in the print's
// progress window ("Opening the preview") once the print has run half a second.
void pauseBeforePreview(int milliseconds);

// A print row for every row of the list as it stands now, in list order,
// read as they are written: `title` in T16, the row's key in N1 and the text
// of list column c in Tc, from column 1 on.
ListedRows listedRows(ui::QueryListModel& list, const QString& title);

}
