/*
 * Builds reports from built-in layouts or from layout files in the program folder, writes each one
 * as a PDF, reads its text back, and checks that nothing was cut off. rowsOf lays one row of long
 * values, plus many short ones, over the library columns in kLibrary. expectWhole writes the PDF,
 * keeps up to two page pictures, and looks for every expected value and every literal heading,
 * after squeezing both sides. Further tests count identity-card pages and check where stickers sit
 * on a sheet. Others measure one-line fields against the widest value of their kind, ask pdffonts
 * and fc-match about the fonts of Indian-script titles, and place the words of a long sticker
 * title by their PDF boxes.
 */
#include "PrintTestData.h"

#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"
#include "platform/system/ProgramFolder.h"
#include "printing/BuiltInLayouts.h"
#include "printing/CardPrints.h"
#include "printing/PrintTableWriter.h"
#include "printing/frmCRViewer.h"
#include "printing/frmReport.h"
#include "support/IndianScripts.h"
#include "support/PdfText.h"
#include "support/ProgramFolderFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QFileInfo>
#include <QRegularExpression>

// Every print the program makes, over rows with the longest values a school
// has, read back from its PDF: each value whole, each heading whole, nothing
// cut. The pages are also kept as pictures to be looked at, when asked for.
namespace {

using Row = QHash<QString, QVariant>;

// Passes the "-raw" reading option to pdfText. Every comparison in expectWhole, and the
// sticker-count check, works on this text after squeezing it.
QString rawText(const QString& pdf) { return pdfText(pdf, QStringLiteral("-raw")); }

// These are the library columns every row starts from, so headers and footers that read c1 to c7
// get the longest name and address. The identity cards and the slip expect c1 whole, and the slip
// also expects c2 to c4 in sequence.
const Row kLibrary = {
    {QStringLiteral("c1"), QStringLiteral("Sri Venkateswara Higher Secondary School Central Library")},
    {QStringLiteral("c2"), QStringLiteral("Plot 14, Industrial Area Phase II,")},
    {QStringLiteral("c3"), QStringLiteral("Behind Municipal Water Tank,")},
    {QStringLiteral("c4"), QStringLiteral("Chandrapur")},
    {QStringLiteral("c5"), QStringLiteral("07172 254321")},
    {QStringLiteral("c6"), QStringLiteral("98220 45678")},
    {QStringLiteral("c7"), QStringLiteral("librarian@svhss-chandrapur.edu.in")},
};

// `count` rows: the first is `first`, the others short.
report::RowSource rowsOf(const Row& first, int count, const Row& others = {}) {
    // Rows are keyed by the printing column names, so the same hash shapes serve every built-in
    // layout and layout file read with printingColumns.
    report::RowSource rows(printing::printingColumns());
    // Each row starts as a copy of kLibrary, and the chosen row's values then overwrite any key
    // they share with it. rowsOf(row, 40, kShort) gives one long row followed by 39 short ones,
    // enough to run a register onto a second page. With the default empty `others`, rows after the
    // first carry only the library columns.
    for (int i = 0; i < count; ++i) {
        Row row = kLibrary;
        // The ternary names the same hash in both begin() and end() on every pass, so the
        // iterators always belong to one container.
        for (auto it = (i == 0 ? first : others).begin(); it != (i == 0 ? first : others).end(); ++it)
            row.insert(it.key(), it.value());
        rows.addRow(row);
    }
    return rows;
}

// Writes the report as a PDF and pictures, and checks that every value and
// every fixed text of the layout reads whole.
void expectWhole(const report::Report& report, const QString& name, const QStringList& values) {
    // The file name is the report's name in the system temp folder. The sticker test later
    // rebuilds this exact path to count labels, so the two must agree.
    const QString pdf = QDir::temp().filePath(name + QStringLiteral(".pdf"));
    report.writePdf(pdf);
    // Only the first two pages are kept as pictures, at 110 passed to pageImage. A 40-row register
    // can run long, and its later pages repeat the same layout.
    for (int p = 0; p < std::min(report.pageCount(), 2); ++p)
        savePicture(report.pageImage(p, 110), QStringLiteral("%1-%2").arg(name).arg(p + 1));
    // The same extracted text feeds two checks. The raw form is searched for an ellipsis, and the
    // squeezed form for the values.
    const QString raw = rawText(pdf);
    const QString text = squeezed(raw);
    // U+2026 is the horizontal ellipsis. Its presence anywhere on the page means some field was
    // shortened to fit, which a whole-value print must never do.
    EXPECT_FALSE(raw.contains(QChar(0x2026))) << name.toStdString();
    // Both sides are squeezed, which drops the spaces (the sticker test counts "AccNo." with
    // none). So a value wrapped across two lines, or split at a different space, still matches.
    // The check is a substring test, and an empty expected value is always found.
    for (const QString& value : values)
        EXPECT_TRUE(text.contains(squeezed(value))) << name.toStdString() << ": \"" << value.toStdString() << "\" not whole";
    // Every literal Text object in every section must appear too. Text holding '{' is a template
    // filled from the row, so it is not the literal that prints and is skipped.
    for (const report::Section& section : report.layout().sections)
        for (const report::ReportObject& o : section.objects)
            if (o.kind == report::ObjectKind::Text && !o.text.contains(QLatin1Char('{'))) {
                EXPECT_TRUE(text.contains(squeezed(o.text))) << name.toStdString() << ": heading \"" << o.text.toStdString() << "\"";
            }
}

// Values come back in the order of `columns`. A column the row lacks gives an invalid QVariant,
// which becomes an empty string.
QStringList valuesOf(const Row& row, const QStringList& columns) {
    QStringList values;
    for (const QString& c : columns)
        values << row.value(c).toString();
    return values;
}

// The longest name, title and author, shared by the register, book, card, slip and pending rows,
// so every layout is tried at the same worst widths.
const QString kName = QStringLiteral("Venkataraghavan Subramaniam Iyer Krishnamurthy");
const QString kTitle = QStringLiteral("The Complete Illustrated Encyclopaedia of Indian Birds, Mammals and Reptiles of the Western Ghats");
const QString kAuthor = QStringLiteral("Dr. Bhalchandra Ramakrishna Deshpande and Prof. Annapurna Ghosh");

// T2 and T3 are the largest and smallest 32-bit integers, as text. The receipt variant adds T12 to
// T14 (a negative count, a negative amount and a receipt number), giving it 14 T columns. The
// issue variant has 13 T columns, with a year phrase in T12 and a date in T13. The loop in the
// register test reads exactly these counts.
Row voucherRow(bool receipt) {
    Row r = {{QStringLiteral("T16"), receipt ? QStringLiteral("FEES REGISTER FROM 01-04-2026 TO 31-03-2027")
                                             : QStringLiteral("BOOKS ISSUE REGISTER FROM 01-04-2026 TO 31-03-2027")},
             {QStringLiteral("T1"), QStringLiteral("28-02-2027")}, {QStringLiteral("T2"), QStringLiteral("2147483647")},
             {QStringLiteral("T3"), QStringLiteral("-2147483648")}, {QStringLiteral("T4"), QStringLiteral("ACC/2026/0012345")},
             {QStringLiteral("T5"), kName}, {QStringLiteral("T6"), QStringLiteral("XII Science B 42")},
             {QStringLiteral("T7"), kTitle}, {QStringLiteral("T8"), kAuthor},
             {QStringLiteral("T9"), QStringLiteral("Natural History and Ornithology")},
             {QStringLiteral("T10"), QStringLiteral("Oxford University Press India Private Limited")},
             {QStringLiteral("T11"), QStringLiteral("Second Revised and Enlarged")}};
    if (receipt) {
        r.insert(QStringLiteral("T12"), QStringLiteral("-2147483648"));
        r.insert(QStringLiteral("T13"), QStringLiteral("-99999999.99"));
        r.insert(QStringLiteral("T14"), QStringLiteral("FINE RECEIPT 2026 000045"));
    } else {
        r.insert(QStringLiteral("T12"), QStringLiteral("1998 reprinted 2004"));
        r.insert(QStringLiteral("T13"), QStringLiteral("14-03-2027"));
    }
    return r;
}

// N1 is numeric, while the rest are text. T25 and T26 are the count and cost the books list prints
// in its totals. The test copies them into every short row as well.
Row bookRow() {
    return {{QStringLiteral("N1"), 100000}, {QStringLiteral("T1"), QStringLiteral("ACC/2026/0012345")},
            {QStringLiteral("T2"), kTitle}, {QStringLiteral("T3"), kAuthor},
            {QStringLiteral("T4"), QStringLiteral("Natural History and Ornithology")},
            {QStringLiteral("T5"), QStringLiteral("Oxford University Press India Private Limited")},
            {QStringLiteral("T6"), QStringLiteral("Second Revised")}, {QStringLiteral("T7"), QStringLiteral("1998")},
            {QStringLiteral("T8"), QStringLiteral("xxiv + 1248")}, {QStringLiteral("T13"), QStringLiteral("-99999999.99")},
            {QStringLiteral("T15"), QStringLiteral("Reference Senior")}, {QStringLiteral("T18"), QStringLiteral("Reading Hall Rack 14 Shelf C")},
            {QStringLiteral("T19"), QStringLiteral("Wildlife of the Sahyadri Ranges")},
            {QStringLiteral("T20"), QStringLiteral("978-81-7450-494-0")}, {QStringLiteral("T21"), QStringLiteral("0000000000000000")},
            {QStringLiteral("T22"), QStringLiteral("Reference Only Not For Issue")},
            {QStringLiteral("T25"), QStringLiteral("100000")}, {QStringLiteral("T26"), QStringLiteral("123456789.50")},
            {QStringLiteral("T27"), QStringLiteral("598.2954 DES")}};
}

// T9 holds the photo's path and T14 a photo file name. The card-count test passes an empty path,
// so those cards have no photo to load.
Row cardRow(const QString& photo) {
    return {{QStringLiteral("T1"), QStringLiteral("12345678")}, {QStringLiteral("T2"), QStringLiteral("XII Science B")},
            {QStringLiteral("T3"), QStringLiteral("2026-XII-042")}, {QStringLiteral("T4"), kName},
            {QStringLiteral("T5"), QStringLiteral("Subramaniam Krishnamurthy Venkataraman Iyer")},
            {QStringLiteral("T6"), QStringLiteral("Flat 402, Sai Krupa Apartments, Near Ganesh Temple")},
            {QStringLiteral("T7"), QStringLiteral("Chandrapur Cantonment")}, {QStringLiteral("T9"), photo},
            {QStringLiteral("T10"), QStringLiteral("98220 45678")}, {QStringLiteral("T13"), QStringLiteral("2026-27")},
            {QStringLiteral("T14"), QStringLiteral("12345678.jpg")}, {QStringLiteral("T15"), QStringLiteral("31-03-2027")}};
}

// Short values for every row after the first, so only one row stresses the widths. N1 is the
// number 2.
const Row kShort = {{QStringLiteral("T1"), QStringLiteral("7")}, {QStringLiteral("T2"), QStringLiteral("VIII")},
                    {QStringLiteral("T4"), QStringLiteral("Asha Verma")}, {QStringLiteral("T5"), QStringLiteral("Ravi")},
                    {QStringLiteral("T7"), QStringLiteral("Gitanjali")}, {QStringLiteral("N1"), 2}};

}

