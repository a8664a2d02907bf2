#pragma once

#include <QFont>
#include <QList>
#include <QString>

namespace report {
struct PictureSet;
}

namespace printing {

// Height in pixels of the barcode pictures of library cards (a module of 2).
inline constexpr int CardBarcodeHeight = 80;

// The font of the text under the bars of a barcode picture `height` pixels high.
QFont barcodeFont(int height);

// Puts the barcode picture `fileName` of the Bar folder into `pictures` as
// `pictureName`; nothing when it cannot be read. The name comes from data:
// only a plain name inside Bar is read. When the picture is the one
// saveBarcodePicture draws for `code`, it prints as bars and text drawn for
// the printer, sharp at its resolution.
void putBarcodePicture(report::PictureSet& pictures, const QString& pictureName, const QString& fileName,
                       const QString& code);

// Draws `code` as Code 39 `height` pixels high and saves it as a bitmap named
// `code` + ".jpg" in the Bar folder of the program (made when missing; a file
// of that name is replaced, unless it holds the same picture). The name is
// made safe first and returned: it is what the reports look the picture up
// by. Throws AppError when it cannot be saved.
QString saveBarcodePicture(const QString& code, int height);

// The card rows of copy B of the print table, one per card in the order
// given, each with its barcode picture; cards that no longer exist are passed
// over. With `closingRow`, a blank row follows the cards. Returns the number
// of card rows. Throws AppError (copy B then keeps its earlier rows).
int writeCardRows(const QList<qint64>& cardIds, bool closingRow);

// "Print Identity Cards": the cards and their closing row, then report 1001.
// "Print List": the cards, then "Library Cards List.rpt". Nothing shows when
// no card was written; a failure is reported in the "Info No. : " box.
void PrintIdentityCards(const QList<qint64>& cardIds);
void PrintCardList(const QList<qint64>& cardIds);

// What the first of those prints after the start would otherwise pay at the
// click: both report files read and their fonts found and measured, the
// barcodes' font loaded. A file that cannot be read is left to the print to
// report.
void prepareCardPrints();

}
