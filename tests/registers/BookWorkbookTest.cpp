#include "ListFixture.h"

#include "support/AwkwardTexts.h"
#include "support/Pictures.h"
#include "support/WorkbookPane.h"
#include "support/LegacyWorkbook.h"
#include "support/XlsxParts.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "support/WorkWatch.h"
#include "members/CardWorkbook.h"
#include "members/MembersScreens.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/WordSearch.h"
#include "platform/system/AppError.h"
#include "platform/workbook/Sheet.h"
#include "registers/BookWorkbook.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QStringList openedFiles;

// Every Book row, column by column, in key order.
QList<QVariantMap> books() {
    QSqlQuery q = core::mainDb().query("SELECT * FROM Book ORDER BY BookID");
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}
}

class BookWorkbookTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        openedFiles.clear();
        wb::setOpenHookForTesting([](const QString& path) { openedFiles << path; return true; });
        group = addGroup("X-A", 14);
        card = addCard({{"CardNo", 77}, {"Name", "Asha"}, {"GroupID", group}});
        core::mainDb().execute(
            "INSERT INTO Book (BookID, AccessionNo, Title, Subject, Cost, Status, IssueID, Name, RollNo, CardID, CardNo, "
            "IssueDate, SessionID, SessionName, OT13) VALUES (1, '101', 'Atlas', 'Maps', 10, 'Issue', 5, 'Asha', '17', ?, 77, "
            "'05-03-2026', 1, '2026-27', NULL)",
            {card});
        addBook({{"AccessionNo", "9"}, {"Title", "Zoology"}, {"Cost", 20.25}, {"OT12", QVariant()}});
        addBook({{"AccessionNo", "10"}, {"Title", "Yoga"}, {"SessionID", 2}});
        screen = open("frmBooksList");
    }
    void TearDown() override {
        wb::setOpenHookForTesting(nullptr);
        ListScreenTest::TearDown();
    }
    QPushButton* button(const char* name) { return mustFind<QPushButton>(screen, name); }
    QLineEdit* box(const char* name) { return mustFind<QLineEdit>(screen, name); }
    QWidget* pane() { return mustFind<QGroupBox>(screen, "fraImport"); }
    QString exportTo(const QString& path) { return exportWorkbook(*responder, screen, path); }
    // Chooses the file, types the count, confirms.
    void importFile(const QString& path, const QString& count) { importWorkbook(*responder, screen, path, count); }
    qint64 group = 0, card = 0;
    QWidget* screen = nullptr;
};

TEST_F(BookWorkbookTest, ExportAsksFirstThenWritesEveryCopyInAccessionTextOrder) {
    core::mainDb().execute("UPDATE Options SET OT4 = 'ISBN No.'");
    button("cmdClose")->click();
    settle();
    screen = open("frmBooksList");
    responder->answer(ui::No);
    button("cmdExport")->click();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text,
              "This Will Export all the books to excel file\nThis may take several time depending upon number of books\n"
              "Do not click anywhere once it starts\n\nAre you ready to continue...?");
    EXPECT_EQ(responder->last().style, ui::YesNo | ui::Question);
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_TRUE(openedFiles.isEmpty());

    const QString path = exportTo(file("books"));   // the ending is added
    ASSERT_EQ(openedFiles, QStringList{path + ".xlsx"});
    const wb::Sheet sheet = wb::readActiveSheet(path + ".xlsx");
    EXPECT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.cell(1, 1), "Accession No.");
    EXPECT_EQ(sheet.cell(1, 19), "ISBN No.");
    EXPECT_EQ(sheet.cell(1, 26), "Book ID");
    EXPECT_EQ(sheet.cell(2, 1), "10");   // every session, text order: 10, 101, 9
    EXPECT_EQ(sheet.cell(3, 1), "101");
    EXPECT_EQ(sheet.cell(4, 1), "9");
    EXPECT_EQ(sheet.cell(4, 12), "20.25");
    EXPECT_EQ(sheet.cell(3, 19), "");   // Null
    EXPECT_EQ(sheet.cell(3, 26), "1");
}

// A long export counts its rows in a window, and its Cancel leaves the file
// that was under the chosen name as it was, with nothing half written beside it.
TEST_F(BookWorkbookTest, ALongExportCountsItsRowsAndCancelLeavesTheOldFile) {
    core::mainDb().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO Book (BookID, AccessionNo, Title, Status) SELECT 100 + i, 'A' || i, "
                           "'Title ' || i, 'Available' FROM n");
    const QString path = file("books.xlsx");
    {
        WorkWatch watch(1);
        watch.picture = "book-export-progress";
        exportTo(path);
        ASSERT_FALSE(watch.paintedAt.empty()) << "the export showed nothing";
        EXPECT_LE(watch.paintedAt.front(), 1000);
        EXPECT_TRUE(watch.words.front().startsWith("Writing the workbook: ")) << watch.words.front().toStdString();
        EXPECT_TRUE(watch.words.front().endsWith(" of 3,003 rows")) << watch.words.front().toStdString();
        EXPECT_LT(watch.shares.front(), watch.shares.back());
    }
    EXPECT_FALSE(ui::WorkProgress::shownForTesting());
    ASSERT_EQ(openedFiles, QStringList{path});
    const QByteArray whole = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_EQ(wb::readActiveSheet(path).rowCount(), 3004);

    core::mainDb().execute("DELETE FROM Book WHERE BookID > 2000");
    const auto folder = [&] { return QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden); };
    const QStringList filesBefore = folder();
    responder->clear();
    openedFiles.clear();
    {
        WorkWatch watch(1);
        watch.cancelOnceShowing = "Writing the workbook";
        exportTo(path);
        ASSERT_FALSE(watch.paintedAt.empty());
        EXPECT_TRUE(watch.cancelOnceShowing.isEmpty()) << "no Cancel to click";
    }
    EXPECT_FALSE(ui::WorkProgress::shownForTesting());
    EXPECT_TRUE(openedFiles.isEmpty());
    EXPECT_EQ(responder->texts().size(), 2) << "only the question and the file's name before it: "
                                            << responder->texts().join("|").toStdString();
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == whole) << "the older workbook was changed";
    EXPECT_EQ(folder(), filesBefore) << "something was left beside it";
}