// Its static file() reads a layout file from the program folder with the printing columns. That
// hides the base fixture's file(), which returns a path, so the card test calls
// ProgramFolderTest::file to get the photo's path.
class ReportRenderTest : public ProgramFolderTest {
protected:
    static report::Layout file(const QString& name) {
        return report::readLayoutFile(sys::programFile(name), printing::printingColumns());
    }
};

TEST_F(ReportRenderTest, TheRegistersPrintEveryValueAndHeadingWhole) {
    // The same long row shape is tried through both register layouts, with the receipt variant's
    // extra T14.
    for (bool receipt : {false, true}) {
        const Row row = voucherRow(receipt);
        // Report 12 shows the issue register's rows, 11 the receipt register's.
        const QString layout = receipt ? QStringLiteral("crtBookIssueRegister") : QStringLiteral("crtBookReceiptRegister");
        // 40 rows, of which only the first is long.
        const report::Report report(printing::builtInLayout(layout), rowsOf(row, 40, kShort));
        // T16 is the register heading. It is checked along with T1 through T13, or T14 for the
        // receipt variant, so the list matches what voucherRow filled.
        QStringList columns = {QStringLiteral("T16")};
        for (int i = 1; i <= (receipt ? 14 : 13); ++i)
            columns << QStringLiteral("T%1").arg(i);
        expectWhole(report, receipt ? QStringLiteral("report-11") : QStringLiteral("report-12"), valuesOf(row, columns));
    }
}

