/*
 * Turns checked books-list rows into a sheet of barcode stickers in the Cake table of the barcode
 * database, then shows that sheet in the catalogue viewer. PrintBarcodeStickers opens that
 * database first. writeStickerSheet then replaces Cake in one transaction: leading blanks, one row
 * per copy whose code Code 39 can draw, then closing blanks. Copies with no drawable code are
 * gathered and named in a single message. The viewer loads its sheet only once, so it is closed
 * and reopened maximised.
 */
#include "printing/StickerSheet.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WorkProgress.h"
#include "printing/Barcode39.h"
#include "printing/CardPrints.h"
#include "printing/ListPrint.h"
#include "printing/ReportNumbers.h"
#include "printing/PrintHandOff.h"

#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QWidget>
#include <cmath>
#include <optional>

namespace printing {
namespace {

QString emptySheetText() { return QString(QLatin1String("")); }

// Reads the first Company row's CompanyName. An empty Company table throws the no-current-record
// error before Cake is touched.
QString libraryName() {
    QSqlQuery company = core::mainDb().query(QStringLiteral("Select * From Company"));
    if (!company.next())
        throw err::noCurrentRecord();
    return company.value(QStringLiteral("CompanyName")).toString();
}

// The code is upper-cased first, so lower-case letters are checked as their capitals. '*' is
// refused because Code 39 uses it as start and stop, and any character without a pattern fails
// too. An empty code passes this check and stays empty.
bool drawable(const QString& code) {
    for (QChar c : code.toUpper())
        if (c == QLatin1Char('*') || code39Pattern(c).isEmpty())
            return false;
    return true;
}

// The catalogue viewer loads its sheet once; a new sheet needs a new window.
void showCatalogueMaximised() {
    const QString name = QStringLiteral("frmReport");
    // An open frmReport is closed through its workspace frame when it has one. It is deleted only
    // when the close is accepted.
    if (QWidget* open = ui::openScreen(name)) {
        QWidget* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (!frame)
            frame = open;
        if (frame->close())
            delete frame;
    }
    QWidget* shown = ui::showScreen(name);
    if (!shown)
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(shown->parentWidget()))
        frame->showMaximized();
    else
        shown->showMaximized();
}

}  // namespace

// value() gives empty text past the row's end, so a short row yields empty fields. details always
// gets 18 entries, from columns 3 to 20.
StickerBook stickerBookFromRow(const QStringList& rowTexts) {
    StickerBook book;
    book.accessionNo = rowTexts.value(1);
    book.isbn = rowTexts.value(2);
    for (int column = 3; column <= 20; ++column)
        book.details << rowTexts.value(column);
    book.barcode = rowTexts.value(21);
    return book;
}

void PrintStickerSheet(const QString& blankText, const QList<StickerBook>& checked) {
    core::ReportNo = StickerCatalogueReport;
    PrintBarcodeStickers(blankText, checked);
}

int blankPositions(const QString& text) {
    const double number = db::Val(text);
    // The number is capped at 100000 before truncation, so the int cast cannot overflow: "2.7"
    // gives 2, "0.5" gives 0 and "250000" gives 100000.
    return number >= 1 ? int(std::floor(std::min(number, 100000.0))) : 0;
}

QString stickerCode(const StickerBook& book) {
    // An undrawable barcode does not fall back to the accession number; it gives an empty code.
    const QString code = book.barcode.isEmpty() ? book.accessionNo : book.barcode;
    return drawable(code) ? code : QString();
}

StickerSheetResult writeStickerSheet(int blanks, const QList<StickerBook>& books, int closingBlanks) {
    db::Database& sheet = core::barcodeDb();
    StickerSheetResult result;
    // A barcode picture is drawn and written for every sticker: thousands take seconds.
    ui::WorkProgress progress;
    progress.stage(QStringLiteral("Drawing the barcode stickers"), books.size());
    qint64 drawn = 0;
    // Read once, outside the transaction, and only when there are books to print.
    const QString library = books.isEmpty() ? QString() : libraryName();
    // Until commit, a throw from the delete, an insert or a drawing leaves Cake's earlier rows in
    // place.
    db::Transaction transaction(sheet);
    sheet.execute(QStringLiteral("Delete From Cake"));
    QStringList columns = {QStringLiteral("CakeName"), QStringLiteral("Filename")};
    for (int i = 1; i <= 20; ++i)
        columns << QStringLiteral("OT%1").arg(i);
    // One mark per column: CakeName, Filename and OT1 to OT20 give 22 marks.
    const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(QLatin1Char(','));
    const QString insertBlank = QStringLiteral("INSERT INTO Cake (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks);
    for (int i = 0; i < blanks; ++i) {
        sheet.execute(insertBlank, QVariantList(columns.size(), emptySheetText()));
        ++result.rows;
    }
    // Book rows map library to CakeID, code to CakeName, picture to Filename, accession number to
    // OT1, the 18 details to OT2-OT19 and the ISBN to OT20: 23 values in all.
    const QString insertBook = QStringLiteral("INSERT INTO Cake (CakeID,%1) VALUES (?,%2)").arg(columns.join(QLatin1Char(',')), marks);
    for (const StickerBook& book : books) {
        progress.step(++drawn);
        const QString code = stickerCode(book);
        // A skipped copy is listed by its Title and adds no row, so rows counts only the positions
        // actually written.
        if (code.isEmpty()) {
            result.withoutSticker << book.details.value(0);
            continue;
        }
        const QString picture = saveBarcodePicture(code, StickerBarcodeHeight);
        QVariantList values = {library, code, picture, book.accessionNo};
        for (int i = 0; i < 18; ++i)
            values << book.details.value(i, emptySheetText());
        values << book.isbn;
        sheet.execute(insertBook, values);
        ++result.rows;
    }
    for (int i = 0; i < closingBlanks; ++i) {
        sheet.execute(insertBlank, QVariantList(columns.size(), emptySheetText()));
        ++result.rows;
    }
    WrittenRows written(sheet, QStringLiteral("Cake"));
    transaction.commit();
    written.keep();
    return result;
}

void PrintBarcodeStickers(const QString& blankText, const QList<StickerBook>& books, int closingBlanks) {
    if (!core::OpenBarcodeDatabase())
        return;
    // Anything thrown inside, including libraryName's error, reaches the standard error box.
    ui::errorTrap([&] {
        // Drawing the stickers and the pause before the sheet pass a second:
        // one progress window shows the whole print, as for the lists' prints.
        std::optional<ui::WaitCursor> wait(std::in_place);
        std::optional<ui::WorkProgress> progress(std::in_place);
        const StickerSheetResult sheet = writeStickerSheet(blankPositions(blankText), books, closingBlanks);
        if (!sheet.withoutSticker.isEmpty()) {
            // A box is answered with the ordinary pointer and no work window behind it.
            progress.reset();
            wait.reset();
            ui::msgBox(QStringLiteral("No barcode sticker was made for these books: they have no barcode or "
                                      "accession number that a barcode can show.\n\n") +
                           sheet.withoutSticker.join(QLatin1Char('\n')),
                       ui::Exclamation);
            wait.emplace();
            progress.emplace();
        }
        pauseBeforePreview(3000);
        // With no rows written, the viewer is not reopened, and an open catalogue keeps its
        // earlier sheet.
        if (sheet.rows > 0)
            showCatalogueMaximised();
    });
}

}
