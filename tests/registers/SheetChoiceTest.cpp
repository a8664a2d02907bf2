// Workbooks that hold a sheet of library cards and a sheet of books (the
// sample beside the program is one): each import pane reads the sheet of its
// own layout, and refuses by name a workbook whose sheet holds the other one.
// Also the exports' word on texts longer than a cell holds.
#include "ListFixture.h"

#include "support/LegacyWorkbook.h"
#include "support/Pictures.h"
#include "support/WorkbookPane.h"
#include "support/XlsxParts.h"

#include "core/Databases.h"
#include "members/CardImportPane.h"
#include "members/CardWorkbook.h"
#include "members/SheetLayouts.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "registers/BookWorkbook.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

const QString SampleWorkbook = QStringLiteral(TOMEVALE_FIXTURES "/../../samples/Items Data Import.xls");

// One sheet as a school fills it in: its tab's name and its rows from row 1.
struct Tab {
    QString name;
    QList<QStringList> rows;
};

QList<QStringList> cardRows(bool headed) {
    QList<QStringList> rows;
    if (headed)
        rows << members::cardWorkbookHeaders();
    rows << QStringList{"5", "Ravi Kumar", "12", "Class 6-B", "Suresh Kumar", "4 Lake View", "Nagpur", "Nagpur",
                        "9822000000", "", "", "31-03-2027", ""};
    return rows;
}

QList<QStringList> bookRows(bool headed) {
    QList<QStringList> rows;
    if (headed)
        rows << registers::bookWorkbookHeaders(QStringLiteral("ISBN"));
    rows << QStringList{"B-7", "Wings of Fire", "A. P. J. Abdul Kalam", "Biography", "Universities Press", "1st",
                        "1999", "180", "1", "Gift", "", "250"};
    return rows;
}

std::string xmlText(const QString& text) { return text.toHtmlEscaped().toStdString(); }

// A package of these sheets (inline texts), the tab `active` active.
void writeXlsx(const QString& path, const QList<Tab>& tabs, int active) {
    using namespace xlsxparts;
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::string workbookRels = rels, sheets;
    Parts parts{
        {"[Content_Types].xml", R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"_rels/.rels", rels + R"(<Relationship Id="rId1" Type=")" + rel + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
    };
    for (int t = 0; t < tabs.size(); ++t) {
        const std::string n = std::to_string(t + 1);
        workbookRels += R"(<Relationship Id="s)" + n + R"(" Type=")" + rel + R"(worksheet" Target="worksheets/sheet)" + n + R"(.xml"/>)";
        sheets += R"(<sheet name=")" + xmlText(tabs[t].name) + R"(" sheetId=")" + n + R"(" r:id="s)" + n + R"("/>)";
        std::string data;
        for (int r = 0; r < tabs[t].rows.size(); ++r) {
            data += "<row r=\"" + std::to_string(r + 1) + "\">";
            for (int c = 0; c < tabs[t].rows[r].size(); ++c)
                if (!tabs[t].rows[r][c].isEmpty())
                    data += R"(<c r=")" + std::string(1, char('A' + c)) + std::to_string(r + 1)
                            + R"(" t="inlineStr"><is><t>)" + xmlText(tabs[t].rows[r][c]) + "</t></is></c>";
            data += "</row>";
        }
        parts.push_back({"xl/worksheets/sheet" + n + ".xml", std::string("<worksheet ") + Ns + "><sheetData>" + data + "</sheetData></worksheet>"});
    }
    parts.push_back({"xl/_rels/workbook.xml.rels", workbookRels + "</Relationships>"});
    parts.push_back({"xl/workbook.xml", std::string("<workbook ") + Ns + R"(><bookViews><workbookView activeTab=")"
                                            + std::to_string(active) + R"("/></bookViews><sheets>)" + sheets + "</sheets></workbook>"});
    ASSERT_TRUE(write(path, parts));
}

// The same as an Excel 97-2003 workbook.
void writeXls(const QString& path, const QList<Tab>& tabs, int active) {
    legacy::Workbook book;
    for (int t = 0; t < tabs.size(); ++t) {
        if (t > 0)
            book.addSheet(tabs[t].name);
        else
            book.nameSheet(tabs[t].name);
        for (int r = 0; r < tabs[t].rows.size(); ++r)
            for (int c = 0; c < tabs[t].rows[r].size(); ++c)
                if (!tabs[t].rows[r][c].isEmpty())
                    book.text(r, c, tabs[t].rows[r][c]);
    }
    book.setActiveTab(active);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(book.file());
}