TEST_F(BookWorkbookTest, ExportThenImportChangesNothingAndALoanStaysOpen) {
    const QList<QVariantMap> before = books();
    const QString path = exportTo(file("round.xlsx"));
    responder->clear();
    importFile(path, "3");
    ASSERT_EQ(responder->texts().last(), "3 of 3 records successfully fetched");
    const QList<QVariantMap> after = books();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        for (auto it = before[i].cbegin(); it != before[i].cend(); ++it) {
            // Texts that were Null come back as empty text.
            const QVariant want = it.value().isNull() && it.value().typeId() == QMetaType::QString ? QVariant(QString())
                                                                                                  : it.value();
            if (it.value().isNull())
                EXPECT_TRUE(after[i][it.key()].toString().isEmpty()) << it.key().toStdString();
            else
                EXPECT_EQ(after[i][it.key()].toString(), want.toString()) << it.key().toStdString();
        }
    EXPECT_EQ(after[0]["Status"].toString(), "Issue");
    EXPECT_EQ(after[0]["IssueID"].toInt(), 5);
    EXPECT_TRUE(pane()->isHidden());
}

// Apostrophes, "#", accents and line breaks in every written column, and keys a
// double cannot hold: export then import gives every column back unchanged.
TEST_F(BookWorkbookTest, ARoundTripKeepsAwkwardTextsAndLargeKeys) {
    const qint64 big = qint64(1) << 53;
    QVariantMap awkward;
    for (const char* column : {"AccessionNo", "Title", "Author", "Subject", "Publisher", "Edition", "Year", "Pages",
                               "Vol", "Source", "BillNo", "Class", "BookNo", "WithdrawlNo", "Remarks", "OT11", "OT12",
                               "OT13", "OT14", "Date", "OT15", "OT16", "OT17", "OT18"})
        awkward.insert(column, QString("Charlotte's Web BC#32 ") + column + QString::fromUtf8(" Zoë\nKraków"));
    awkward.insert("Cost", 12.75);
    awkward.insert("BookID", big);
    addBook(awkward);
    awkward.insert("BookID", big + 1);
    awkward.insert("Title", "Second copy #2 'b'");
    addBook(awkward);
    const QList<QVariantMap> before = books();

    const QString path = file("awkward.xlsx");
    registers::exportBooks(core::mainDb(), path, "ISBN");
    EXPECT_EQ(registers::importBooks(core::mainDb(), wb::readActiveSheet(path), {5, 1, "2026-27"}).stored, 5);
    const QList<QVariantMap> after = books();
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        for (auto it = before[i].cbegin(); it != before[i].cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            if (it.value().isNull())
                EXPECT_TRUE(after[i][it.key()].toString().isEmpty());
            else
                EXPECT_EQ(after[i][it.key()].toString(), it.value().toString());
        }
    EXPECT_EQ(after.last()["BookID"].toLongLong(), big + 1);
    EXPECT_EQ(after.last()["Title"].toString(), "Second copy #2 'b'");
}

// Every awkward text in every column goes out through the screen's export as
// it was written, and comes back through its import as the sheet holds it,
// into the same library and into a fresh one. A text holding U+FFFE or U+FFFF
// is not kept (docs/development.md): the sheet shows what the database holds,
// and the library's reads give U+FFFD for each. A NUL is stored as U+FFFD.
TEST_F(BookWorkbookTest, EveryAwkwardTextComesBackIntoTheSameAndAFreshLibrary) {
    const char* const columns[] = {"AccessionNo", "Title", "Author", "Subject", "Publisher", "Edition", "Year", "Pages",
                                   "Vol", "Source", "BillNo", "Cost", "Class", "BookNo", "WithdrawlNo", "Remarks", "OT11",
                                   "OT12", "OT13", "OT14", "Date", "OT15", "OT16", "OT17", "OT18"};
    core::mainDb().execute("DELETE FROM Book");
    const QStringList texts = awkwardTexts();
    QList<QStringList> written;   // each copy's columns as written, in the sheet's order
    for (int i = 0; i < texts.size(); ++i) {
        QVariantMap book{{"Cost", 12.75}, {"SessionID", core::CurrentSessionID}, {"SessionName", core::CurrentSessionName}};
        QStringList row;
        for (const char* column : columns) {
            const bool accession = QLatin1String(column) == QLatin1String("AccessionNo");
            // In the sheet's order; blanks around an accession number are not part of it.
            const QString text = accession ? (QString("A%1 ").arg(i, 2, 10, QChar('0')) + texts[i]).trimmed()
                                           : texts[i];
            if (QLatin1String(column) != QLatin1String("Cost"))
                book.insert(column, text);
            // A NUL is kept as U+FFFD, whoever writes.
            row << (QLatin1String(column) == QLatin1String("Cost") ? QString("12.75") : db::storedText(text));
        }
        addBook(book);
        written << row;
    }
    const auto stored = [&] {
        QList<QStringList> rows;
        QSqlQuery q = core::mainDb().query("SELECT * FROM Book ORDER BY AccessionNo");
        while (q.next()) {
            QStringList row;
            for (const char* column : columns)
                row << q.value(column).toString();
            rows << row;
        }
        return rows;
    };
    const QList<QVariantMap> whole = books();
    const QString path = exportTo(file("awkward texts.xlsx"));
    const QString count = QString::number(texts.size());
    QList<QStringList> sheetRows;
    {
        const wb::Sheet sheet = wb::readActiveSheet(path);
        for (int r = 2; r <= texts.size() + 1; ++r) {
            QStringList row;
            for (int c = 1; c <= 25; ++c)
                row << sheet.valueText(r, c);
            sheetRows << row;
        }
    }
    ASSERT_EQ(sheetRows.size(), written.size());
    for (QStringList& row : sheetRows)
        for (QString& cell : row)
            for (QChar& c : cell)
                if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                    c = QChar(0xFFFD);
    for (int i = 0; i < written.size(); ++i)
        if (!texts[i].contains(QChar(0xFFFE)) && !texts[i].contains(QChar(0xFFFF))) {
            EXPECT_EQ(sheetRows[i], written[i]) << "exported " << i;
        }

    importFile(path, count);
    EXPECT_EQ(responder->texts().last(), count + " of " + count + " records successfully fetched");
    EXPECT_EQ(books(), whole) << "the same library: nothing else changes";
    EXPECT_EQ(stored(), sheetRows);

    core::mainDb().execute("DELETE FROM Book");
    importFile(path, count);
    EXPECT_EQ(responder->texts().last(), count + " of " + count + " records successfully fetched");
    const QList<QStringList> after = stored();
    ASSERT_EQ(after.size(), sheetRows.size());
    for (int i = 0; i < sheetRows.size(); ++i)
        EXPECT_EQ(after[i], sheetRows[i]) << "imported " << i;
}

