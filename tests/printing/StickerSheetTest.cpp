/*
 * Drives PrintBarcodeStickers and PrintStickerSheet, which write sticker rows into the Cake table
 * of the barcode database, draw Code 39 pictures into the Bar folder, and open the frmReport
 * catalogue. The tests read the table back through cake(), inspect the rows held by the open
 * screen's report, and call frmReport::sect_Format to see which picture each sticker row gets.
 * SetUp registers the screens, names the library that fills every sticker's CakeID, and sets
 * ReportNo to 2001, which opens the Catalogue layout. The fixture's responder records every
 * message box. The last test renders the sheet as a PDF and scans the bars back with barsAlong and
 * readCode39 at 600 dpi.
 */
#include "PrintTestData.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/Barcode39.h"
#include "printing/PrintingScreens.h"
#include "printing/PrintHandOff.h"
#include "printing/ReportNumbers.h"
#include "printing/StickerSheet.h"
#include "printing/frmReport.h"
#include "support/Code39Table.h"
#include "support/PdfText.h"
#include "support/ProgramFolderFixture.h"
#include "support/SecondDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlQuery>

using printing::StickerBook;

namespace {

// The copy's ISBN is built from its accession number, for example "978-81-2031". details holds 18
// strings, and the first test shows where they land: details[0] (the title) in OT2, details[11]
// ("150.00") in OT13 and details[17] ("Stories") in OT19. The accession number goes in OT1 and the
// ISBN in OT20.
StickerBook book(const QString& accession, const QString& title, const QString& barcode = {}) {
    StickerBook b;
    b.accessionNo = accession;
    b.isbn = QStringLiteral("978-81-%1").arg(accession);
    b.details = {title, QStringLiteral("Ruskin Bond"), QStringLiteral("Fiction"), QStringLiteral("Rupa"),
                 QStringLiteral("2nd"), QStringLiteral("2004"), QStringLiteral("220"), QStringLiteral("1"),
                 QStringLiteral("Gift"), QStringLiteral("B-7"), QStringLiteral("05-01-2026"), QStringLiteral("150.00"),
                 QStringLiteral("BN-1"), QStringLiteral("VIII"), QString(), QString(), QStringLiteral("Shelf 3"),
                 QStringLiteral("Stories")};
    // An empty barcode makes the sticker show the accession number instead, in CakeName and in its
    // picture's name.
    b.barcode = barcode;
    return b;
}

class StickerSheetTest : public ProgramFolderTest {
protected:
    // The base SetUp prepares the program folder first. The screens are registered next so
    // openScreen and showScreen can find frmReport. ReportNo 2001 selects the Catalogue layout.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        printing::registerScreens();
        setLibrary(core::mainDb(), QStringLiteral("Riverside School Library"));
        core::ReportNo = 2001;
    }
    // Reading the table opens the barcode database if it is not already open, since closing the
    // catalogue closes that connection. Ordering by rowid gives the rows in the order they were
    // written, which the order tests rely on. Values are copied as QVariants, so a null stays null
    // and can be told apart from an empty string.
    static QList<QVariantMap> cake() {
        if (!core::isOpen(core::Handle::Barcode))
            core::OpenBarcodeDatabase();
        QList<QVariantMap> rows;
        QSqlQuery q = core::barcodeDb().query(QStringLiteral("SELECT * FROM Cake ORDER BY rowid"));
        while (q.next()) {
            QVariantMap row;
            for (const char* c : {"CakeID", "CakeName", "Filename", "OT1", "OT2", "OT13", "OT19", "OT20"})
                row.insert(QLatin1String(c), q.value(QLatin1String(c)));
            rows << row;
        }
        return rows;
    }
    // Returns one column as strings, in row order. A null value becomes an empty QString.
    static QStringList column(const QList<QVariantMap>& rows, const char* name) {
        QStringList values;
        for (const auto& r : rows)
            values << r.value(QLatin1String(name)).toString();
        return values;
    }
    // openScreen returns the frmReport that is already open, or null when none is. It does not
    // create one, which the shared-table test relies on before calling showScreen.
    static frmReport* catalogue() { return qobject_cast<frmReport*>(ui::openScreen(QStringLiteral("frmReport"))); }
};

