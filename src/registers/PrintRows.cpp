/*
 * Writes the list screens' rows into one copy of the print table and then shows them. Copy A goes
 * to the report viewer on a set report number, and copy B goes to a report file.
 */
#include "registers/PrintRows.h"

#include "core/Globals.h"
#include "core/RecordHandOff.h"
#include "printing/PrintTableWriter.h"

namespace registers {

namespace {
void write(printing::PrintCopy copy, const std::vector<PrintRow>& rows) {
    printing::PrintTableWriter writer(copy);
    for (const PrintRow& row : rows) {
        printing::PrintRow& out = writer.addRow();
        // Each map key becomes a print table column. A key a row lacks leaves that column unset
        // for the row.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            out.set(it.key(), it.value());
    }
    writer.write();
}
}

void printToViewer(int reportNo, const std::vector<PrintRow>& rows) {
    write(printing::PrintCopy::A, rows);
    // The report number is set after the table is written and before the viewer opens.
    core::ReportNo = reportNo;
    core::ShowReportViewer();
}

void printToReportFile(const QString& fileName, const std::vector<PrintRow>& rows) {
    write(printing::PrintCopy::B, rows);
    printing::RunReportFile(fileName);
}

}