// A cell holding a NUL ("_x0000_") is stored with U+FFFD in its place, so
// that the word index sees the whole title as the filters' Like reads it.
TEST_F(BookWorkbookTest, ANulInACellIsStoredAsAReplacementCharacterThatTheWordIndexSeesPast) {
    const QString path = file("nul.xlsx");
    {
        wb::WorkbookWriter writer(path);
        writer.setText(2, 1, "301");
        writer.setText(2, 2, QString("ab") + QChar(0) + "quokkanul");
        writer.setText(3, 1, QString("302") + QChar(0));
        writer.setText(3, 2, QString(QChar(0)) + "quokka" + QChar(0));
        writer.save();
    }
    ASSERT_EQ(wb::readActiveSheet(path).cell(2, 2), QString("ab") + QChar(0) + "quokkanul");
    responder->clear();
    importFile(path, "2");
    ASSERT_EQ(responder->texts().last(), "2 of 2 records successfully fetched");
    const QString mark(QChar::ReplacementCharacter);
    QStringList stored;
    QSqlQuery q = core::mainDb().query("SELECT AccessionNo, Title FROM Book WHERE AccessionNo LIKE '30*' ORDER BY BookID");
    while (q.next())
        stored << q.value(0).toString() + "|" + q.value(1).toString();
    EXPECT_EQ(stored, (QStringList{"301|ab" + mark + "quokkanul", "302" + mark + "|" + mark + "quokka" + mark}));
    EXPECT_EQ(core::mainDb().scalar("SELECT count(*) FROM Book WHERE instr(Title, char(0)) OR instr(AccessionNo, char(0))").toInt(), 0);
    EXPECT_EQ(core::mainDb()
                  .scalar("SELECT count(*) FROM words_Book WHERE words_Book MATCH '\"Title\" : (\"quo\" AND \"nul\")'")
                  .toInt(),
              1);
}

// The sheet is in the accession numbers' text order (1, 10, 2): in a fresh
// library row "10" adds copy 2 before row "2" is read, which must not overwrite it.
TEST_F(BookWorkbookTest, AnImportKeepsEveryRowItReads) {
    core::mainDb().execute("DELETE FROM Book");
    for (int id : {1, 2, 10})
        addBook({{"BookID", id}, {"AccessionNo", QString::number(id)}, {"Title", QString("Book %1").arg(id)}});
    const QString path = exportTo(file("moving.xlsx"));
    const auto titles = [] {
        QStringList out;
        for (const QVariantMap& b : books())
            out << b["AccessionNo"].toString() + ":" + b["Title"].toString();
        return out;
    };

    core::mainDb().execute("DELETE FROM Book");   // a second library
    responder->clear();
    importFile(path, "3");
    EXPECT_EQ(responder->texts().last(), "3 of 3 records successfully fetched");
    EXPECT_EQ(titles(), (QStringList{"1:Book 1", "10:Book 10", "2:Book 2"}));

    // Into a library with its own copies: a row naming one updates it, once; a
    // second row naming the same copy, and a row naming a copy this import
    // added, are copies of their own.
    wb::Sheet sheet;
    const auto setRow = [&](int row, const QString& acc, const QString& id) {
        sheet.setCell(row, 1, acc);
        sheet.setCell(row, 2, "Edited " + acc);
        sheet.setCell(row, 26, id);
    };
    setRow(2, "1", "1");
    setRow(3, "1b", "1");    // the same copy, duplicated in the spreadsheet
    setRow(4, "new", "");    // added as copy 4
    setRow(5, "later", "4"); // names the copy just added
    EXPECT_EQ(registers::importBooks(core::mainDb(), sheet, {4, 1, "2026-27"}).stored, 4);
    EXPECT_EQ(titles(), (QStringList{"1:Edited 1", "10:Book 10", "2:Book 2", "1b:Edited 1b", "new:Edited new",
                                     "later:Edited later"}));
}

// A Book ID that is no whole number names no copy, as "Where BookID = 1.9"
// finds none: the row is a new copy, whether the cell holds a number or text,
// and a key past any a copy can have is not cut down to one. A new row whose
// accession number a copy already has is not stored and is named; a row
// naming its copy by ID still updates it, keeping its own accession number.
// A books import of thousands of rows shows its work as a print does: its
// window with the share done rising, repainted at least once a second, the
// screen's pane repainted meanwhile. Time is the clock service's, a
// millisecond at each reading.
TEST_F(BookWorkbookTest, AnImportOfThousandsOfRowsShowsItsWork) {
    const QString path = file("library.xlsx");
    const QStringList titles{"Wings of Fire", "Godan", "Malgudi Days", "Panchatantra", "Gitanjali", "Train to Pakistan"};
    {
        wb::WorkbookWriter writer(path);
        for (int r = 2; r <= 2001; ++r) {
            writer.setText(r, 1, QString::number(5000 + r));
            writer.setText(r, 2, titles[r % titles.size()]);
        }
        writer.save();
    }
    qint64 begun = 0;
    {
        WorkWatch watch(1, pane());
        watch.picture = "book-import-progress";
        begun = watch.now;
        importFile(path, "2000");
        ASSERT_FALSE(watch.paintedAt.empty()) << "the import showed nothing";
        ASSERT_GT(watch.now - begun, 2000) << "the import took seconds on the clock";
        EXPECT_LE(watch.paintedAt.front() - begun, 1000);
        EXPECT_LE(watch.longestGap(watch.paintedAt.front(), watch.paintedAt.back()), 1000);
        EXPECT_TRUE(watch.words.last().startsWith("Importing the books: ")) << watch.words.last().toStdString();
        EXPECT_TRUE(watch.words.last().endsWith(" of 2,000")) << watch.words.last().toStdString();
        EXPECT_LT(watch.shares.front(), watch.shares.back()) << "the share done rises";
        ASSERT_FALSE(watch.watchedPaintedAt.empty()) << "the pane was not repainted while the import ran";
    }
    EXPECT_FALSE(ui::WorkProgress::shownForTesting());
    EXPECT_EQ(responder->texts().last(), "2000 of 2000 records successfully fetched");
    EXPECT_EQ(books().size(), 2003);
}

