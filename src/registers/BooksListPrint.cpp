#include "registers/BooksListPrint.h"

#include "platform/system/ProgramFolder.h"
#include "platform/ui/QueryListModel.h"
#include "registers/PrintRows.h"

#include <QFileInfo>

namespace registers {

void printBooksList(ui::QueryListModel& list, const QString& count, const QString& total) {
    // List column -> print column: T1-T19 follow the list from the accession
    // number on, the ISBN goes to T20, the call number to T27.
    static const std::pair<int, int> kMap[] = {
        {1, 1},   {3, 2},   {4, 3},   {5, 4},   {6, 5},   {7, 6},   {8, 7},   {9, 8},   {10, 9},
        {11, 10}, {12, 11}, {13, 12}, {14, 13}, {15, 14}, {16, 15}, {17, 16}, {18, 17}, {19, 18},
        {20, 19}, {2, 20},  {21, 21}, {22, 22}, {23, 23}, {24, 24}, {25, 27}};
    list.fetchAll();
    std::vector<PrintRow> rows;
    rows.reserve(size_t(list.rowCount()));
    for (int r = 0; r < list.rowCount(); ++r) {
        PrintRow row{{QStringLiteral("N1"), r + 1}, {QStringLiteral("T25"), count}, {QStringLiteral("T26"), total}};
        for (const auto& [column, printed] : kMap)
            row.insert(QStringLiteral("T%1").arg(printed), list.text(r, column));
        rows.push_back(std::move(row));
    }
    const QString file = QString::fromLatin1(BooksListReportFile);
    if (QFileInfo::exists(sys::programFile(file)))
        printToReportFile(file, rows);
    else
        printToViewer(29, rows);
}

}