// Code 39 as a scanner reads it from the widths of its bars and spaces: nine
// elements a character, then a narrow gap.
QString readCode39(const QVector<int>& runs) {
    // n characters take 9n bars and spaces plus n - 1 gaps, which is 10n - 1 runs. The smallest
    // code, the start and stop characters alone, has 19. For example, "*AB*" has 39 runs. Any
    // other count returns a message that can never equal an expected code.
    if (runs.size() < 19 || runs.size() % 10 != 9)
        return QStringLiteral("(%1 bars and spaces)").arg(runs.size());
    const auto [least, most] = std::minmax_element(runs.begin(), runs.end());
    // The wide/narrow threshold lies halfway between the narrowest and widest runs seen. With
    // narrow runs of 2 pixels and wide runs of 5, anything over 3.5 is wide.
    const double wide = (*least + *most) / 2.0;
    QString text;
    for (qsizetype at = 0; at < runs.size(); at += 10) {
        QString widths;
        // A character's nine runs become a w/n pattern, which is looked up in the test's Code 39
        // table. A pattern with no match leaves '?'.
        for (int i = 0; i < 9; ++i)
            widths += runs[at + i] > wide ? QLatin1Char('w') : QLatin1Char('n');
        QChar c = QLatin1Char('?');
        for (const QChar candidate : code39Characters())
            if (code39Widths(candidate) == widths)
                c = candidate;
        // The last character has no gap after it (at + 9 equals the size). A wide gap between
        // characters replaces the character with '!', so the code cannot match.
        if (at + 9 < runs.size() && runs[at + 9] > wide)
            c = QLatin1Char('!');   // a gap between characters is narrow
        text += c;
    }
    return text;
}

// The bars and spaces crossed along row `y` of `page` between `left` and
// `right`, from the first bar to the last, in pixels; `greys` counts the
// pixels neither black nor white among them.
QVector<int> barsAlong(const QImage& page, int y, int left, int right, int* greys) {
    QVector<int> runs;
    bool black = false;
    int last = -1;
    *greys = 0;
    int greysBefore = 0;
    for (int x = left; x < right; ++x) {
        const int grey = qGray(page.pixel(x, y));
        // Each pixel is dark below grey level 128. Pixels from 64 to 191 are counted as grey
        // whether or not they are dark, because a clean edge leaves few of them.
        const bool dark = grey < 128;
        if (grey >= 64 && grey < 192)
            ++*greys;
        // White before the first bar is skipped. Greys counted there belong to the margin, so
        // their number is kept and taken off at the end.
        if (runs.isEmpty() && !dark) {
            greysBefore = *greys;
            continue;
        }
        // A new run starts at the first bar and at every change between dark and light. `last` is
        // the run count just after the latest dark run.
        if (runs.isEmpty() || dark != black) {
            runs << 0;
            black = dark;
        }
        ++runs.last();
        if (dark)
            last = int(runs.size());
    }
    // Cutting the list to `last` drops the white after the final bar, so the runs begin and end
    // with a bar, as readCode39 expects.
    runs.resize(std::max(0, last));
    *greys -= greysBefore;
    return runs;
}

}

