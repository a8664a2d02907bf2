#pragma once

#include "printing/StickerSheet.h"

#include <QList>
#include <QString>
#include <optional>

namespace ui {
class QueryListModel;
}

namespace registers {

// The report file the books list prints through when it lies beside the program.
inline const char* const BooksListReportFile = "Books List.rpt";

// How a list of copies goes to the print table: every listed row in list
// order, checked or not, each cell as the list shows it (T1 the accession
// number ... T20 the ISBN, T21 the barcode, T22-T24 and T27 when listed).
struct BookPrint {
    bool numberByKey = false;         // N1 the BookID rather than the row's position
    QString count;                    // T25
    std::optional<QString> total;     // T26, when given
    bool reportFileAllowed = true;    // "Books List.rpt" beside the program wins over report 29
};

// Through "Books List.rpt" over copy B when allowed and the file is there,
// else report 29 over copy A.
void printBooksList(ui::QueryListModel& list, const BookPrint& print);

// The checked copies of a list of copies, in list order, each with the texts
// the list shows: what a sticker sheet prints.
QList<printing::StickerBook> checkedStickerBooks(ui::QueryListModel& list);

}