QString refusal(const QString& sheet, bool cardsPane) {
    const QString held = cardsPane ? QStringLiteral("books") : QStringLiteral("library cards");
    const QString wanted = cardsPane ? QStringLiteral("library cards") : QStringLiteral("books");
    const QString workbook = cardsPane ? QStringLiteral("book workbook") : QStringLiteral("library card workbook");
    return QStringLiteral("The sheet \"%1\" holds %2, not %3:\n"
                          "its first row is the header row of the %4.\n\n"
                          "No sheet of this workbook holds %3, so nothing has been imported.")
        .arg(sheet, held, wanted, workbook);
}

// The box as the person sees it, for looking at.
void saveBoxPicture(const ui::BoxRecord& record, const QString& name) {
    QMessageBox box;
    ui::buildMessageBox(box, record);
    box.show();
    QApplication::processEvents();
    savePicture(&box, name);
}

}

class SheetChoiceTest : public ListScreenTest {
protected:
    void SetUp() override {
        ListScreenTest::SetUp();
        wb::setOpenHookForTesting([](const QString&) { return true; });
        screen = open("frmBooksList");
        // The card screen's pane: the card import is its own.
        cardsPane = std::make_unique<members::CardImportPane>(members::CardImportPane::Hooks{});
        cardsPane->show();
    }
    void TearDown() override {
        wb::setOpenHookForTesting(nullptr);
        cardsPane.reset();
        ListScreenTest::TearDown();
    }
    // Imports one row through the pane; the box it ended with.
    ui::BoxRecord importBooks(const QString& path) {
        importWorkbook(*responder, screen, path, QStringLiteral("1"));
        return responder->last();
    }
    ui::BoxRecord importCards(const QString& path) {
        responder->answerText(path);
        mustFind<QPushButton>(cardsPane.get(), "cmdSelectExcelFile")->click();
        auto* total = mustFind<QLineEdit>(cardsPane.get(), "txtTotalRecords");
        total->clear();
        QTest::keyClicks(total, QStringLiteral("1"));
        responder->answer(ui::Yes);
        mustFind<QPushButton>(cardsPane.get(), "cmdImportData")->click();
        return responder->last();
    }
    QString stored(const char* sql) {
        QStringList rows;
        QSqlQuery q = core::mainDb().query(QLatin1String(sql));
        while (q.next())
            rows << q.value(0).toString();
        return rows.join(QLatin1Char(';'));
    }
    void forget() {
        core::mainDb().execute(QStringLiteral("DELETE FROM Book"));
        core::mainDb().execute(QStringLiteral("DELETE FROM Card"));
    }

    QWidget* screen = nullptr;
    std::unique_ptr<members::CardImportPane> cardsPane;
};

