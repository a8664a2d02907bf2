#pragma once

#include <QString>

namespace ui {
class QueryListModel;
}

namespace registers {

// The report file the books list prints through when it lies beside the program.
inline const char* const BooksListReportFile = "Books List.rpt";

// Prints every listed row in list order, checked or not, with the two totals
// as shown: through "Books List.rpt" over copy B when the file is there, else
// report 29 over copy A.
void printBooksList(ui::QueryListModel& list, const QString& count, const QString& total);

}