TEST_F(BookWorkbookTest, KeysThatNameNoCopyAddOneAndAHeldAccessionNumberIsRefused) {
    const QList<QVariantMap> before = books();
    const QString path = file("keys.xlsx");
    {
        wb::WorkbookWriter writer(path);
        const auto row = [&](int r, const QString& acc, const QString& title, const QVariant& id) {
            writer.setText(r, 1, acc);
            writer.setText(r, 2, title);
            writer.setValue(r, 26, id);
        };
        row(2, "201", "Key one point nine", 1.9);
        row(3, "202", "Key two point five", QString("2.5"));
        row(4, "203", "Key ten to the twenty", 1e20);
        row(5, "9", "Zoology again", QVariant());    // copy 2's number
        row(6, "10", "Yoga renamed", 3);              // copy 3, by its ID
        row(7, "204", "New copy", QVariant());
        row(8, "204", "New copy twice", QVariant());  // the number the row above took
        writer.save();
    }
    responder->clear();
    importFile(path, "7");
    ASSERT_EQ(responder->texts().last(), "5 of 7 records successfully fetched\n\nNot stored:\n"
                                         "Accession No. 9 already Exists (sheet row 5)\n"
                                         "Accession No. 204 already Exists (sheet row 8)");
    QMessageBox said;
    ui::buildMessageBox(said, responder->last());
    said.show();
    QApplication::processEvents();
    savePicture(&said, QStringLiteral("book-import-not-stored"));
    const QList<QVariantMap> after = books();
    ASSERT_EQ(after.size(), 7);
    EXPECT_EQ(after[0], before[0]);   // copies 1 and 2 as they were
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2]["AccessionNo"].toString(), "10");
    EXPECT_EQ(after[2]["Title"].toString(), "Yoga renamed");
    QStringList added;
    for (int i = 3; i < after.size(); ++i)
        added << after[i]["BookID"].toString() + ":" + after[i]["AccessionNo"].toString() + ":" + after[i]["Title"].toString();
    EXPECT_EQ(added, (QStringList{"4:201:Key one point nine", "5:202:Key two point five", "6:203:Key ten to the twenty",
                                  "7:204:New copy"}));

    // However many rows are not stored, the box names the first 20.
    {
        wb::WorkbookWriter writer(file("again.xlsx"));
        for (int r = 2; r <= 24; ++r)
            writer.setText(r, 1, "9");
        writer.save();
    }
    responder->clear();
    importFile(file("again.xlsx"), "23");
    const QStringList lines = responder->texts().last().split('\n');
    ASSERT_EQ(lines.size(), 3 + 20 + 1);
    EXPECT_EQ(lines[0], "0 of 23 records successfully fetched");
    EXPECT_EQ(lines[22], "Accession No. 9 already Exists (sheet row 21)");
    EXPECT_EQ(lines[23], "and 3 more");
    EXPECT_EQ(books().size(), 7);
}