// Each pane, given each workbook, stores its own layout's row or refuses by
// the sheet's name and stores nothing. A sheet without a header row is read
// as the panes always read it: the active one, its first row skipped.
TEST_F(SheetChoiceTest, EachPaneReadsTheSheetOfItsOwnLayout) {
    const QString book = QStringLiteral("Wings of Fire"), card = QStringLiteral("Ravi Kumar");
    const Tab cards{QStringLiteral("Library Cards"), cardRows(true)}, books{QStringLiteral("Books"), bookRows(true)};
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;   // empty: the sample itself
        QString books;   // what the books pane stores (a title), or the refusal
        QString cards;   // what the card pane stores (a name), or the refusal
    };
    const Case cases[] = {
        {"both.xlsx", [&](const QString& p) { writeXlsx(p, {cards, books}, 0); }, book, card},
        {"both-books-active.xlsx", [&](const QString& p) { writeXlsx(p, {cards, books}, 1); }, book, card},
        {"books-first.xlsx", [&](const QString& p) { writeXlsx(p, {books, cards}, 0); }, book, card},
        {"both.xls", [&](const QString& p) { writeXls(p, {cards, books}, 0); }, book, card},
        {"both-books-active.xls", [&](const QString& p) { writeXls(p, {cards, books}, 1); }, book, card},
        {"Items Data Import.xls", {}, QStringLiteral("The Story of Maps"), QStringLiteral("Asha Rao")},
        {"cards-only.xlsx", [&](const QString& p) { writeXlsx(p, {cards}, 0); }, refusal("Library Cards", false), card},
        {"cards-only.xls", [&](const QString& p) { writeXls(p, {cards}, 0); }, refusal("Library Cards", false), card},
        {"books-only.xls", [&](const QString& p) { writeXls(p, {books}, 0); }, book, refusal("Books", true)},
        {"books-only.xlsx", [&](const QString& p) { writeXlsx(p, {Tab{"Stock 2026", books.rows}}, 0); }, book,
         refusal("Stock 2026", true)},
        // Renamed columns: three in four of the headers still tell the layout.
        {"renamed.xlsx",
         [&](const QString& p) {
             Tab renamed = cards;
             renamed.rows[0][0] = "Card Number";
             renamed.rows[0][4] = "Father's Name";
             renamed.rows[0][7] = "District";
             writeXlsx(p, {renamed}, 0);
         },
         refusal("Library Cards", false), card},
        // Headers typed by hand: in capitals, without their closing points,
        // two renamed: still the card list's, so the books pane refuses it.
        {"hand-typed.xlsx",
         [&](const QString& p) {
             Tab typed = cards;
             for (QString& header : typed.rows[0]) {
                 header = header.toUpper();
                 if (header.endsWith('.'))
                     header.chop(1);
             }
             typed.rows[0][4] = "FATHER'S NAME";
             typed.rows[0][7] = "DISTRICT";
             writeXlsx(p, {typed}, 0);
         },
         refusal("Library Cards", false), card},
        // One header of the card list's in place is no card list: the card
        // pane takes the card sheet after it, the books pane reads it unheaded.
        {"one-header.xlsx",
         [&](const QString& p) {
             writeXlsx(p, {Tab{"Notes", {{"Shelf", "Name"}, {"R4", "Mend the atlas"}}}, cards}, 0);
         },
         QStringLiteral("Mend the atlas"), card},
        // No header row: row 1 is skipped unread, as it always was.
        {"no-header.xlsx", [&](const QString& p) { writeXlsx(p, {Tab{"Sheet1", QList<QStringList>{{"my own list"}} + bookRows(false)}}, 0); },
         // The card pane reads the book as a card, but a book's accession
         // number in the card's Card No. is no number: the row is not stored.
         book, QStringLiteral("0 of 1 records successfully fetched\n\nNot stored:\nCard No. B-7 is not a number (sheet row 2)")},
        // Nor is a card's Valid Upto a book's Cost.
        {"blank-first-row.xls", [&](const QString& p) { writeXls(p, {Tab{"Sheet1", QList<QStringList>{{}} + cardRows(false)}}, 0); },
         QStringLiteral("0 of 1 records successfully fetched\n\nNot stored:\nCost 31-03-2027 is not a number (sheet row 2)"), card},
        // The active sheet has no header row: the books pane, finding no
        // sheet of books, reads it; the card pane takes the card sheet.
        {"unheaded-active.xlsx",
         [&](const QString& p) { writeXlsx(p, {Tab{"Sheet1", QList<QStringList>{{}} + bookRows(false)}, cards}, 0); }, book, card},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = SampleWorkbook;
        if (c.write) {
            path = file(QLatin1String(c.name));
            c.write(path);
        }
        forget();
        const bool bookRefused = c.books.startsWith(QLatin1String("The sheet"));
        const ui::BoxRecord afterBooks = importBooks(path);
        if (c.books.startsWith(QLatin1String("0 of"))) {
            EXPECT_EQ(afterBooks.text, c.books);
            EXPECT_EQ(stored("SELECT COUNT(*) FROM Book"), "0");
        } else if (bookRefused) {
            EXPECT_EQ(afterBooks.text, c.books);
            EXPECT_EQ(afterBooks.title, "Import Data");
            EXPECT_EQ(afterBooks.style, int(ui::Exclamation));
            EXPECT_EQ(stored("SELECT COUNT(*) FROM Book"), "0");
            EXPECT_TRUE(mustFind<QGroupBox>(screen, "fraImport")->isVisible());
        } else {
            EXPECT_EQ(afterBooks.text, "1 of 1 records successfully fetched");
            EXPECT_EQ(stored("SELECT Title FROM Book"), c.books);
        }
        EXPECT_EQ(stored("SELECT COUNT(*) FROM Card"), "0");

        const bool cardRefused = c.cards.startsWith(QLatin1String("The sheet")) || c.cards.startsWith(QLatin1String("0 of"));
        const ui::BoxRecord afterCards = importCards(path);
        if (cardRefused) {
            EXPECT_EQ(afterCards.text, c.cards);
            EXPECT_EQ(stored("SELECT COUNT(*) FROM Card"), "0");
            if (c.cards.startsWith(QLatin1String("The sheet"))) {
                EXPECT_EQ(afterCards.style, int(ui::Exclamation));
                EXPECT_TRUE(cardsPane->isVisible());
            }
        } else {
            EXPECT_EQ(afterCards.text, "1 of 1 records successfully fetched");
            EXPECT_EQ(stored("SELECT Name FROM Card"), c.cards);
        }
        cardsPane->show();
    }
}

