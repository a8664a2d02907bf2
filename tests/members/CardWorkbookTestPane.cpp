/*
 * Tests for the card import pane, which drive it through its named line edits and buttons and
 * check each message box the responder records, along with its queued answers, the row count of
 * the Card table and the two hook counters. Each test builds its workbook from a copied fixture,
 * from inline sheet XML, or from a plain text file under a workbook name. SetUp creates the pane
 * only after the base fixture is set up. It also swaps the workbook open hook for one that only
 * records paths. TearDown restores that hook before the pane and the base fixture go away.
 */
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "members/CardImportPane.h"
#include "members/CardRecord.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/workbook/WorkbookReader.h"
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"
#include "support/WorkbookPane.h"
#include "support/XlsxParts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace members;

namespace {

// Folder of the fixture workbooks; copyFixture reads from here and the tests only ever change the
// copy.
const QString PaneFixtures = QStringLiteral(TOMEVALE_FIXTURES);
// Every path handed to the workbook open hook during one test; SetUp empties it so an export test
// sees only its own opens.
QStringList paneOpened;

// Fixture that owns one shown pane and counts how often it calls its two hooks.
class CardImportPaneTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The first hook bumps cleared and the second bumps refilled; the tests read these counts
        // after an import, e.g. one of each after a successful one.
        pane = std::make_unique<CardImportPane>(CardImportPane::Hooks{[this] { ++cleared; }, [this] { ++refilled; }});
        pane->show();
        paneOpened.clear();
        // The hook records the path and reports success, so exportCardsToWorkbook carries on to
        // its closing box.
        wb::setOpenHookForTesting([](const QString& path) { paneOpened << path; return true; });
    }
    void TearDown() override {
        // Reset before the pane goes, so no later test appends to paneOpened through this
        // fixture's lambda.
        wb::setOpenHookForTesting(nullptr);
        pane.reset();
        ProgramFolderTest::TearDown();
    }
    QLineEdit* box(const char* name) { return mustFind<QLineEdit>(pane.get(), QLatin1String(name)); }
    // Clearing first makes the typed text replace what an earlier call left; an empty text leaves
    // the box empty.
    void type(const char* name, const QString& text) {
        box(name)->clear();
        QTest::keyClicks(box(name), text);
    }
    void importData() { mustFind<QPushButton>(pane.get(), "cmdImportData")->click(); }
    // The copy lands at file(name) in the test's folder; QFile::copy refuses to overwrite, so each
    // fixture name can be copied once per test, and a failed copy is recorded but the test goes
    // on.
    QString copyFixture(const char* name) {
        const QString target = file(QLatin1String(name));
        EXPECT_TRUE(QFile::copy(PaneFixtures + "/" + QLatin1String(name), target));
        return target;
    }
    // Counts every row of the Card table in the main database, the measure of what an import
    // stored.
    int cards() { return core::mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Card")).toInt(); }

    std::unique_ptr<CardImportPane> pane;
    int cleared = 0;
    int refilled = 0;
};

// An empty count, zero and a non-numeric text are each refused with the same single information
// box and no call to the clear hook; responder->clear() per pass makes boxes.size() count only
// that attempt.
TEST_F(CardImportPaneTest, ACountWithoutANumberIsRefused) {
    for (const char* count : {"", "0", "abc"}) {
        SCOPED_TRACE(count);
        responder->clear();
        type("txtTotalRecords", QLatin1String(count));
        importData();
        ASSERT_EQ(responder->boxes.size(), 1);
        EXPECT_EQ(responder->last().text, "No. of Records are empty");
        EXPECT_EQ(responder->last().title, "Enter No. of Entries");
        EXPECT_EQ(responder->last().style, int(ui::Information));
    }
    EXPECT_EQ(cleared, 0);
}

