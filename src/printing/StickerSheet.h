#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace printing {

// One checked copy of a books list, with the texts the list shows.
struct StickerBook {
    QString accessionNo;   // "Acc No."
    QString isbn;          // the ISBN column
    // "Title", "Author", "Subject", "Publisher", "Edition", "Year", "Pages",
    // "Vol", "Source", "Bill No.", "Dt", "Cost", "Book No", "Class",
    // "Withdrawl No", "Remarks", "Location", "Topic", in this order.
    QStringList details;
    QString barcode;       // "Barcode"
};

// The sticker of one books-list row from its texts by column: 1 "Acc No.",
// 2 the ISBN, 3 to 20 "Title" to "Topic", 21 "Barcode" (0 is the BookID).
StickerBook stickerBookFromRow(const QStringList& rowTexts);

// Height in pixels of a sticker's barcode picture: a module of one pixel.
inline constexpr int StickerBarcodeHeight = 43;

// The number of free positions the text asks for: the whole number it
// starts with, none for 0, a negative or no number ("2.7" gives 2).
int blankPositions(const QString& text);

// The code a copy's sticker carries: its barcode text, else its accession
// number; empty when the copy has neither or the code holds a character that
// Code 39 cannot draw (its bars would scan as another code).
QString stickerCode(const StickerBook& book);

struct StickerSheetResult {
    int rows = 0;                 // positions written, blanks included
    QStringList withoutSticker;   // titles of the copies that got none
};

// Empties and refills Cake of the barcode database (the barcode handle must be
// open) in one transaction: `blanks` blank positions, then one row per copy
// with a code, its barcode picture saved in Bar, then `closingBlanks` blank
// positions. Throws AppError; Cake then keeps its earlier rows.
StickerSheetResult writeStickerSheet(int blanks, const QList<StickerBook>& books, int closingBlanks = 0);

// "Print Sticker": sets nothing itself; the caller has set ReportNo. Opens the
// barcode database (stops when it cannot), writes the sheet, names the copies
// without a sticker in one notice, waits 3000 ms and shows "Catalogue"
// maximised with the new sheet when any row was written. Errors show the
// standard error box.
void PrintBarcodeStickers(const QString& blankText, const QList<StickerBook>& books, int closingBlanks = 0);

// The books list's "Print &Sticker" (cmdSticker_Click): ReportNo 2001, then
// the sheet of the checked rows in list order with txtBlank's free positions.
void PrintStickerSheet(const QString& blankText, const QList<StickerBook>& checked);

}
