#pragma once

#include <QString>
#include <QVariantMap>
#include <vector>

// The print step the list screens share: their rows go into one copy of the
// print table (each with the library header, all or none), then the report
// shows.
namespace registers {

using PrintRow = QVariantMap;   // print table column -> value

// Copy A, then the report viewer on `reportNo`.
void printToViewer(int reportNo, const std::vector<PrintRow>& rows);
// Copy B, then the report file beside the program.
void printToReportFile(const QString& fileName, const std::vector<PrintRow>& rows);

}