// Answering No to the confirmation leaves the Card table empty; the exact estimate text is pinned
// for a count of 1000.
TEST_F(CardImportPaneTest, ConfirmationShowsTheEstimateAndNoStops) {
    type("txtChallanDBPath", copyFixture("cards.xlsx"));
    type("txtTotalRecords", "1000");
    responder->answer(ui::No);
    importData();
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().text, "Getting data from excel file may take several minutes to complete\n"
                                      "Minimum Estimated Time : 0.17 Mins\nAre you sure to import data from Excel Sheet");
    EXPECT_EQ(responder->last().title, "Confirm Import");
    EXPECT_EQ(responder->last().style, int(ui::YesNo | ui::Question));
    EXPECT_EQ(cards(), 0);

    // An empty path is refused before the question.
    box("txtChallanDBPath")->clear();
    // The path is checked before the question, so this second box is the path message and no
    // confirmation is asked.
    importData();
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->last().text, "Excel File Path is empty");
    EXPECT_EQ(cleared, 0);
}

TEST_F(CardImportPaneTest, ImportOfALegacyWorkbookReportsTheCountAndClosesThePane) {
    // The queued text is what the file dialog returns, so the select button puts the copied legacy
    // workbook's path into the path box.
    responder->answerText(copyFixture("cards.xls"));
    mustFind<QPushButton>(pane.get(), "cmdSelectExcelFile")->click();
    EXPECT_EQ(responder->last().kind, ui::BoxKind::OpenFile);
    EXPECT_TRUE(responder->last().defaultText.contains("*.xls"));
    EXPECT_EQ(box("txtChallanDBPath")->text(), file("cards.xls"));

    type("txtTotalRecords", "3");
    // Yes to the confirmation: the import then stores all three rows, calls each hook once, hides
    // the pane and its progress bar and leaves no override cursor behind.
    responder->answer(ui::Yes);
    importData();
    EXPECT_EQ(responder->last().text, "3 of 3 records successfully fetched");
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_EQ(responder->last().style, int(ui::OKOnly));
    EXPECT_EQ(cards(), 3);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(refilled, 1);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(mustFind<QProgressBar>(pane.get(), "ProgressBar1")->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The boxes keep their texts for the next import.
    EXPECT_EQ(box("txtTotalRecords")->text(), "3");
}

// A card sheet imported a second time asks before it adds cards under Card
// Nos. the library already holds: No (the default) stores the other rows and
// names these, Yes adds them; the closing box counts them either way.
TEST_F(CardImportPaneTest, ASheetImportedAgainAsksBeforeAddingCardNosAlreadyHeld) {
    // The first import stores Card Nos. 101 to 103 so the later passes find them held.
    const QString path = copyFixture("cards.xls");
    type("txtChallanDBPath", path);
    type("txtTotalRecords", "3");
    responder->answer(ui::Yes);
    importData();
    ASSERT_EQ(responder->last().text, "3 of 3 records successfully fetched");
    ASSERT_EQ(cards(), 3);

    const QString asked = "3 rows of the sheet would add cards under Card Nos. the library already holds:\n"
                          "Card No. 101 (sheet row 2)\nCard No. 102 (sheet row 3)\nCard No. 103 (sheet row 4)\n\n"
                          "Add them as new cards all the same?";
    // No runs before Yes, so the Yes pass still meets the three held numbers: No stores nothing
    // new (3 cards), then Yes adds three more (6 cards).
    for (const int answer : {int(ui::No), int(ui::Yes)}) {
        SCOPED_TRACE(answer == ui::Yes ? "Yes" : "No");
        // Re-shown each pass, since a successful import hides the pane.
        pane->show();
        responder->clear();
        responder->answer(ui::Yes);   // the estimate
        responder->answer(answer);
        importData();
        // Three boxes per pass: the estimate, the held-numbers question and the closing count.
        ASSERT_EQ(responder->boxes.size(), 3) << responder->texts().join("|").toStdString();
        EXPECT_EQ(responder->boxes.at(1).text, asked);
        EXPECT_EQ(responder->boxes.at(1).title, "Import Data");
        // DefaultButton2 makes No the default answer of the question.
        EXPECT_EQ(responder->boxes.at(1).style, int(ui::YesNo | ui::Question | ui::DefaultButton2));
        if (answer == ui::No) {
            EXPECT_EQ(responder->last().text,
                      "0 of 3 records successfully fetched\n\n"
                      "3 rows were not stored: their Card Nos. the library already holds.\n\nNot stored:\n"
                      "Card No. 101 is already held by a card of the library (sheet row 2)\n"
                      "Card No. 102 is already held by a card of the library (sheet row 3)\n"
                      "Card No. 103 is already held by a card of the library (sheet row 4)");
            EXPECT_EQ(cards(), 3);
            QMessageBox question;
            ui::buildMessageBox(question, responder->boxes.at(1));
            savePicture(&question, "import-pane-held-card-nos-question");
            QMessageBox closing;
            ui::buildMessageBox(closing, responder->last());
            savePicture(&closing, "import-pane-held-card-nos-closing");
        } else {
            EXPECT_EQ(responder->last().text, "3 of 3 records successfully fetched\n\n"
                                              "3 of them were added under Card Nos. the library already held.");
            EXPECT_EQ(cards(), 6);
        }
    }
}

// A generator's sheet: a row updating the card its CardID names is not asked
// about, a new Card No. goes in, and the question names the first five held.
TEST_F(CardImportPaneTest, OnlyRowsAddingCardsUnderHeldNumbersAreAskedAbout) {
    // Card Nos. 1 to 7 are held before the sheet is read.
    for (int no = 1; no <= 7; ++no) {
        Card c;
        c.cardNo = no;
        c.name = QStringLiteral("Held %1").arg(no);
        addCard(core::mainDb(), c);
    }
    // Header row naming Card No. in A, Name in B and CardID in M.
    std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Card No.</t></is></c>)"
                       R"(<c r="B1" t="inlineStr"><is><t>Name</t></is></c><c r="M1" t="inlineStr"><is><t>CardID</t></is></c></row>)";
    // Builds one data row: the number in A, the name inline in B, and a CardID cell in M only when
    // cardId is nonzero.
    const auto row = [&](int r, int no, const char* name, int cardId) {
        const std::string at = std::to_string(r);
        rows += "<row r=\"" + at + "\"><c r=\"A" + at + "\"><v>" + std::to_string(no) + "</v></c><c r=\"B" + at +
                "\" t=\"inlineStr\"><is><t>" + name + "</t></is></c>" +
                (cardId ? "<c r=\"M" + at + "\"><v>" + std::to_string(cardId) + "</v></c>" : std::string()) + "</row>";
    };
    // Row 2 names CardID 1, so it updates that card and is not asked about.
    row(2, 1, "Updated", 1);
    // Rows 3 to 9 repeat Card Nos. 1 to 7 without a CardID, so all seven would add cards under
    // held numbers.
    for (int no = 1; no <= 7; ++no)
        row(2 + no, no, "Again", 0);
    // Row 10 brings the unheld Card No. 8; with rows 2 to 10 that makes the nine rows typed as the
    // count.
    row(10, 8, "New", 0);
    const QString path = QDir(QDir::tempPath()).filePath("cards-held-again.xlsx");
    ASSERT_TRUE(xlsxparts::write(path, xlsxparts::oneSheet(rows)));
    type("txtChallanDBPath", path);
    type("txtTotalRecords", "9");
    responder->answer(ui::Yes);
    responder->answer(ui::No);
    importData();
    // Removed before any assertion, so an early return cannot leave the temporary file behind.
    QFile::remove(path);
    ASSERT_EQ(responder->boxes.size(), 3) << responder->texts().join("|").toStdString();
    // Seven held rows: the question names the first five (rows 3 to 7) and sums up the rest as
    // "and 2 more" (7 - 5).
    EXPECT_EQ(responder->boxes.at(1).text, "7 rows of the sheet would add cards under Card Nos. the library already holds:\n"
                                           "Card No. 1 (sheet row 3)\nCard No. 2 (sheet row 4)\nCard No. 3 (sheet row 5)\n"
                                           "Card No. 4 (sheet row 6)\nCard No. 5 (sheet row 7)\nand 2 more\n\n"
                                           "Add them as new cards all the same?");
    // Answering No stores two of nine rows, the update of row 2 and the new row 10.
    EXPECT_TRUE(responder->last().text.startsWith("2 of 9 records successfully fetched\n\n"
                                                  "7 rows were not stored: their Card Nos. the library already holds."))
        << responder->last().text.toStdString();
    // 7 held cards plus the one for Card No. 8 makes 8; the update added none.
    EXPECT_EQ(cards(), 8);
    EXPECT_EQ(core::mainDb().scalar("SELECT Name FROM Card WHERE CardID = 1").toString(), "Updated");
    EXPECT_EQ(core::mainDb().scalar("SELECT COUNT(*) FROM Card WHERE CardNo = 8 AND Name = 'New'").toInt(), 1);
}

