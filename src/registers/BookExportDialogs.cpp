/*
 * Asks a Yes/No question before every book is exported to a workbook, and returns true only on
 * Yes.
 */
#include "registers/BookExportDialogs.h"

#include "platform/ui/MessageBox.h"

namespace registers {

bool confirmBookExport() {
    const QString question = QStringLiteral(
        "This Will Export all the books to excel file\nThis may take several time depending upon number of books\n"
        "Do not click anywhere once it starts\n\nAre you ready to continue...?");
    return ui::msgBox(question, ui::YesNo | ui::Question) == ui::Yes;
}

}