TEST_F(BookWorkbookTest, FixtureRowsFromAnotherProgram) {
    for (const char* name : {"books.xlsx", "books.xls"}) {
        SCOPED_TRACE(name);
        core::mainDb().execute("DELETE FROM Book WHERE BookID > 3");
        responder->clear();
        importFile(QStringLiteral(TOMEVALE_FIXTURES "/") + name, "10");
        // Four rows stored: the blank row is skipped, the count stops at the sheet's last row.
        ASSERT_EQ(responder->texts().last(), "4 of 10 records successfully fetched");
        const QList<QVariantMap> rows = books();
        ASSERT_EQ(rows.size(), 6);
        const QVariantMap& atlas = rows[0];
        EXPECT_EQ(atlas["Title"].toString(), "Atlas Revised");
        EXPECT_EQ(atlas["Subject"].toString(), "");   // an empty cell clears the text
        EXPECT_EQ(atlas["Cost"].toDouble(), 150);
        EXPECT_EQ(atlas["Status"].toString(), "Issue");   // still out on loan
        EXPECT_EQ(atlas["CardNo"].toInt(), 77);
        EXPECT_EQ(atlas["Year"].toString(), "2020");
        struct Want {
            qint64 id;
            const char* acc;
            const char* title;
            double cost;
        };
        // "Rs 50" is the price it says.
        const Want news[] = {{4, "502", "Tom's #1", 12.5}, {5, "503", "Botany", 99.5}, {6, "504", "Chemistry", 50}};
        for (int i = 0; i < 3; ++i) {
            const QVariantMap& r = rows[3 + i];
            EXPECT_EQ(r["BookID"].toLongLong(), news[i].id);
            EXPECT_EQ(r["AccessionNo"].toString(), news[i].acc);
            EXPECT_EQ(r["Title"].toString(), news[i].title);
            EXPECT_DOUBLE_EQ(r["Cost"].toDouble(), news[i].cost);
            EXPECT_EQ(r["Status"].toString(), "Available");
            EXPECT_EQ(r["SessionID"].toInt(), Session);
            EXPECT_EQ(r["SessionName"].toString(), "2026-27");
            EXPECT_EQ(r["Date"].toString(), "01-04-2020");
        }
        // The list and its totals show the copies as they now stand.
        EXPECT_EQ(column(screen, 1), (QStringList{"101", "502", "503", "504", "9"}));
        EXPECT_EQ(box("txtNetFees")->text(), "5");
        EXPECT_EQ(box("txtV1")->text(), "332.25");
        EXPECT_TRUE(pane()->isHidden());
        EXPECT_TRUE(mustFind<QProgressBar>(screen, "ProgressBar1")->isHidden());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(BookWorkbookTest, CountsAndEstimates) {
    struct Case {
        const char* typed;
        const char* estimate;   // empty: refused
    };
    const Case cases[] = {{"", ""}, {"0", ""}, {"abc", ""}, {"10", "0"}, {"100", "0.02"}, {"6000", "1"}};
    button("cmdImport")->click();
    writeSheet(file("estimate.xlsx"), {{1, 1, "Accession No."}});
    box("txtChallanDBPath")->setText(file("estimate.xlsx"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        responder->clear();
        box("txtTotalRecords")->setText(c.typed);
        if (*c.estimate)
            responder->answer(ui::No);
        button("cmdImportData")->click();
        ASSERT_EQ(responder->boxes.size(), 1);
        if (*c.estimate) {
            EXPECT_EQ(responder->last().text, QStringLiteral("Getting data from excel file may take several minutes to "
                                                             "complete\nMinimum Estimated Time : %1 Mins\nAre you sure "
                                                             "to import data from Excel Sheet")
                                                  .arg(c.estimate));
            EXPECT_EQ(responder->last().title, "Confirm Import");
        } else {
            EXPECT_EQ(responder->last().text, "No. of Records are empty");
            EXPECT_EQ(responder->last().title, "Enter No. of Entries");
            EXPECT_EQ(responder->last().style, ui::Information);
        }
    }
    // Without a chosen file nothing is asked.
    responder->clear();
    button("cmdOK")->click();
    box("txtChallanDBPath")->clear();
    box("txtTotalRecords")->setText("5");
    button("cmdImportData")->click();
    EXPECT_EQ(responder->texts(), QStringList{"Excel File Path is empty"});
    EXPECT_EQ(column(screen, 1).size(), 2);
    EXPECT_EQ(books().size(), 3);
}

TEST_F(BookWorkbookTest, AFailingRowStoresNothing) {
    const QList<QVariantMap> before = books();
    // The database refuses the third data row (sheet row 4), after two were written.
    core::mainDb().execute("CREATE TRIGGER refuse BEFORE INSERT ON Book WHEN NEW.AccessionNo = '503' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    responder->clear();
    importFile(QStringLiteral(TOMEVALE_FIXTURES "/books.xlsx"), "5");
    ASSERT_FALSE(responder->boxes.isEmpty());
    EXPECT_TRUE(responder->last().text.startsWith("Info No. : ")) << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().text.endsWith("refused (sheet row 4)\n\nNothing has been imported."))
        << responder->last().text.toStdString();
    EXPECT_TRUE(responder->last().title.startsWith("Info No. : "));
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(pane()->isVisible());
    EXPECT_TRUE(mustFind<QProgressBar>(screen, "ProgressBar1")->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An error value is its row's fault: that row is not stored and the closing
// box names its column and value; the other rows are stored.
TEST_F(BookWorkbookTest, AnErrorCellRefusesItsRowOnly) {
    const qsizetype before = books().size();
    // Row 2 is good, row 3's title is an error value; as .xlsx and as legacy .xls.
    for (const char* fixture : {"books-error.xlsx", "books-error.xls"}) {
        SCOPED_TRACE(fixture);
        core::mainDb().execute(QStringLiteral("DELETE FROM Book WHERE AccessionNo IN ('601', '603')"));
        responder->clear();
        importFile(QStringLiteral(TOMEVALE_FIXTURES "/") + fixture, "3");
        ASSERT_FALSE(responder->boxes.isEmpty());
        EXPECT_EQ(responder->last().text, "2 of 3 records successfully fetched\n\nNot stored:\n"
                                          "Title holds the error value #DIV/0! (sheet row 3)")
            << responder->last().text.toStdString();
        EXPECT_EQ(books().size(), before + 2);
        EXPECT_FALSE(pane()->isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(BookWorkbookTest, BadFilesChangeNothing) {
    QFile text(file("notes.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, not a workbook\n");
    text.close();
    QFile damaged(file("damaged.xls"));
    QFile good(QStringLiteral(TOMEVALE_FIXTURES "/books.xls"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly) && damaged.open(QIODevice::WriteOnly));
    damaged.write(good.read(600));
    damaged.close();
    button("cmdOK")->click();
    const QList<QVariantMap> before = books();
    for (const QString& path : {file("notes.xlsx"), file("damaged.xls")}) {
        SCOPED_TRACE(path.toStdString());
        responder->clear();
        importFile(path, "3");
        ASSERT_EQ(responder->boxes.size(), 3);   // the file dialog, the confirmation, the error
        EXPECT_TRUE(responder->last().text.startsWith("Info No. : "));
        EXPECT_EQ(books(), before);
        EXPECT_EQ(column(screen, 1).size(), 2);   // the list was not emptied
    }
    // An export that cannot be written says so and opens nothing.
    responder->clear();
    exportTo(file("no such folder/books.xlsx"));
    EXPECT_TRUE(responder->last().text.startsWith("Info No. : "));
    EXPECT_TRUE(openedFiles.isEmpty());
}

// The card screen's pane and the books list's take a path typed or pasted into
// their path box alike, and refuse one that names no file before they ask to
// import, so that Yes never leads to nothing.
TEST_F(BookWorkbookTest, BothImportPanesTakeATypedPathAndRefuseOneNamingNoFileBeforeAsking) {
    members::registerScreens();
    writeSheet(file("typed.xlsx"), {{1, 1, "Accession No."}});
    const QString missing = file("no such.xlsx");
    for (const char* name : {"frmBooksList", "frmLibraryCard"}) {
        SCOPED_TRACE(name);
        QWidget* shown = open(name);
        const int cards = core::mainDb().scalar("SELECT COUNT(*) FROM Card").toInt();
        const QList<QVariantMap> before = books();
        mustFind<QPushButton>(shown, "cmdImport")->click();
        auto* path = mustFind<QLineEdit>(shown, "txtChallanDBPath");
        auto* count = mustFind<QLineEdit>(shown, "txtTotalRecords");
        count->setText("3");
        const struct {
            QString typed;
            QString refusal;
        } cases[] = {{"", "Excel File Path is empty"},
                     {"   ", "Excel File Path is empty"},
                     {missing, "Excel File not found:\n" + QDir::toNativeSeparators(missing)},
                     {file(""), "Excel File not found:\n" + QDir::toNativeSeparators(file(""))}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            path->clear();
            path->setFocus();
            QTest::keyClicks(path, c.typed);
            EXPECT_EQ(path->text(), c.typed) << "the box takes what is typed";
            responder->clear();
            mustFind<QPushButton>(shown, "cmdImportData")->click();
            ASSERT_EQ(responder->texts(), QStringList{c.refusal});
            EXPECT_EQ(responder->last().title, "Select Excel File");
            EXPECT_EQ(responder->last().style, int(ui::Information));
            EXPECT_EQ(QApplication::focusWidget(), path);
        }
        EXPECT_EQ(books(), before);
        EXPECT_EQ(core::mainDb().scalar("SELECT COUNT(*) FROM Card").toInt(), cards);

        // A workbook typed in is asked about, as one chosen is.
        path->clear();
        QTest::keyClicks(path, file("typed.xlsx"));
        responder->clear();
        responder->answer(ui::No);
        mustFind<QPushButton>(shown, "cmdImportData")->click();
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().title, "Confirm Import");
    }
}

TEST_F(BookWorkbookTest, ThePaneShowsAndHides) {
    EXPECT_TRUE(pane()->isHidden());
    button("cmdImport")->click();
    EXPECT_TRUE(pane()->isVisible());
    button("cmdBack")->click();
    EXPECT_TRUE(pane()->isHidden());
    button("cmdImport")->click();
    button("cmdClose")->click();   // hides the pane, keeps the screen
    settle();
    EXPECT_TRUE(pane()->isHidden());
    EXPECT_NE(ui::openScreen("frmBooksList"), nullptr);
    button("cmdClose")->click();
    settle();
    EXPECT_EQ(ui::openScreen("frmBooksList"), nullptr);
}

namespace {

// Damages a leaf page of a table's rows, the way a failing disk does: a read
// of the table stops part-way with SQLite's error. The change counter is moved
// on, so that the open connection reads the file again.
void damageATablePage(const QString& table) {
    db::Database& db = core::mainDb();
    const qint64 pageSize = db.scalar("PRAGMA page_size").toLongLong();
    qint64 page = db.scalar("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toLongLong();
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const auto at = [&](qint64 p) { return (p - 1) * pageSize + (p == 1 ? 100 : 0); };
    const auto bigEndian = [](const QByteArray& b, int from, int size) {
        quint32 v = 0;
        for (int i = 0; i < size; ++i)
            v = (v << 8) | quint8(b[from + i]);
        return v;
    };
    for (;;) {   // down the interior pages by their middle child
        f.seek(at(page));
        const QByteArray header = f.read(pageSize);
        if (quint8(header[0]) != 0x05)
            break;
        const int cells = int(bigEndian(header, 3, 2));
        ASSERT_GT(cells, 1) << "the table needs rows over several pages";
        const int cell = int(bigEndian(header, 12 + 2 * (cells / 2), 2)) - int(at(page) - (page - 1) * pageSize);
        page = bigEndian(header, cell, 4);
    }
    f.seek((page - 1) * pageSize);
    f.write(QByteArray(int(pageSize), char(0xFF)));
    f.seek(24);
    const QByteArray counter = f.read(4);
    QByteArray next(4, '\0');
    qToBigEndian<quint32>(bigEndian(counter, 0, 4) + 1, next.data());
    f.seek(24);
    f.write(next);
    f.seek(92);
    f.write(next);
    f.close();
}

QStringList folderEntries(const QString& folder, const QString& filter) {
    return QDir(folder).entryList({filter}, QDir::Files | QDir::Hidden);
}

}

// A read that fails part-way through the cards or the books stops the export
// with the read's error: no workbook with only the rows read before it.
TEST_F(BookWorkbookTest, AReadThatFailsPartWayStopsEitherExportAndLeavesNoFile) {
    const QString remarks(300, QChar('r'));
    {
        db::Transaction tx(core::mainDb());
        for (int i = 0; i < 600; ++i) {
            addCard({{"CardNo", 1000 + i}, {"Name", QString("Card %1").arg(i)}, {"Remarks", remarks}});
            addBook({{"AccessionNo", QString("B%1").arg(i, 4, 10, QChar('0'))}, {"Title", remarks}});
        }
        tx.commit();
    }
    const QString cards = file("cards.xlsx"), books = file("books.xlsx");
    registers::exportBooks(core::mainDb(), books, "ISBN");
    members::exportCards(core::mainDb(), cards, QDate(2026, 3, 5));
    QFile::remove(cards);
    QFile::remove(books);

    for (const char* table : {"Card", "Book"})
        damageATablePage(table);
    for (const QString& path : {cards, books}) {
        SCOPED_TRACE(path.toStdString());
        try {
            if (path == cards)
                members::exportCards(core::mainDb(), path, QDate(2026, 3, 5));
            else
                registers::exportBooks(core::mainDb(), path, "ISBN");
            ADD_FAILURE() << "the export passed over the damaged page";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description().contains("malformed")) << e.description().toStdString();
        }
        EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath(), "*.xlsx"), QStringList());
    }

    // Through the screen: the box names the error, and nothing is said saved.
    responder->clear();
    exportTo(books);
    EXPECT_TRUE(responder->texts().join("|").contains("malformed")) << responder->texts().join("|").toStdString();
    EXPECT_FALSE(responder->texts().join("|").contains("has been saved"));
    EXPECT_FALSE(QFile::exists(books));
}

// Stored bytes that are not UTF-8 come out of the books list and the card
// list alike, each such byte read as U+FFFD.
TEST_F(BookWorkbookTest, BothExportsReadBytesThatAreNotUtf8ByOneRule) {
    const QByteArray bytes("\xF4\x90\x80\x80|\x80|\xC3|ok\xED\xA0\x80");
    core::mainDb().execute("DELETE FROM Book");
    core::mainDb().execute("DELETE FROM Card");
    core::mainDb().execute("INSERT INTO Card (CardID, CardNo, Name) VALUES (1, 1, CAST(? AS TEXT))", {bytes});
    core::mainDb().execute("INSERT INTO Book (BookID, AccessionNo, Title) VALUES (1, 'A-1', CAST(? AS TEXT))", {bytes});
    registers::exportBooks(core::mainDb(), file("books.xlsx"), "ISBN");
    members::exportCards(core::mainDb(), file("cards.xlsx"), QDate(2026, 3, 5));
    const QString book = wb::readActiveSheet(file("books.xlsx")).cell(2, 2);
    const QString card = wb::readActiveSheet(file("cards.xlsx")).cell(2, 2);
    EXPECT_EQ(book, QString::fromUtf8(bytes));
    EXPECT_EQ(card, book);
    EXPECT_FALSE(card.contains(QChar(0x80)));
    EXPECT_FALSE(card.contains(QString::fromUcs4(U"\U00010000", 1)));
}

// Blanks around an accession number are not part of it, and no row gives a
// copy the number another copy has, by a new copy or by an update.
TEST_F(BookWorkbookTest, AnAccessionNumberIsOneCopysWithoutItsBlanks) {
    // Copies 1 "101", 2 "9", 3 "10".
    wb::Sheet sheet;
    const auto row = [&](int r, const QString& acc, const QString& title, const QString& id) {
        sheet.setCell(r, 1, acc);
        sheet.setCell(r, 2, title);
        sheet.setCell(r, 26, id);
    };
    row(2, "A-9 ", "New with a blank after", "");
    row(3, " A-9", "New with a blank before", "");
    row(4, QString("\tA-9") + QChar(0xA0), "New with a tab and a no-break space", "");
    row(5, "9", "Copy 3 takes copy 2's number", "3");
    row(6, " 10 ", "Copy 3 keeps its own", "3");
    row(7, "A-9", "Copy 1 takes the new copy's number", "1");
    const QList<QVariantMap> before = books();
    const members::ImportOutcome outcome = registers::importBooks(core::mainDb(), sheet, {6, 1, "2026-27"});
    EXPECT_EQ(outcome.stored, 2);
    EXPECT_EQ(outcome.notStored, (QStringList{"Accession No. A-9 already Exists (sheet row 3)",
                                              "Accession No. A-9 already Exists (sheet row 4)",
                                              "Accession No. 9 already Exists (sheet row 5)",
                                              "Accession No. A-9 already Exists (sheet row 7)"}));
    const QList<QVariantMap> after = books();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2]["AccessionNo"].toString(), "10");
    EXPECT_EQ(after[2]["Title"].toString(), "Copy 3 keeps its own");
    EXPECT_EQ(after[3]["AccessionNo"].toString(), "A-9");
    EXPECT_EQ(core::mainDb().scalar("SELECT count(*) FROM Book WHERE TRIM(AccessionNo, ' ' || char(9, 160)) = 'A-9'").toInt(), 1);
}

// A Book ID cell holding a number names the copy of that number, whatever
// date its format shows; a number that is no whole one names none.
TEST_F(BookWorkbookTest, ABookIdShownAsADateNamesTheCopyOfItsNumber) {
    addBook({{"BookID", 15}, {"AccessionNo", "15"}, {"Title", "Fifteen"}});
    addBook({{"BookID", 45000}, {"AccessionNo", "45000"}, {"Title", "Forty-five thousand"}});
    wb::Sheet sheet;
    sheet.setCell(2, 1, "45000");
    sheet.setCell(2, 2, "Edited");
    sheet.setShownNumber(2, 26, 45000, wb::cell::Shows::Date, false);
    sheet.setCell(3, 1, "N-1");
    sheet.setCell(3, 2, "Half a day");
    sheet.setShownNumber(3, 26, 15.5, wb::cell::Shows::DateTime, false);
    ASSERT_EQ(sheet.cell(2, 26), "15-03-2023");
    EXPECT_EQ(registers::importBooks(core::mainDb(), sheet, {2, 1, "2026-27"}).stored, 2);
    QStringList titles;
    for (const QVariantMap& b : books())
        titles << b["BookID"].toString() + ":" + b["Title"].toString();
    EXPECT_EQ(titles, (QStringList{"1:Atlas", "2:Zoology", "3:Yoga", "15:Fifteen", "45000:Edited", "45001:Half a day"}));
}

// An import gives the copies' word index its rows as one set: afterwards the
// index holds exactly what the copies give it, and a word anywhere finds
// every copy the import added or changed, and no longer the title it changed.
TEST_F(BookWorkbookTest, AnImportKeepsTheWordIndexExact) {
    const qint64 zoology = core::mainDb().scalar("SELECT BookID FROM Book WHERE Title = 'Zoology'").toLongLong();
    wb::Sheet sheet;
    int row = 2;
    for (int i = 0; i < 30; ++i, ++row) {
        sheet.setCell(row, 1, QStringLiteral("Q-%1").arg(i));
        sheet.setCell(row, 2, QStringLiteral("Quokka Tales, part %1").arg(i));
        sheet.setCell(row, 3, i % 2 ? "Ruskin Bond" : "");
    }
    sheet.setCell(row, 1, "9");
    sheet.setCell(row, 2, "Quokka Fauna");
    sheet.setCell(row, 26, QString::number(zoology));
    EXPECT_EQ(registers::importBooks(core::mainDb(), sheet, {double(row - 1), 1, "2026-27"}).stored, 31);
    EXPECT_TRUE(schema::wordIndexesMatchTheirRows(core::mainDb()));
    const auto found = [](const QString& typed) {
        const auto holding = db::WordSearch::holding("Book", "BookID", {{"Title", typed}});
        EXPECT_TRUE(holding);
        return core::mainDb()
            .scalar("SELECT count(*) FROM Book WHERE " + holding->sql + " AND Title LIKE ?",
                    holding->params + QVariantList{typed + "*"})
            .toInt();
    };
    EXPECT_EQ(found("*quokka"), 31);
    EXPECT_EQ(found("*zoology"), 0);
    EXPECT_EQ(found("*yoga"), 1);
}

namespace {

// A book sheet as a generator writes one (a web portal's export, a script):
// texts inline, number formats of its own, formulas left for the spreadsheet
// to calculate when it opens. `cells` are the rows after the header row.
std::string generatorBookSheet(const std::string& cells) {
    std::string header = "<row r=\"1\">";
    const QStringList headers = registers::bookWorkbookHeaders(QStringLiteral("ISBN"));
    for (int c = 0; c < headers.size(); ++c)
        header += "<c r=\"" + std::string(1, char('A' + c)) + "1\" t=\"inlineStr\"><is><t>" + headers[c].toStdString() +
                  "</t></is></c>";
    return header + "</row>" + cells;
}

}

// Every cell of a book sheet written by a generator is stored as the sheet
// shows it, or its row is refused by sheet row, column and what the cell
// shows: a cost as people write it, an accession number or ISBN with the
// zeros its format shows; a cost of another convention, a Book ID that is no
// number and formulas the file holds no result for are refused rather than
// stored as 1, 0, an empty title or a copy without its number.
TEST_F(BookWorkbookTest, BookCellsAreStoredAsTheSheetShowsThemOrRefusedByRow) {
    const auto text = [](const char* ref, const char* value) {
        return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
    };
    const auto row = [](int r, const std::string& cells) { return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>"; };
    const std::string cells =
        row(2, R"(<c r="A2" s="1" t="n"><v>123</v></c>)" + text("B2", "Atlas Revised") + text("L2", "1,200")) +
        row(3, text("A3", "301") + text("B3", "Botany") + text("L3", "Rs. 450") + R"(<c r="S3" s="2" t="n"><v>71234567</v></c>)") +
        row(4, text("A4", "302") + text("B4", "Chemistry") + text("L4", "\xE2\x82\xB9" "450")) +
        row(5, text("A5", "303") + text("B5", "Dance") + text("L5", "\xE0\xA5\xAA\xE0\xA5\xAB\xE0\xA5\xA6")) +
        row(6, text("A6", "304") + text("B6", "Economics") + text("L6", "1.200,50")) +
        row(7, text("A7", "305") + R"(<c r="B7"><f>"Atlas"&amp;" Revised"</f><v></v></c>)") +
        row(8, text("A8", "306") + text("B8", "French") + R"(<c r="L8"><f>100*2</f><v></v></c>)") +
        row(9, text("A9", "307") + text("B9", "Geography") + text("Z9", "12A")) +
        row(10, R"(<c r="A10"><f>"B-"&amp;ROW()</f><v></v></c>)" + text("B10", "History"));
    const std::string styles = R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="00000"/><numFmt numFmtId="165" formatCode="00000000000"/></numFmts>)"
                               R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>)";
    const QString path = file("portal books.xlsx");
    ASSERT_TRUE(xlsxparts::write(path, xlsxparts::oneSheet(generatorBookSheet(cells), {}, styles,
                                                           R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)")));
    importFile(path, "9");
    EXPECT_EQ(responder->last().text,
              "4 of 9 records successfully fetched\n\nNot stored:\n"
              "Cost 1.200,50 is not a number (sheet row 6)\n"
              "Title is not calculated: open and save the workbook in a spreadsheet program first (sheet row 7)\n"
              "Cost is not calculated: open and save the workbook in a spreadsheet program first (sheet row 8)\n"
              "Book ID 12A is not a number (sheet row 9)\n"
              "Accession No. is not calculated: open and save the workbook in a spreadsheet program first (sheet row 10)")
        << responder->last().text.toStdString();
    QStringList stored;
    for (const QVariantMap& book : books())
        if (book["BookID"].toLongLong() > 3)
            stored << QStringList{book["AccessionNo"].toString(), book["Title"].toString(), book["Cost"].toString(),
                                  book["OT13"].toString()}.join('|');
    EXPECT_EQ(stored, (QStringList{"00123|Atlas Revised|1200|", "301|Botany|450|00071234567", "302|Chemistry|450|",
                                   "303|Dance|450|"}));
    // The copy labelled 00123 is found by that label.
    EXPECT_EQ(core::mainDb().scalar("SELECT Title FROM Book WHERE AccessionNo = '00123'").toString(), "Atlas Revised");
    QMessageBox said;
    ui::buildMessageBox(said, responder->last());
    said.show();
    QApplication::processEvents();
    savePicture(&said, QStringLiteral("book-import-cells-refused"));
}

// The same from a generator's .xls (Python's xlwt, Spreadsheet::WriteExcel):
// =NA(), =1/0 and ="a"+1 written with no result are refused, not stored with
// an empty title; a result the writer did hold is stored.
TEST_F(BookWorkbookTest, ABookSheetOfAGeneratorsXlsIsStoredAsShownOrRefusedByRow) {
    legacy::Workbook book;
    book.addStyle(0);
    book.addFormat(164, QStringLiteral("00000"));
    const int padded = book.addStyle(164);
    const QStringList headers = registers::bookWorkbookHeaders(QStringLiteral("ISBN"));
    for (int c = 0; c < headers.size(); ++c)
        book.text(0, c, headers[c]);
    const QByteArray noResult = legacy::otherResult(legacy::ResultKind::EmptyText);   // xlwt's
    const struct {
        QString accession;
        QString title;   // null: a formula with no result
        QByteArray costResult = {};   // a formula's result; empty: the cost as text
        quint16 costFlags = 0;
        QString cost = {};
    } rows[] = {
        {"", "Atlas", {}, 0, "1,200"},   // accession number 123 under 00000
        {"401", {}},                      // =NA()
        {"402", {}},                      // =1/0
        {"403", {}},                      // ="a"+1
        {"404", "Botany", legacy::numberResult(0), 0x0003},     // =100*2, left to calculate
        {"405", "Chemistry", legacy::numberResult(200), 0},    // =100*2 with its result
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const int r = i + 1;
        if (rows[i].accession.isEmpty())
            book.number(r, 0, 123, padded);
        else
            book.text(r, 0, rows[i].accession);
        if (rows[i].title.isNull())
            book.formula(r, 1, noResult);
        else
            book.text(r, 1, rows[i].title);
        if (!rows[i].costResult.isEmpty())
            book.formula(r, 11, rows[i].costResult, rows[i].costFlags);
        else if (!rows[i].cost.isEmpty())
            book.text(r, 11, rows[i].cost);
    }
    const QString path = file("portal books.xls");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(book.file());
    }
    importFile(path, "6");
    const QString notCalculated = QStringLiteral(" is not calculated: open and save the workbook in a spreadsheet program first (sheet row %1)");
    EXPECT_EQ(responder->last().text, "2 of 6 records successfully fetched\n\nNot stored:\n" + QStringLiteral("Title") + notCalculated.arg(3) +
                                          "\nTitle" + notCalculated.arg(4) + "\nTitle" + notCalculated.arg(5) + "\nCost" + notCalculated.arg(6))
        << responder->last().text.toStdString();
    QStringList stored;
    for (const QVariantMap& b : books())
        if (b["BookID"].toLongLong() > 3)
            stored << b["AccessionNo"].toString() + "|" + b["Title"].toString() + "|" + b["Cost"].toString();
    EXPECT_EQ(stored, (QStringList{"00123|Atlas|1200", "405|Chemistry|200"}));
}