TEST_F(CardImportPaneTest, AFileThatIsNoWorkbookChangesNothing) {
    // Plain text under a workbook name, so the reader cannot open it as a workbook.
    QFile notes(file("notes.xlsx"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Card No.,Name\n1,Asha\n");
    notes.close();
    const QString path = file("notes.xlsx");
    type("txtChallanDBPath", path);
    type("txtTotalRecords", "2");
    responder->answer(ui::Yes);
    importData();
    const QString title = responder->last().title;
    // The error box repeats its title as the first line of its text and names the file; no card is
    // stored, no hook is called and the pane stays open.
    EXPECT_EQ(title, "Info No. : 1004");
    EXPECT_TRUE(responder->last().text.startsWith(title + "\n"));
    EXPECT_TRUE(responder->last().text.contains(QFileInfo(path).fileName()));
    EXPECT_EQ(responder->last().style, int(ui::OKOnly));
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(cards(), 0);
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(CardImportPaneTest, AFailedImportRestoresThePointerAndHidesTheBar) {
    // The database refuses row 3's card; row 1 is no header row of either layout.
    const QString path = QDir(QDir::tempPath()).filePath("cards-refused-pane.xlsx");
    ASSERT_TRUE(xlsxparts::write(path, xlsxparts::oneSheet(
                                           R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Cards of 2026</t></is></c></row>)"
                                           R"(<row r="2"><c r="A2"><v>7</v></c><c r="B2" t="inlineStr"><is><t>Good</t></is></c></row>)"
                                           R"(<row r="3"><c r="A3"><v>8</v></c><c r="B3" t="inlineStr"><is><t>Bad</t></is></c></row>)")));
    // A temporary trigger aborts the insert of the card named Bad, so the failure comes from the
    // database in the middle of the import.
    core::mainDb().execute(QStringLiteral("CREATE TEMP TRIGGER refuseBad BEFORE INSERT ON Card WHEN NEW.Name = 'Bad' "
                                          "BEGIN SELECT RAISE(ABORT, 'the card is refused'); END"));
    type("txtChallanDBPath", path);
    type("txtTotalRecords", "2");
    responder->answer(ui::Yes);
    importData();
    // Dropped straight after the import so the trigger cannot refuse inserts made later on this
    // connection.
    core::mainDb().execute(QStringLiteral("DROP TRIGGER refuseBad"));
    EXPECT_TRUE(responder->last().title.startsWith("Info No. : "));
    // The refusal is reported with its sheet row and the already stored row 2 is not kept, so the
    // table stays empty.
    EXPECT_TRUE(responder->last().text.endsWith("the card is refused (sheet row 3)\n\nNothing has been imported."))
        << responder->last().text.toStdString();
    EXPECT_EQ(cards(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(mustFind<QProgressBar>(pane.get(), "ProgressBar1")->isVisible());
    // The refill hook is still called once on failure, while the pane stays visible with its
    // cursor and bar restored.
    EXPECT_EQ(refilled, 1);
    EXPECT_TRUE(pane->isVisible());
}

// The box comes as soon as the file is in place, a program opening it or not.
TEST_F(CardImportPaneTest, ExportSavesWhereAskedOpensTheWorkbookAndSaysWhere) {
    // One card so the exported sheet has a data row under its header row.
    Card c;
    c.cardNo = 5;
    c.name = QStringLiteral("Asha");
    addCard(core::mainDb(), c);
    // The save dialog returns a name without an extension; the export saves and opens it as
    // members.xlsx.
    responder->answerText(file("members"));
    exportCardsToWorkbook();
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->boxes[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(responder->boxes[0].fileName, "Library Cards 05-03-2026.xlsx");
    EXPECT_EQ(paneOpened, QStringList{file("members.xlsx")});
    EXPECT_EQ(responder->last().text, "The workbook has been saved as\n" + QDir::toNativeSeparators(file("members.xlsx")));
    EXPECT_EQ(responder->last().style, ui::Information);
    // Row 2, column 2 of the active sheet holds the card's name, below the header row.
    EXPECT_EQ(wb::readActiveSheet(file("members.xlsx")).cell(2, 2), "Asha");
    QMessageBox saved;
    ui::buildMessageBox(saved, responder->last());
    saved.show();
    QApplication::processEvents();
    savePicture(&saved, QStringLiteral("workbook-saved"));

    // Cancelling the dialog writes nothing and says nothing.
    paneOpened.clear();
    responder->clear();
    // An empty answer stands for a cancelled dialog: only the save dialog box is recorded and
    // nothing is opened.
    responder->answerText(QString());
    exportCardsToWorkbook();
    EXPECT_TRUE(paneOpened.isEmpty());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().kind, ui::BoxKind::SaveFile);
}

}

namespace {

// The file the pane's note names, between its quotes.
QString notedSample(QWidget* pane) {
    // Returns the text between the first and second double quote of the first label starting with
    // the note text, or an empty string if no label does.
    for (const QLabel* label : pane->findChildren<QLabel*>())
        if (label->text().startsWith("Sample Excel file format"))
            return label->text().section('"', 1, 1);
    return {};
}

}

// The sample workbook the pane names lies in the program's folder, where the
// note says, once the databases are made: the card layout on its active
// sheet, with a sample row the import reads, and the books layout after it.
TEST_F(CardImportPaneTest, TheSampleWorkbookThePaneNamesIsInTheProgramsFolder) {
    // The name the pane shows must be the one makeDatabases writes.
    const QString name = notedSample(pane.get());
    ASSERT_EQ(name, QLatin1String(core::SampleWorkbookFile));
    savePicture(pane.get(), QStringLiteral("import-pane-sample"));
    // Before the databases are made the sample is not in the program folder.
    EXPECT_FALSE(QFile::exists(sys::programFile(name)));
    // makeDatabases runs with the install folder set to the build tree, then the override is
    // cleared so later lookups use the default folder.
    sys::setInstallFolderForTesting(QStringLiteral(TOMEVALE_BUILD_TREE));
    const core::MadeDatabases made = core::makeDatabases(sys::programFolder());
    sys::setInstallFolderForTesting({});
    const QString sample = sys::programFile(name);
    EXPECT_EQ(made.sampleWorkbook, sample);
    ASSERT_TRUE(QFile::exists(sample));

    const wb::Sheet sheet = wb::readActiveSheet(sample);
    QStringList headers;
    // Row 1 of the active sheet must hold exactly the card headers, in order.
    for (int c = 1; c <= cardWorkbookHeaders().size(); ++c)
        headers << sheet.cell(1, c);
    EXPECT_EQ(headers, cardWorkbookHeaders());
    QFile bytes(sample);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QByteArray whole = bytes.readAll();
    // The books layout is checked by searching the file's raw bytes for each header text, not by
    // reading a second sheet.
    for (const char* bookHeader : {"Books", "Accession No.", "Withdrawl No", "Publication At", "Call No", "Book ID"})
        EXPECT_TRUE(whole.contains(bookHeader)) << bookHeader;

    type("txtChallanDBPath", sample);
    type("txtTotalRecords", "1");
    responder->answer(ui::Yes);
    importData();
    EXPECT_EQ(responder->last().text, "1 of 1 records successfully fetched");
    // Importing the sample's one row stores one card with the sample's name and group joined by a
    // bar.
    EXPECT_EQ(core::mainDb().scalar("SELECT Name || '|' || GroupName FROM Card").toString(), "Asha Rao|Class 5-A");

    // A school's own copy there is never replaced.
    QFile::remove(sample);
    // The fixture stands for a school's own copy placed at the sample's path.
    ASSERT_TRUE(QFile::copy(Fixtures + "/cards.xls", sample));
    sys::setInstallFolderForTesting(QStringLiteral(TOMEVALE_BUILD_TREE));
    // An empty sampleWorkbook means makeDatabases wrote no sample this time, and the byte
    // comparison below shows the copy is untouched.
    EXPECT_EQ(core::makeDatabases(sys::programFolder()).sampleWorkbook, QString());
    sys::setInstallFolderForTesting({});
    QFile own(sample), fixture(Fixtures + "/cards.xls");
    ASSERT_TRUE(own.open(QIODevice::ReadOnly) && fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), fixture.readAll());
}