TEST_F(ReportRenderTest, TheLedgerPrintsEveryValueAndHeadingWhole) {
    // N1 and N2 are numbers, not text, so the layout formats them itself. The expected strings
    // added below are how those numbers must read once formatted.
    const Row row = {{QStringLiteral("T16"), QStringLiteral(" Name : ") + kName + QStringLiteral(" Roll No. 2026-XII-042 CLASS : XII Science B Card No. 12345678")},
                     {QStringLiteral("N1"), 2147483647.0}, {QStringLiteral("T1"), kAuthor}, {QStringLiteral("T2"), kTitle},
                     {QStringLiteral("T3"), QStringLiteral("ACC/2026/0012345")}, {QStringLiteral("N2"), -99999999.99},
                     {QStringLiteral("T4"), QStringLiteral("28-02-2027")}, {QStringLiteral("T5"), QStringLiteral("14-03-2027")},
                     {QStringLiteral("T6"), QStringLiteral("-2147483648")}, {QStringLiteral("T7"), QStringLiteral("-99999999.99")},
                     {QStringLiteral("T8"), QStringLiteral("FINE RECEIPT 2026 000045")},
                     {QStringLiteral("T9"), QStringLiteral("Returned with the spine torn; the member paid for the repair")}};
    // 30 rows: one long and 29 short.
    const report::Report report(printing::builtInLayout(QStringLiteral("crtFeesRegister")), rowsOf(row, 30, kShort));
    QStringList values = valuesOf(row, {QStringLiteral("T16"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                        QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"),
                                        QStringLiteral("T8"), QStringLiteral("T9")});
    // The formatted numbers are added by hand, because valuesOf would give the double's own string
    // form.
    values << QStringLiteral("2147483647") << QStringLiteral("-99999999.99");   // N1 as "0", N2 as "0.00"
    expectWhole(report, QStringLiteral("report-26"), values);
}

TEST_F(ReportRenderTest, TheBooksListPrintsEveryValueWholeThroughBothItsLayouts) {
    const Row row = bookRow();
    Row others = kShort;   // every row carries the two totals
    others.insert(QStringLiteral("T25"), row.value(QStringLiteral("T25")));
    others.insert(QStringLiteral("T26"), row.value(QStringLiteral("T26")));
    // 50 rows. Each carries the totals, so the footer's "No. of Books" and "Total Cost" lines must
    // print the full T25 and T26.
    const report::Report builtIn(printing::builtInLayout(QStringLiteral("crtBooksList")), rowsOf(row, 50, others));
    expectWhole(builtIn, QStringLiteral("report-29"),
                valuesOf(row, {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                               QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"), QStringLiteral("T8"),
                               QStringLiteral("T13"), QStringLiteral("T15"), QStringLiteral("T21"), QStringLiteral("T27")})
                    << QStringLiteral("100000") << QStringLiteral("No. of Books : 100000")
                    << QStringLiteral("Total Cost of Books : 123456789.50"));
    // The same rows go through the layout file, which shows a different set of columns (ISBN,
    // rack, series, note) and only the cost total.
    const report::Report fromFile(file(QStringLiteral("Books List.rpt")), rowsOf(row, 50, others));
    expectWhole(fromFile, QStringLiteral("Books-List-rpt"),
                valuesOf(row, {QStringLiteral("T1"), QStringLiteral("T20"), QStringLiteral("T2"), QStringLiteral("T3"),
                               QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"), QStringLiteral("T18"),
                               QStringLiteral("T19"), QStringLiteral("T22"), QStringLiteral("T27"), QStringLiteral("T13")})
                    << QStringLiteral("100000") << QStringLiteral("Total Cost of Books : 123456789.50"));
}

TEST_F(ReportRenderTest, TheSlipTheCardsAndTheListsPrintEveryValueWhole) {
    // A 120 by 150 picture in a single colour is enough to be a photo. It is saved to the program
    // folder so the card hook has a real file to load from T9.
    QImage photo(120, 150, QImage::Format_RGB32);
    photo.fill(QColor(0x9b, 0xb7, 0xd4));
    const QString photoPath = ProgramFolderTest::file(QStringLiteral("asha.png"));
    ASSERT_TRUE(photo.save(photoPath));
    const Row card = cardRow(photoPath);
    // Draws the barcode picture for the card number at the card's barcode height, before the cards
    // are formatted.
    printing::saveBarcodePicture(card.value(QStringLiteral("T1")).toString(), printing::CardBarcodeHeight);

    // Three rows, all the same long card (it is also passed as `others`), so every card on the
    // sheet is a worst case.
    report::Report cards(file(QStringLiteral("IdentityCard.rpt")), rowsOf(card, 3, card));
    // The section is copied by value into the lambda, so the hook does not refer into the report's
    // own layout. For each row of D, the hook passes the section, rows, row index and picture set
    // to frmCRViewer::sect_Format, which supplies that card's pictures.
    const report::Section section = *cards.layout().section(QStringLiteral("D"));
    cards.setSectionHook(QStringLiteral("D"), [section](const report::RowSource& rows, int row, report::PictureSet& pictures) {
        frmCRViewer::sect_Format(section, rows, row, pictures);
    });
    expectWhole(cards, QStringLiteral("IdentityCard"),
                valuesOf(card, {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                                QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T13"), QStringLiteral("T15")}) << kLibrary.value(QStringLiteral("c1")).toString());

    // The cards list shows the same card columns as a table, over 30 rows, without the photo hook.
    const report::Report list(file(QStringLiteral("Library Cards List.rpt")), rowsOf(card, 30, kShort));
    expectWhole(list, QStringLiteral("Library-Cards-List"),
                valuesOf(card, {QStringLiteral("T1"), QStringLiteral("T4"), QStringLiteral("T2"), QStringLiteral("T3"),
                                QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"), QStringLiteral("T10"),
                                QStringLiteral("T15")}));

    // Dates go in as year-month-day. The slip is expected to print them as day-month-year, which
    // is why "28-02-2027" and "14-03-2027" are added below rather than taken from the row.
    Row slip = {{QStringLiteral("T41"), QStringLiteral("2147483647")}, {QStringLiteral("FromDate"), QStringLiteral("2027-02-28")},
                {QStringLiteral("ToDate"), QStringLiteral("2027-03-14")}, {QStringLiteral("T40"), QStringLiteral("-99999999.99")},
                {QStringLiteral("T39"), QStringLiteral("-2147483648")}, {QStringLiteral("T15"), QStringLiteral("ACC/2026/0012345")},
                {QStringLiteral("T16"), kTitle}, {QStringLiteral("T17"), kAuthor},
                {QStringLiteral("T19"), QStringLiteral("Oxford University Press India Private Limited")},
                {QStringLiteral("T20"), QStringLiteral("Second Revised and Enlarged")},
                {QStringLiteral("T27"), QStringLiteral("Reference Senior")}, {QStringLiteral("T34"), QStringLiteral("0000000000000000")}};
    // The member's card columns T1 to T5 and T10 are copied from the long card, so the slip's
    // member block is also at its widest.
    for (const QString& c : {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                             QStringLiteral("T5"), QStringLiteral("T10")})
        slip.insert(c, card.value(c));
    // A single row: the slip must fit all its long values on one page.
    const report::Report slipReport(file(QStringLiteral("IssueSlip.rpt")), rowsOf(slip, 1));
    EXPECT_EQ(slipReport.pageCount(), 1);
    expectWhole(slipReport, QStringLiteral("IssueSlip"),
                valuesOf(slip, {QStringLiteral("T41"), QStringLiteral("T40"), QStringLiteral("T39"), QStringLiteral("T15"),
                                QStringLiteral("T16"), QStringLiteral("T17"), QStringLiteral("T19"), QStringLiteral("T20"),
                                QStringLiteral("T27"), QStringLiteral("T34"), QStringLiteral("T1"), QStringLiteral("T2"),
                                QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T10")})
                    << QStringLiteral("28-02-2027") << QStringLiteral("14-03-2027") << kLibrary.value(QStringLiteral("c1")).toString()
                    << QStringLiteral("Plot 14, Industrial Area Phase II, Behind Municipal Water Tank, Chandrapur"));

    // T16 is the list's heading. T6 holds the smallest 32-bit integer and T7 a date.
    const Row pending = {{QStringLiteral("T16"), QStringLiteral("PENDING BOOKS LIST")}, {QStringLiteral("T1"), QStringLiteral("ACC/2026/0012345")},
                         {QStringLiteral("T2"), kTitle}, {QStringLiteral("T3"), kAuthor},
                         {QStringLiteral("T4"), QStringLiteral("Natural History and Ornithology")}, {QStringLiteral("T5"), kName},
                         {QStringLiteral("T6"), QStringLiteral("-2147483648")}, {QStringLiteral("T7"), QStringLiteral("28-02-2027")}};
    const report::Report pendingReport(file(QStringLiteral("Pending Books.rpt")), rowsOf(pending, 60, kShort));
    expectWhole(pendingReport, QStringLiteral("Pending-Books"),
                valuesOf(pending, {QStringLiteral("T16"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                                   QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7")}));
}

TEST_F(ReportRenderTest, IdentityCardsLeaveTheBlankClosingRowOffTheSheet) {
    // Eight cards fill a sheet; the blank closing row the print adds makes no ninth card.
    const Row card = cardRow({});
    // The closing row sets T1 to T15 and the library columns to empty strings rather than leaving
    // them out. The layout therefore sees values that are empty, not absent, and must still print
    // no card for them.
    Row blank;
    for (int i = 1; i <= 15; ++i)
        blank.insert(QStringLiteral("T%1").arg(i), QString(QLatin1String("")));
    for (const QString& c : {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4"),
                             QStringLiteral("c5"), QStringLiteral("c6"), QStringLiteral("c7"), QStringLiteral("C8"),
                             QStringLiteral("C9")})
        blank.insert(c, QString(QLatin1String("")));
    // 8 cards give 8 / 8 = 1 sheet, and 40 cards give 5. If the closing row were counted as a
    // card, 8 would need 2 sheets and 40 would need 6.
    for (int cards : {8, 40}) {
        report::RowSource rows(printing::printingColumns());
        // Built like rowsOf, but the blank row is added afterwards without kLibrary, so even the
        // library columns are empty on it.
        for (int i = 0; i < cards; ++i) {
            Row row = kLibrary;
            for (auto it = card.begin(); it != card.end(); ++it)
                row.insert(it.key(), it.value());
            rows.addRow(row);
        }
        rows.addRow(blank);
        EXPECT_EQ(report::Report(file(QStringLiteral("IdentityCard.rpt")), rows).pageCount(), cards / 8) << cards;
    }
}

TEST_F(ReportRenderTest, StickersKeepTheLibraryNameAndTitleWholeOnEverySheet) {
    // Columns of the sticker table: the library name in CakeID, the code in CakeName, the picture
    // file in Filename, and OT1 to OT20 for the copy's details.
    QStringList columns = {QStringLiteral("CakeID"), QStringLiteral("CakeName"), QStringLiteral("Filename")};
    for (int i = 1; i <= 20; ++i)
        columns << QStringLiteral("OT%1").arg(i);
    // Each of the three sticker layout files is checked with the same two rows.
    for (const QString& name : {QStringLiteral("Report/Catalogue.rpt"), QStringLiteral("Report/Catalogue2.rpt"),
                                QStringLiteral("Report/Catalogue3.rpt")}) {
        report::RowSource rows(columns);
        const QString empty(QLatin1String(""));
        // The first row has empty strings for accession, title and picture, so it is a free
        // position that the sheet must skip without printing a label.
        rows.addRow(QHash<QString, QVariant>{{QStringLiteral("OT1"), empty}, {QStringLiteral("OT2"), empty},
                                             {QStringLiteral("Filename"), empty}});   // a position left free
        // The second row is the book: the library name, an accession number and a title that must
        // all stay whole. Its picture file name is not created here.
        rows.addRow(QHash<QString, QVariant>{{QStringLiteral("CakeID"), kLibrary.value(QStringLiteral("c1"))},
                                             {QStringLiteral("OT1"), QStringLiteral("ACC/2026/0012345")},
                                             {QStringLiteral("OT2"), QStringLiteral("Encyclopaedia of Indian Birds and Mammals of the Ghats")},
                                             {QStringLiteral("Filename"), QStringLiteral("X.jpg")}});
        // This reads with the sticker columns rather than printingColumns, so the layout's field
        // names are checked against the sticker table.
        const report::Layout layout = report::readLayoutFile(sys::programFile(name), columns);
        report::Report sheet(layout, rows);
        // The PDF is named after the layout file's base name, for example Catalogue, which is the
        // name rebuilt below.
        expectWhole(sheet, QFileInfo(name).completeBaseName(),
                    {kLibrary.value(QStringLiteral("c1")).toString(), QStringLiteral("Acc No. ACC/2026/0012345"),
                     QStringLiteral("Encyclopaedia of Indian Birds and Mammals of the Ghats")});
        // The free position keeps its place: the book's sticker is the second on the sheet.
        const QString text = squeezed(rawText(QDir::temp().filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf"))));
        // Exactly one "AccNo." in the squeezed text means the free row printed no label text of
        // its own.
        EXPECT_EQ(text.count(QStringLiteral("AccNo.")), 1);
    }
}

// Width is measured with textWidth in the object's own font and compared with its rectangle, so no
// rendering or PDF is involved.
TEST_F(ReportRenderTest, OneLineColumnsHoldTheWidestValueOfTheirKindAndHeadingsFit) {
    using namespace printing;
    // Columns that keep one line, by layout file and field: the widest value they must hold.
    const QHash<QString, QHash<QString, QString>> oneLine = {
        {QStringLiteral("Books List.rpt"), {{QStringLiteral("N1"), widest::Long}, {QStringLiteral("T13"), widest::Amount}}},
        {QStringLiteral("Pending Books.rpt"), {{QStringLiteral("T6"), widest::Long}, {QStringLiteral("T7"), widest::Date}}},
        {QStringLiteral("Library Cards List.rpt"), {{QStringLiteral("T1"), widest::Long}, {QStringLiteral("T15"), widest::Date}}},
        {QStringLiteral("IssueSlip.rpt"), {{QStringLiteral("T41"), widest::Long}, {QStringLiteral("FromDate"), widest::Date},
                                           {QStringLiteral("ToDate"), widest::Date}, {QStringLiteral("T40"), widest::Amount},
                                           {QStringLiteral("T39"), widest::Long}, {QStringLiteral("T1"), widest::Long},
                                           {QStringLiteral("T34"), widest::Barcode}}},
        {QStringLiteral("IdentityCard.rpt"), {{QStringLiteral("T1"), widest::Long}, {QStringLiteral("T15"), widest::Date}}},
        {QStringLiteral("crtBookReceiptRegister"), {{QStringLiteral("T1"), widest::Date}, {QStringLiteral("T2"), widest::Long},
                                                    {QStringLiteral("T3"), widest::Long}, {QStringLiteral("T13"), widest::Date}}},
        {QStringLiteral("crtBookIssueRegister"), {{QStringLiteral("T1"), widest::Date}, {QStringLiteral("T2"), widest::Long},
                                                  {QStringLiteral("T3"), widest::Long}, {QStringLiteral("T12"), widest::Long},
                                                  {QStringLiteral("T13"), widest::Amount}}},
        {QStringLiteral("crtFeesRegister"), {{QStringLiteral("N1"), widest::Long}, {QStringLiteral("N2"), widest::Amount},
                                             {QStringLiteral("T4"), widest::Date}, {QStringLiteral("T5"), widest::Date},
                                             {QStringLiteral("T6"), widest::Long}, {QStringLiteral("T7"), widest::Amount}}},
        {QStringLiteral("crtBooksList"), {{QStringLiteral("N1"), widest::Long}, {QStringLiteral("T21"), widest::Barcode},
                                          {QStringLiteral("T13"), widest::Amount}}}};
    // Names beginning "crt" are built-in layouts, and the others are layout files in the program
    // folder.
    QList<QPair<QString, report::Layout>> layouts;
    for (const QString& name : oneLine.keys())
        layouts << qMakePair(name, name.startsWith(QLatin1String("crt")) ? builtInLayout(name) : file(name));
    // Each layout gets two checks. Every literal heading that neither wraps nor grows must fit its
    // box. Every listed field that is laid out on one line must fit the widest value of its kind.
    for (const auto& [name, layout] : layouts) {
        int checked = 0;
        for (const report::Section& section : layout.sections)
            for (const report::ReportObject& o : section.objects) {
                if (o.kind == report::ObjectKind::Text && !o.text.contains(QLatin1Char('{')) && !o.wrap && !o.grow) {
                    EXPECT_LE(report::textWidth(o, o.text), o.rect.width()) << name.toStdString() << ": " << o.text.toStdString();
                }
                // Fields with an empty rectangle, or that grow or wrap, are not one-line columns,
                // so a listed field of that kind is not counted.
                if (o.kind != report::ObjectKind::Field || o.rect.isEmpty() || o.grow || o.wrap)
                    continue;
                // Fields not listed for this layout give an empty string and are left alone.
                const QString widest = oneLine.value(name).value(o.field);
                if (widest.isEmpty())
                    continue;
                EXPECT_LE(report::textWidth(o, widest), o.rect.width()) << name.toStdString() << ": " << o.field.toStdString();
                ++checked;
            }
        // The count must equal the number of listed fields. A listed field that is missing,
        // renamed, empty, wrapping or growing fails here rather than passing unseen.
        EXPECT_EQ(checked, oneLine.value(name).size()) << name.toStdString();
    }
}

namespace {

// One sticker per title, in order. Each has the same library name, an accession number from A-101
// upward, and the title in OT2. No picture file name is given.
report::Report stickerSheet(const QString& layoutName, const QStringList& titles) {
    QStringList columns = {QStringLiteral("CakeID"), QStringLiteral("CakeName"), QStringLiteral("Filename")};
    for (int i = 1; i <= 20; ++i)
        columns << QStringLiteral("OT%1").arg(i);
    report::RowSource rows(columns);
    for (int i = 0; i < titles.size(); ++i)
        rows.addRow(QHash<QString, QVariant>{{QStringLiteral("CakeID"), QStringLiteral("Riverside School Library")},
                                             {QStringLiteral("OT1"), QStringLiteral("A-%1").arg(101 + i)},
                                             {QStringLiteral("OT2"), titles[i]}});
    return report::Report(report::readLayoutFile(sys::programFile(layoutName), columns), rows);
}

}

TEST_F(ReportRenderTest, TitlesInEveryIndianScriptPrintWithTheirScriptsFonts) {
    // One title per script, in the order indianScriptTitles gives them, all on a single sheet.
    QStringList titles;
    for (const ScriptTitle& t : indianScriptTitles())
        titles << t.title;
    // The process id keeps the file name apart from that of another test run using the same temp
    // folder.
    const QString pdf = QDir::tempPath() + QStringLiteral("/scripts-%1.pdf").arg(QCoreApplication::applicationPid());
    stickerSheet(QStringLiteral("Report/Catalogue.rpt"), titles).writePdf(pdf);
    QProcess fonts;
    // pdffonts lists the fonts embedded in the PDF. Its whole output is kept as text and searched
    // once per script.
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QString embedded = QString::fromUtf8(fonts.readAllStandardOutput());
    QFile::remove(pdf);
    for (const ScriptTitle& t : indianScriptTitles()) {
        // The glyphs come from a font of the title's script, never the empty box of the label's own font.
        QProcess match;
        // fc-match with a :lang= pattern asks fontconfig for its best font for that language,
        // printed as its PostScript name. That name must be among the fonts embedded in the
        // sticker PDF.
        match.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{postscriptname}"), QStringLiteral(":lang=%1").arg(QLatin1String(t.fontconfigLang))});
        ASSERT_TRUE(match.waitForFinished(60000));
        const QString scriptFont = QString::fromUtf8(match.readAllStandardOutput());
        EXPECT_TRUE(embedded.contains(scriptFont)) << t.script << ": " << scriptFont.toStdString() << " not in\n" << embedded.toStdString();
        // Measured in the label's font at 6 points, the title must not fall back to any empty-box
        // glyph.
        EXPECT_EQ(emptyBoxGlyphs(QFont(QStringLiteral("Liberation Sans"), 6), t.title), 0) << t.script;
    }
}

TEST_F(ReportRenderTest, AStickersLongTitleTakesTwoReadableLinesEndingWithAnEllipsis) {
    const double MinGapAboveBars = 2.0;   // points, about 0.7 mm
    const QString title = QStringLiteral(
        "A Comprehensive Illustrated Guide to the Flora and Fauna of the Western Ghats, the Nilgiri Biosphere Reserve "
        "and the Surrounding Coastal Plains, with Notes on Conservation and Field Study Methods for Schools");
    // The title must be at least 200 characters, long enough that it cannot fit in two lines on
    // any of the three layouts. It must therefore be cut, with an ellipsis.
    ASSERT_GE(title.size(), 200);
    for (const QString& name : {QStringLiteral("Report/Catalogue.rpt"), QStringLiteral("Report/Catalogue2.rpt"),
                                QStringLiteral("Report/Catalogue3.rpt")}) {
        SCOPED_TRACE(name.toStdString());
        const report::Report sheet = stickerSheet(name, {title});
        const QString pdf = QDir::tempPath() + QStringLiteral("/long-%1.pdf").arg(QCoreApplication::applicationPid());
        sheet.writePdf(pdf);
        // Each word's box in points: the title's words are those above the "Acc No." line.
        const QString boxes = pdfText(pdf, QStringLiteral("-bbox"));
        QFile::remove(pdf);
        // Matches the word boxes in the -bbox output. Groups 2 and 4 are a word's top and bottom
        // in points from the page top, and group 5 is the word itself.
        const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        // The sheet has only one row, so the title and barcode are those of the first position in
        // the first section.
        const report::Section& detail = sheet.layout().sections.front();
        double titleTop = 0, titleBottom = 0, barcodeTop = 0;
        for (const report::ReportObject& o : detail.objects) {
            if (o.field == QLatin1String("OT2")) {
                // Layout positions are in twips from the margin. Adding marginTop and dividing by
                // 20 (1440 twips an inch, 72 points an inch) gives points from the page top, as
                // the PDF boxes use. For example, a top of 300 twips with a margin of 200 is 25
                // points.
                titleTop = (sheet.layout().marginTop + o.rect.top()) / 20;
                titleBottom = (sheet.layout().marginTop + o.rect.bottom()) / 20;
            }
            // The barcode's top is taken from the section's Picture object. If there were several
            // pictures, the last one listed would set it.
            if (o.kind == report::ObjectKind::Picture)
                barcodeTop = (sheet.layout().marginTop + o.rect.top()) / 20;
        }
        QSet<int> lines;
        QString shown;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            const double top = m.captured(2).toDouble(), bottom = m.captured(4).toDouble();
            // Only words inside the title's band count, with 1 point of slack above and 3 below.
            // The "Acc No." line, the library name and the code under the bars are left out.
            if (top < titleTop - 1 || bottom > titleBottom + 3)
                continue;
            // Distinct whole-point tops are taken as distinct lines. Two words on the same line
            // share a top, so the set's size counts the lines.
            lines.insert(int(top));
            shown += m.captured(5) + QLatin1Char(' ');
            // Each word of the title must be at least 6 points tall.
            EXPECT_GE(bottom - top, 6.0) << "readable: " << m.captured(5).toStdString();
            // The bars start at the top of the barcode's picture; a title touching them reads as one smudge.
            EXPECT_LE(bottom, barcodeTop - MinGapAboveBars) << "a gap above the barcode: " << m.captured(5).toStdString();
        }
        // Exactly two lines, the second ending in the ellipsis and the first starting with the
        // title's opening words, shows the text was cut at its end and not at its start.
        EXPECT_EQ(lines.size(), 2) << shown.toStdString();
        EXPECT_TRUE(shown.trimmed().endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("A Comprehensive Illustrated Guide"))) << shown.toStdString();
    }
}
