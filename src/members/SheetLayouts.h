#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace wb {
class Sheet;
}

// The workbook layouts the imports read, told apart by their header rows:
// a workbook may hold a sheet of each (the sample beside the program does),
// and each import takes the sheet of its own.
namespace members {

struct SheetLayout {
    QString holds;       // what its rows are ("library cards", "books")
    QString workbook;    // the layout's name ("library card workbook")
    QStringList headers; // row 1, column by column; an empty one stands for any text
};

// The thirteen headers of the card workbook.
const SheetLayout& cardSheetLayout();
// The 26 headers of the book workbook; column 19, the library's ISBN caption,
// stands for any text. The book-checking workbook is its first 21 columns.
const SheetLayout& bookSheetLayout();
// Every layout an import reads.
QList<const SheetLayout*> sheetLayouts();

// Whether the sheet's row 1 is the layout's header row: at least three in four
// of its headers stand in their columns (blanks around and between words,
// letter case and a closing point aside), so a school that renamed a column
// or two, or left the last ones out, still fits, and no sheet fits two layouts.
bool hasHeaderRow(const wb::Sheet& sheet, const SheetLayout& layout);

}