TEST_F(StickerSheetTest, BlankPositionsComeFirstThenTheCheckedCopiesInListOrder) {
    struct Case { QString blank; int blanks; };
    // The blank count is read leniently: "3" gives 3, "2.7" gives 2, " 4 labels" gives 4, and
    // "-1", "abc" or empty give none.
    for (const Case& c : {Case{QStringLiteral("3"), 3}, Case{QStringLiteral("2.7"), 2}, Case{QStringLiteral("-1"), 0},
                          Case{QStringLiteral("abc"), 0}, Case{QString(), 0}, Case{QStringLiteral(" 4 labels"), 4}}) {
        SCOPED_TRACE(c.blank.toStdString());
        // Each pass prints into the same table. The row count checked below is blanks plus two
        // every time, so a print replaces the earlier sheet rather than adding to it.
        printing::PrintBarcodeStickers(c.blank, {book(QStringLiteral("2031"), QStringLiteral("Wings of Fire"), QStringLiteral("BC-9")),
                                                 book(QStringLiteral("2007"), QStringLiteral("Malgudi Days"))});
        const auto rows = cake();
        ASSERT_EQ(rows.size(), c.blanks + 2);
        // A blank position has a null CakeID, but its Filename and OT20 are empty strings rather
        // than null.
        for (int i = 0; i < c.blanks; ++i) {
            EXPECT_TRUE(rows[i].value(QStringLiteral("CakeID")).isNull());
            EXPECT_FALSE(rows[i].value(QStringLiteral("Filename")).isNull());
            EXPECT_EQ(rows[i].value(QStringLiteral("Filename")).toString(), QString());
            EXPECT_EQ(rows[i].value(QStringLiteral("OT20")).toString(), QString());
        }
        // The first copy follows straight after the blanks. Its code BC-9 names both the sticker
        // and its picture file.
        const QVariantMap& first = rows[c.blanks];
        EXPECT_EQ(first.value(QStringLiteral("CakeID")).toString(), QStringLiteral("Riverside School Library"));
        EXPECT_EQ(first.value(QStringLiteral("CakeName")).toString(), QStringLiteral("BC-9"));
        EXPECT_EQ(first.value(QStringLiteral("Filename")).toString(), QStringLiteral("BC-9.jpg"));
        EXPECT_EQ(first.value(QStringLiteral("OT1")).toString(), QStringLiteral("2031"));
        EXPECT_EQ(first.value(QStringLiteral("OT2")).toString(), QStringLiteral("Wings of Fire"));
        EXPECT_EQ(first.value(QStringLiteral("OT13")).toString(), QStringLiteral("150.00"));
        EXPECT_EQ(first.value(QStringLiteral("OT19")).toString(), QStringLiteral("Stories"));
        EXPECT_EQ(first.value(QStringLiteral("OT20")).toString(), QStringLiteral("978-81-2031"));
        EXPECT_EQ(rows[c.blanks + 1].value(QStringLiteral("CakeName")).toString(), QStringLiteral("2007"))
            << "no barcode: the accession number";
        // The open catalogue's report holds as many rows as the table: the blanks plus both
        // copies.
        ASSERT_NE(catalogue(), nullptr);
        EXPECT_EQ(catalogue()->CRViewer1->report()->rows().count(), c.blanks + 2);
    }
    // No case, including the unreadable blank counts, raises a message box.
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(StickerSheetTest, CodesAreDrawnUpperCaseAndKeptAsTheListShowsThem) {
    // The code is lower case. The table and file name keep it as typed, while the picture holds
    // the upper-case bars.
    printing::PrintBarcodeStickers(QString(), {book(QStringLiteral("7"), QStringLiteral("Gitanjali"), QStringLiteral("ab-12"))});
    const auto rows = cake();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("CakeName")).toString(), QStringLiteral("ab-12"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Filename")).toString(), QStringLiteral("ab-12.jpg"));
    // The picture is written under a .jpg name but holds BMP data, so it is read with the format
    // given explicitly.
    const QImage bars(file(QStringLiteral("Bar/ab-12.jpg")), "BMP");
    ASSERT_FALSE(bars.isNull());
    EXPECT_EQ(bars.height(), 43);
    EXPECT_EQ(decode39(bars), QStringLiteral("AB-12"));
}

TEST_F(StickerSheetTest, CopiesWithoutADrawableCodeGetNoStickerAndOneNotice) {
    // Bar is created first, so the absence of the skipped codes' files below cannot be put down to
    // a missing folder.
    QDir().mkpath(file(QStringLiteral("Bar")));
    printing::PrintBarcodeStickers(QStringLiteral("1"),
                                   {book(QStringLiteral("1"), QStringLiteral("First Book"), QStringLiteral("OK1")),
                                    book(QString(), QStringLiteral("No Codes")),
                                    book(QStringLiteral("2"), QStringLiteral("Underscore"), QStringLiteral("AB_1")),
                                    book(QStringLiteral("#12"), QStringLiteral("Hash")),
                                    book(QStringLiteral("3"), QStringLiteral("Accent"), QStringLiteral("CAFÉ")),
                                    book(QStringLiteral("4"), QStringLiteral("Last Book"))});
    // With one blank first, only "OK1" and the accession number "4" get stickers. An empty code,
    // an underscore, a '#' and an accented letter cannot be drawn in Code 39, so those copies are
    // dropped.
    EXPECT_EQ(column(cake(), "CakeName"), (QStringList{QString(), QStringLiteral("OK1"), QStringLiteral("4")}));
    // All four dropped copies are named by title, in list order, in a single notice rather than
    // one box each.
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text,
              QStringLiteral("No barcode sticker was made for these books: they have no barcode or accession number "
                             "that a barcode can show.\n\nNo Codes\nUnderscore\nHash\nAccent"));
    // No picture file is left for any dropped code, including ".jpg" for the copy with no code at
    // all.
    for (const char* name : {"AB_1.jpg", "#12.jpg", "CAFÉ.jpg", ".jpg"})
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("Bar/") + QString::fromUtf8(name)))) << name;
    // The catalogue still opens, showing the stickers that could be made.
    EXPECT_NE(catalogue(), nullptr);
}

