#pragma once

#include <QString>
#include <QVariantMap>
#include <vector>

// The print step the list screens share: the rows go into the main database's
// copy of the print table (each with the library header), then the viewer shows
// the report. All rows or none are stored.
namespace registers {

using PrintRow = QVariantMap;   // Printing column -> value

void printToViewer(int reportNo, const std::vector<PrintRow>& rows);

}