// The refusal as the books list shows it: the pane stays open over the list
// for another workbook, and the box names the sheet.
TEST_F(SheetChoiceTest, ARefusedWorkbookLeavesThePaneOpenAndSaysWhy) {
    const QString path = file("cards.xlsx");
    writeXlsx(path, {Tab{QStringLiteral("Library Cards"), cardRows(true)}}, 0);
    addBook({{"AccessionNo", "1"}, {"Title", "Atlas"}});
    mustFind<QPushButton>(screen, "cmdOK")->click();
    const ui::BoxRecord box = importBooks(path);
    EXPECT_EQ(box.text, refusal("Library Cards", false));
    EXPECT_EQ(stored("SELECT Title FROM Book"), "Atlas");
    EXPECT_EQ(list(screen)->model()->rowCount(), 1);
    EXPECT_TRUE(mustFind<QGroupBox>(screen, "fraImport")->isVisible());
    screen->resize(1000, 640);
    savePicture(screen, QStringLiteral("books-list-sheet-refused"));
    saveBoxPicture(box, QStringLiteral("books-list-sheet-refused-box"));
}

// A text longer than a cell holds is cut to its 32,767 characters, and the
// export's closing box says how many cells and of which records.
TEST_F(SheetChoiceTest, AnExportThatCutsATextSaysWhichRecords) {
    const QString remarks = QString(40000, QLatin1Char('r'));
    const QString title = QStringLiteral("Kalam ") + QString(39994, QLatin1Char('t'));
    addBook({{"AccessionNo", "B-7"}, {"Title", title}, {"Remarks", remarks}});
    addBook({{"AccessionNo", "B-8"}, {"Title", "Short"}});
    for (int i = 10; i < 32; ++i)
        addBook({{"AccessionNo", QString::number(i)}, {"Remarks", remarks}});
    const QString path = exportWorkbook(*responder, screen, file("books.xlsx"));
    QStringList named{QStringLiteral("Accession No. 10 (sheet row 2): Remarks")};
    for (int i = 11; i < 30; ++i)
        named << QStringLiteral("Accession No. %1 (sheet row %2): Remarks").arg(i).arg(i - 8);
    const QString expected = QStringLiteral("The workbook has been saved as\n") + path +
                             QStringLiteral("\n\n24 texts were longer than a cell holds and keep only their first 32,767 characters:\n") +
                             named.join(QLatin1Char('\n')) + QStringLiteral("\nand 3 more");
    EXPECT_EQ(responder->last().text, expected);
    saveBoxPicture(responder->last(), QStringLiteral("books-export-cut-box"));

    const wb::Sheet sheet = wb::readActiveSheet(path);
    EXPECT_EQ(sheet.cell(24, 1), "B-7");
    EXPECT_EQ(sheet.cell(24, 2), title.first(32767));
    EXPECT_EQ(sheet.cell(24, 16), remarks.first(32767));
    EXPECT_EQ(sheet.cell(25, 2), "Short");

    // One record, two cells; the card export says it alike.
    core::mainDb().execute(QStringLiteral("DELETE FROM Book WHERE AccessionNo <> 'B-7'"));
    exportWorkbook(*responder, screen, file("one.xlsx"));
    EXPECT_TRUE(responder->last().text.endsWith(
        "\n\n2 texts were longer than a cell holds and keep only their first 32,767 characters:\n"
        "Accession No. B-7 (sheet row 2): Title, Remarks"))
        << responder->last().text.toStdString();
    addCard({{"CardNo", 12}, {"Name", "Asha"}, {"Remarks", remarks}});
    responder->answerText(file("cards.xlsx"));
    members::exportCardsToWorkbook();
    EXPECT_TRUE(responder->last().text.endsWith(
        "\n\n1 text was longer than a cell holds and keeps only its first 32,767 characters:\n"
        "Card No. 12 (sheet row 2): Remarks"))
        << responder->last().text.toStdString();
    EXPECT_EQ(wb::readActiveSheet(file("cards.xlsx")).cell(2, 11), remarks.first(32767));

    // Nothing cut, nothing said.
    core::mainDb().execute(QStringLiteral("UPDATE Card SET Remarks = 'short'"));
    responder->answerText(file("cards2.xlsx"));
    members::exportCardsToWorkbook();
    EXPECT_EQ(responder->last().text, QStringLiteral("The workbook has been saved as\n") + file("cards2.xlsx"));
}