TEST_F(StickerSheetTest, UnsafeCodesGetSafeFileNamesInsideBar) {
    printing::PrintBarcodeStickers(QString(), {book(QStringLiteral("1"), QStringLiteral("Dots"), QStringLiteral("../x")),
                                               book(QStringLiteral("2"), QStringLiteral("Slash"), QStringLiteral("a/b"))});
    const auto rows = cake();
    // The table keeps the code as the list shows it. Only the picture's file name changes, each
    // '.' and '/' becoming '_', so "../x" gives "___x.jpg".
    EXPECT_EQ(column(rows, "CakeName"), (QStringList{QStringLiteral("../x"), QStringLiteral("a/b")}));
    EXPECT_EQ(column(rows, "Filename"), (QStringList{QStringLiteral("___x.jpg"), QStringLiteral("a_b.jpg")}));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Bar/___x.jpg"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Bar/a_b.jpg"))));
    // Nothing is written into the program folder outside Bar.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("x.jpg"))));
    // The sheet's hook finds the pictures by those names.
    const report::Report* sheet = catalogue()->CRViewer1->report();
    report::PictureSet pictures;
    // Formatting the first sticker row through the section hook yields picCake, so the hook builds
    // the same safe name from the stored code.
    frmReport::sect_Format(*sheet->layout().section(QStringLiteral("Section5")), sheet->rows(), 0, pictures);
    EXPECT_TRUE(pictures.contains(QStringLiteral("picCake")));
}

