#pragma once

// The question before the books go out to a workbook, asked the same way by
// the books list and the book-checking screen.
namespace registers {

// "This Will Export all the books to excel file ..."; true on Yes.
bool confirmBookExport();

}
