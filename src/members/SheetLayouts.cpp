/*
 * Defines the fixed header rows of the card and book workbooks and decides whether a sheet's first
 * row matches one of them. Both sides are normalised by comparableHeader before comparing, and
 * blank layout headers are left out of the count.
 */
#include "members/SheetLayouts.h"

#include "platform/workbook/Sheet.h"

namespace members {

namespace {

QString comparableHeader(const QString& text) {
    // Collapses blanks, folds case and drops one closing point: " Card  No. " becomes "card no".
    QString header = text.simplified().toCaseFolded();
    if (header.endsWith(QLatin1Char('.')))
        header.chop(1);
    return header;
}

}

const SheetLayout& cardSheetLayout() {
    // Built once, on the first call; the returned reference stays valid for the program's life.
    static const SheetLayout layout{
        QStringLiteral("library cards"), QStringLiteral("library card workbook"),
        {QStringLiteral("Card No."), QStringLiteral("Name"), QStringLiteral("Roll No."), QStringLiteral("Group"),
         QStringLiteral("Father Name"), QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("Distt"),
         QStringLiteral("Contact No. 1"), QStringLiteral("Contact no. 2"), QStringLiteral("Remarks"),
         QStringLiteral("Valid Upto"), QStringLiteral("CardID")}};
    return layout;
}

const SheetLayout& bookSheetLayout() {
    static const SheetLayout layout{
        QStringLiteral("books"), QStringLiteral("book workbook"),
        {QStringLiteral("Accession No."), QStringLiteral("Title"),      QStringLiteral("Author"),
         QStringLiteral("Subject"),       QStringLiteral("Publisher"),  QStringLiteral("Edition"),
         QStringLiteral("Year"),          QStringLiteral("Pages"),      QStringLiteral("Vol"),
         QStringLiteral("Source"),        QStringLiteral("Bill No."),   QStringLiteral("Cost"),
         QStringLiteral("Class"),         QStringLiteral("Book No."),   QStringLiteral("Withdrawl No"),
         QStringLiteral("Remarks"),       QStringLiteral("Location"),   QStringLiteral("Topic"),
         QString(),                       QStringLiteral("Barcode"),    QStringLiteral("Date"),
         QStringLiteral("Category"),      QStringLiteral("Stream"),     QStringLiteral("Publication At"),
         QStringLiteral("Call No"),       QStringLiteral("Book ID")}};
    return layout;
}

QList<const SheetLayout*> sheetLayouts() { return {&cardSheetLayout(), &bookSheetLayout()}; }

bool hasHeaderRow(const wb::Sheet& sheet, const SheetLayout& layout) {
    int named = 0, standing = 0;
    for (int c = 0; c < layout.headers.size(); ++c) {
        if (layout.headers[c].isEmpty())
            continue;
        ++named;
        // Sheet cells are counted from 1, layout headers from 0.
        if (comparableHeader(sheet.cell(1, c + 1)) == comparableHeader(layout.headers[c]))
            ++standing;
    }
    // For the 13 card headers, 4*standing >= 39 needs 10 matches; for the 25 named book headers it
    // needs 19. A layout with no named header never fits.
    return named > 0 && 4 * standing >= 3 * named;
}

}