TEST_F(StickerSheetTest, WithoutTheBarcodeDatabaseNothingIsWrittenOrShown) {
    printing::PrintBarcodeStickers(QString(), {book(QStringLiteral("1"), QStringLiteral("Kept"))});
    // closeScreen deletes the window later, so flushing the posted deferred deletes makes sure it
    // is gone. Its barcode connection then closes with it, and the next print must open the
    // database again.
    ui::closeScreen(QStringLiteral("frmReport"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString path = file(QStringLiteral("BarDB/dbCake.mdb"));
    // With the database file renamed away, that open fails.
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    responder->clear();
    printing::PrintBarcodeStickers(QStringLiteral("2"), {book(QStringLiteral("2"), QStringLiteral("New"))});
    ASSERT_EQ(responder->boxes.size(), 1);
    // The failure gives one exclamation box and no catalogue.
    EXPECT_EQ(responder->last().style, ui::Exclamation);
    EXPECT_EQ(catalogue(), nullptr);
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    // Once the file is restored, the table still holds only the first print's row, so the failed
    // print wrote nothing.
    EXPECT_EQ(column(cake(), "OT2"), QStringList{QStringLiteral("Kept")});
}

TEST_F(StickerSheetTest, TheHookShowsTheBlankPictureTheBarcodeOrNothing) {
    QDir().mkpath(file(QStringLiteral("Bar")));
    QImage blank(20, 10, QImage::Format_RGB32);
    blank.fill(Qt::green);
    // The blank position's picture is the file ck99.gif in Bar, here a green 20 by 10 picture
    // saved as PNG under that name.
    ASSERT_TRUE(blank.save(file(QStringLiteral("Bar/ck99.gif")), "PNG"));
    // One blank, then three copies without barcodes, so their codes and picture names are the
    // accession numbers 51, 52 and 53.
    printing::PrintBarcodeStickers(QStringLiteral("1"), {book(QStringLiteral("51"), QStringLiteral("Has Picture")),
                                                         book(QStringLiteral("52"), QStringLiteral("Loses Picture")),
                                                         book(QStringLiteral("53"), QStringLiteral("Another Picture"))});
    // Removing 52.jpg leaves the third row with no picture at all.
    QFile::remove(file(QStringLiteral("Bar/52.jpg")));
    // A picture that is not the code's barcode prints as it is, never as the code's bars.
    ASSERT_TRUE(blank.scaled(54, 43).save(file(QStringLiteral("Bar/53.jpg")), "BMP"));
    const report::Report* sheet = catalogue()->CRViewer1->report();
    const report::Section& stickers = *sheet->layout().section(QStringLiteral("Section5"));
    struct Case { int row; QSize picture; bool drawn; };
    // The blank row gets its own picture as stored, not drawn as bars. Row 1 gets the code's bars,
    // 13 × 2 + 28 = 54 pixels wide and 43 high, and they are drawn. Row 2 gets nothing. Row 3's
    // picture is also 54 by 43, yet it is not drawn, so the size alone does not decide.
    for (const Case& c : {Case{0, QSize(20, 10), false}, Case{1, QSize(13 * 2 + 28, 43), true}, Case{2, QSize(), false},
                          Case{3, QSize(54, 43), false}}) {
        report::PictureSet pictures;
        frmReport::sect_Format(stickers, sheet->rows(), c.row, pictures);
        EXPECT_EQ(pictures.contains(QStringLiteral("picCake")), c.picture.isValid()) << c.row;
        if (c.picture.isValid()) {
            EXPECT_EQ(pictures.value(QStringLiteral("picCake")).size(), c.picture) << c.row;
        }
        // `drawings` lists the pictures the printer also gets as drawn bars, which only the
        // genuine barcode does.
        EXPECT_EQ(pictures.drawings.contains(QStringLiteral("picCake")), c.drawn) << c.row;
    }
}

TEST_F(StickerSheetTest, APrintWhileTheCatalogueIsOpenShowsTheNewSheetMaximised) {
    // An MDI area is needed so the catalogue opens as a subwindow that can be checked for being
    // maximised.
    auto* area = new QMdiArea;
    area->resize(1000, 700);
    area->show();
    ui::setMdiArea(area);
    printing::PrintBarcodeStickers(QString(), {book(QStringLiteral("1"), QStringLiteral("Old Sheet"))});
    ASSERT_NE(catalogue(), nullptr);
    // Printing again while the first catalogue is open must replace what it shows. One subwindow,
    // two rows and "New Sheet" first prove the old sheet is gone.
    printing::PrintBarcodeStickers(QString(), {book(QStringLiteral("2"), QStringLiteral("New Sheet")),
                                               book(QStringLiteral("3"), QStringLiteral("Another"))});
    frmReport* shown = catalogue();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Catalogue"));
    EXPECT_EQ(shown->CRViewer1->report()->rows().count(), 2);
    EXPECT_EQ(shown->CRViewer1->report()->rows().value(0, QStringLiteral("OT2")).toString(), QStringLiteral("New Sheet"));
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(shown->parentWidget())->isMaximized());
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Closing the sheet closes the barcode connection; closing one whose open failed is quiet.
    ASSERT_TRUE(core::isOpen(core::Handle::Barcode));
    shown->parentWidget()->close();
    EXPECT_FALSE(core::isOpen(core::Handle::Barcode));
}

TEST_F(StickerSheetTest, EachCatalogueNumberOpensItsLayoutAndOthersNone) {
    // One print fills the table, so each layout opens with rows to read.
    printing::PrintBarcodeStickers(QString(), {book(QStringLiteral("1"), QStringLiteral("One"))});
    struct Case { int number; QString layout; };
    for (const Case& c : {Case{2001, QStringLiteral("Catalogue")}, Case{2002, QStringLiteral("Catalogue2")},
                          Case{2003, QStringLiteral("Catalogue3")}, Case{1002, QString()}}) {
        // Each case starts from a destroyed screen, so showScreen builds a new one for the current
        // ReportNo.
        ui::closeScreen(QStringLiteral("frmReport"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::ReportNo = c.number;
        auto* viewer = qobject_cast<frmReport*>(ui::showScreen(QStringLiteral("frmReport")));
        ASSERT_NE(viewer, nullptr);
        // A number that is not a catalogue still opens the screen, but with no report, and shows
        // no box.
        if (c.layout.isEmpty()) {
            EXPECT_EQ(viewer->CRViewer1->report(), nullptr);
        } else {
            ASSERT_NE(viewer->CRViewer1->report(), nullptr);
            EXPECT_EQ(viewer->CRViewer1->report()->layout().name, c.layout);
        }
    }
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(StickerSheetTest, EachSheetPrintsItsAccessionNumbers) {
    QList<StickerBook> books;
    const char* titles[] = {"The Secret Garden", "Wings of Fire", "Malgudi Days",
                            "Gitanjali: Song Offerings, with an Introduction on the Poems, Their Translation and Their "
                            "Reception in India and Abroad, and Notes for Schools",
                            "The Jungle Book"};
    // There are seven copies, so the five titles repeat. Odd positions get barcodes from BC5002
    // upward. Even positions have none, so their accession numbers A-2001, A-2003 and so on become
    // their codes. The fourth title is long enough to be shortened on the label.
    for (int i = 0; i < 7; ++i)
        books << book(QStringLiteral("A-%1").arg(2001 + i), QString::fromLatin1(titles[i % 5]),
                      i % 2 ? QStringLiteral("BC%1").arg(5001 + i) : QString());
    for (int number : {2001, 2002, 2003}) {
        core::ReportNo = number;
        // Two blank positions come first, so the copies start at the third position.
        printing::PrintBarcodeStickers(QStringLiteral("2"), books);
        const report::Report* sheet = catalogue()->CRViewer1->report();
        ASSERT_NE(sheet, nullptr);
        const QString name = sheet->layout().name;
        savePicture(sheet->pageImage(0, 192), name);   // fine enough to see a label's gaps
        const QString pdf = outputFolder() + QStringLiteral("/%1.pdf").arg(name);
        sheet->writePdf(pdf);
        // Every accession number must be in the PDF's text, whether its code is a barcode or the
        // accession number itself and whichever layout is used.
        const QString printed = pdfText(pdf);
        for (int i = 0; i < 7; ++i)
            EXPECT_TRUE(printed.contains(QStringLiteral("A-%1").arg(2001 + i))) << name.toStdString() << " " << i;
    }
}

TEST_F(StickerSheetTest, ABooksListRowBecomesItsStickerAndTheButtonSetsTheCatalogueNumber) {
    // A books list row: column 0 is not carried onto the sticker, 1 is the accession number, 2 the
    // ISBN, 3 to 20 the 18 details, and the last the barcode.
    QStringList row = {QStringLiteral("17"), QStringLiteral("A-17"), QStringLiteral("978-0")};
    for (int column = 3; column <= 20; ++column)
        row << QStringLiteral("c%1").arg(column);
    row << QStringLiteral("bc-17");
    const StickerBook sticker = printing::stickerBookFromRow(row);
    EXPECT_EQ(sticker.accessionNo, QStringLiteral("A-17"));
    EXPECT_EQ(sticker.isbn, QStringLiteral("978-0"));
    EXPECT_EQ(sticker.details.size(), 18);
    EXPECT_EQ(sticker.details.first(), QStringLiteral("c3"));
    EXPECT_EQ(sticker.details.last(), QStringLiteral("c20"));
    EXPECT_EQ(sticker.barcode, QStringLiteral("bc-17"));
    // With ReportNo 0, PrintStickerSheet picks the first catalogue, 2001, itself.
    core::ReportNo = 0;
    printing::PrintStickerSheet(QStringLiteral("2"), {sticker});
    EXPECT_EQ(core::ReportNo, 2001);
    ASSERT_NE(catalogue(), nullptr);
    // Three rows: the two blank positions and the one sticker.
    EXPECT_EQ(catalogue()->CRViewer1->report()->rows().count(), 3);
}

TEST_F(StickerSheetTest, ABrokenSheetFileIsReportedByItsLineAndAMissingOneLeavesTheWindowEmpty) {
    const QString path = file(QStringLiteral("Report/Catalogue.rpt"));
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The layout file is JSON whose third line carries a misspelt key, so reading it must fail and
    // name that line.
    broken.write("{\n \"sections\": [\n  {\"name\": \"Section5\", \"kind\": \"detail\", \"heigth\": 1969}\n ]\n}\n");
    broken.close();
    // No books are passed, yet the print still reads the layout and reports the error. It shows
    // one box, which also carries "321", and opens no catalogue.
    printing::PrintBarcodeStickers(QStringLiteral("2"), {});
    EXPECT_EQ(catalogue(), nullptr);
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("321")));
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("Invalid report layout Catalogue.rpt, line 3: unknown key \"heigth\"")))
        << responder->last().text.toStdString();

    responder->clear();
    // Without the file, the catalogue opens with no report and stays quiet.
    ASSERT_TRUE(QFile::remove(path));
    printing::PrintBarcodeStickers(QStringLiteral("2"), {});
    ASSERT_NE(catalogue(), nullptr);
    EXPECT_EQ(catalogue()->CRViewer1->report(), nullptr);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// The other desk prints its own sheet after this desk wrote its sheet and
// before this desk's catalogue opens: the catalogue still shows the sheet
// this desk wrote. The catalogue takes the rows over: once it has closed,
// nothing of the sheet is kept, and a catalogue opened without a new print
// reads the table as it stands.
TEST_F(StickerSheetTest, TheCatalogueShowsThisDesksSheetThoughAnotherDeskPrintedSince) {
    // The database is opened directly, and writeStickerSheet writes the rows without opening the
    // catalogue, which leaves room for the other desk to act in between.
    core::ReportNo = printing::StickerCatalogueReport;
    ASSERT_TRUE(core::OpenBarcodeDatabase());
    printing::writeStickerSheet(0, {book(QStringLiteral("2031"), QStringLiteral("Wings of Fire"), QStringLiteral("BC-9"))});
    {
        // The second connection is scoped, so it is gone before the catalogue reads anything.
        SecondDesk other(core::barcodeDb().path());
        other.run(QStringLiteral("DELETE FROM Cake"));
        for (int i = 0; i < 2; ++i)
            other.run(QStringLiteral("INSERT INTO Cake (CakeName, OT1) VALUES ('OTHER', '9999')"));
    }
    // No catalogue is open yet, so showScreen builds it from the rows this desk wrote.
    ASSERT_EQ(ui::openScreen(QStringLiteral("frmReport")), nullptr);
    ASSERT_NE(ui::showScreen(QStringLiteral("frmReport")), nullptr);
    ASSERT_NE(catalogue(), nullptr);
    const report::RowSource& shown = catalogue()->CRViewer1->report()->rows();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.value(0, QStringLiteral("CakeName")).toString(), QStringLiteral("BC-9"));
    EXPECT_EQ(shown.value(0, QStringLiteral("OT1")).toString(), QStringLiteral("2031"));
    // After the catalogue takes the rows over, none are kept for the Cake table.
    EXPECT_FALSE(printing::keepsRowsForTesting(core::barcodeDb(), QStringLiteral("Cake")));

    ui::closeScreen(QStringLiteral("frmReport"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Reopened without a new print, the catalogue reads the table as the other desk left it: its
    // two rows.
    ASSERT_EQ(ui::openScreen(QStringLiteral("frmReport")), nullptr);
    ASSERT_NE(ui::showScreen(QStringLiteral("frmReport")), nullptr);
    ASSERT_NE(catalogue(), nullptr);
    EXPECT_EQ(catalogue()->CRViewer1->report()->rows().count(), 2);
}

// The stickers' barcodes print as bars and text drawn for the printer: read
// back from the page at a printer's resolution, the bars scan as the code
// with every edge sharp, and the code under them is text, not pixels.
TEST_F(StickerSheetTest, BarcodesPrintSharpAndScanAtThePrintersResolution) {
    // The second code uses the space and the $, /, + and % characters. The third book has no
    // barcode, so its accession number "2007" is the code.
    const QStringList codes = {QStringLiteral("BK-2031"), QStringLiteral("Q7 $/+%"), QStringLiteral("2007")};
    printing::PrintBarcodeStickers(QStringLiteral("1"), {book(QStringLiteral("31"), QStringLiteral("Wings of Fire"), codes[0]),
                                                         book(QStringLiteral("32"), QStringLiteral("Malgudi Days"), codes[1]),
                                                         book(codes[2], QStringLiteral("Swami and Friends"))});
    report::ReportPreview* preview = catalogue()->CRViewer1;
    const report::Report* sheet = preview->report();
    ASSERT_NE(sheet, nullptr);
    // The preview is sized and zoomed only for the picture saved next. The PDF does not depend on
    // it.
    preview->resize(1300, 800);
    preview->show();
    preview->setZoomPercent(150);
    QCoreApplication::processEvents();
    savePicture(preview, QStringLiteral("frmReport-stickers"));
    const QString pdf = QDir(outputFolder()).filePath(QStringLiteral("stickers-%1.pdf").arg(QCoreApplication::applicationPid()));
    sheet->writePdf(pdf);
    const QString text = pdfText(pdf, QStringLiteral("-raw"));
    const report::Layout& layout = sheet->layout();
    // The top of the sheet, to look at.
    const QSizeF paper = layout.pageSize * (200 / 1440.0);
    savePicture(pdfPageImage(pdf, 200, 1, QRect(0, 0, int(paper.width()), int(paper.height() / 4))),
                QStringLiteral("stickers-200dpi"));
    const report::Section& stickers = *layout.section(QStringLiteral("Section5"));
    const auto picture = std::find_if(stickers.objects.begin(), stickers.objects.end(),
                                      [](const report::ReportObject& o) { return o.name == QLatin1String("picCake"); });
    ASSERT_NE(picture, stickers.objects.end());
    constexpr int dpi = 600;
    // Pixels per twip at 600 dpi: 600 / 1440, about 0.417.
    const double scale = dpi / 1440.0;
    // Each sticker's picture in twips on the page, after the free position.
    QList<QRectF> places;
    // Positions 1 to 3 follow the free position 0. The column is the position % across, stepped by
    // acrossStep, and the row is the position / across, stepped by the section's height. With
    // three across, position 3 would start the second row. Each place is taken as 700 twips high.
    for (int position = 1; position <= codes.size(); ++position)
        places << QRectF(layout.marginLeft + (position % stickers.across) * stickers.acrossStep + picture->rect.left(),
                         layout.marginTop + (position / stickers.across) * stickers.height + picture->rect.top(),
                         picture->rect.width(), 700);
    // The union of the three places is the only area drawn at 600 dpi.
    QRectF read;
    for (const QRectF& place : places)
        read |= place;
    // Only the part holding the three is drawn: the whole page at this resolution takes many seconds.
    const QRect area = QRect(QPoint(int(read.left() * scale), int(read.top() * scale)),
                             QPoint(int(read.right() * scale) + 1, int(read.bottom() * scale) + 1));
    const QImage page = pdfPageImage(pdf, dpi, 1, area);
    QFile::remove(pdf);
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), area.size());
    for (int i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(codes[i].toStdString());
        const double left = places[i].left(), top = places[i].top();
        if (i == 0)
            savePicture(page.copy(int(left * scale) - area.x(), int(top * scale) - area.y(), int(picture->rect.width() * scale),
                                  int(700 * scale)),
                        QStringLiteral("sticker-600dpi"));
        // A third of the way down the picture's 43 pixels of 15 twips: across the bars.
        int greys = 0;
        // The picture is 43 pixels of 15 twips each, so a third of the way down is 43 × 15 / 3 =
        // 215 twips below its top. That row crosses every bar from the picture's left edge to its
        // right.
        const QVector<int> runs = barsAlong(page, int((top + 43 * 15 / 3.0) * scale) - area.y(), int(left * scale) - area.x(),
                                            int((left + picture->rect.width()) * scale) - area.x(), &greys);
        // The bars must scan as the upper-case code between the start and stop characters.
        EXPECT_EQ(readCode39(runs), QLatin1Char('*') + codes[i].toUpper() + QLatin1Char('*'));
        // A sharp edge leaves at most about one grey pixel, so more greys than runs plus one means
        // the bars were drawn blurred.
        EXPECT_LE(greys, runs.size() + 1) << "edges blurred";
        // The code printed under the bars is real PDF text in the case the list shows.
        EXPECT_TRUE(text.contains(codes[i])) << text.toStdString();
    }
}
