#include "core/Databases.h"
#include "members/CardImportPane.h"
#include "members/CardRecord.h"
#include "platform/ui/MessageBox.h"
#include "platform/workbook/WorkbookReader.h"
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"
#include "support/WorkbookPane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace members;

namespace {

const QString PaneFixtures = QStringLiteral(TOMEVALE_FIXTURES);
QStringList paneOpened;

class CardImportPaneTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        pane = std::make_unique<CardImportPane>(CardImportPane::Hooks{[this] { ++cleared; }, [this] { ++refilled; }});
        pane->show();
        paneOpened.clear();
        wb::setOpenHookForTesting([](const QString& path) { paneOpened << path; return true; });
    }
    void TearDown() override {
        wb::setOpenHookForTesting(nullptr);
        pane.reset();
        ProgramFolderTest::TearDown();
    }
    QLineEdit* box(const char* name) { return mustFind<QLineEdit>(pane.get(), QLatin1String(name)); }
    void type(const char* name, const QString& text) {
        box(name)->clear();
        QTest::keyClicks(box(name), text);
    }
    void importData() { mustFind<QPushButton>(pane.get(), "cmdImportData")->click(); }
    QString copyFixture(const char* name) {
        const QString target = file(QLatin1String(name));
        EXPECT_TRUE(QFile::copy(PaneFixtures + "/" + QLatin1String(name), target));
        return target;
    }
    int cards() { return core::mainDb().scalar(QStringLiteral("SELECT COUNT(*) FROM Card")).toInt(); }

    std::unique_ptr<CardImportPane> pane;
    int cleared = 0;
    int refilled = 0;
};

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

    // An empty path ends the import after the question, without a word.
    box("txtChallanDBPath")->clear();
    responder->answer(ui::Yes);
    importData();
    EXPECT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(cleared, 0);
}

TEST_F(CardImportPaneTest, ImportOfALegacyWorkbookReportsTheCountAndClosesThePane) {
    responder->answerText(copyFixture("cards.xls"));
    mustFind<QPushButton>(pane.get(), "cmdSelectExcelFile")->click();
    EXPECT_EQ(responder->last().kind, ui::BoxKind::OpenFile);
    EXPECT_TRUE(responder->last().defaultText.contains("*.xls"));
    EXPECT_EQ(box("txtChallanDBPath")->text(), file("cards.xls"));

    type("txtTotalRecords", "3");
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

TEST_F(CardImportPaneTest, AFileThatIsNoWorkbookChangesNothing) {
    QFile notes(file("notes.xlsx"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Card No.,Name\n1,Asha\n");
    notes.close();
    for (const QString& path : {file("notes.xlsx"), file("missing.xls")}) {
        SCOPED_TRACE(path.toStdString());
        type("txtChallanDBPath", path);
        type("txtTotalRecords", "2");
        responder->answer(ui::Yes);
        importData();
        const QString title = responder->last().title;
        EXPECT_TRUE(title == "Info No. : 1004" || title == "Info No. : 53") << title.toStdString();
        EXPECT_TRUE(responder->last().text.startsWith(title + "\n"));
        EXPECT_TRUE(responder->last().text.contains(QFileInfo(path).fileName()));
        EXPECT_EQ(responder->last().style, int(ui::OKOnly));
    }
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(cards(), 0);
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(CardImportPaneTest, AFailedImportRestoresThePointerAndHidesTheBar) {
    const QString path = file("bad.xlsx");
    writeSheet(path, {{2, 2, "Good"}, {3, 2, "Bad date"}, {3, 12, "5-March-2024"}});
    type("txtChallanDBPath", path);
    type("txtTotalRecords", "2");
    responder->answer(ui::Yes);
    importData();
    EXPECT_EQ(responder->last().title, "Info No. : 13");
    EXPECT_EQ(cards(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(mustFind<QProgressBar>(pane.get(), "ProgressBar1")->isVisible());
    EXPECT_EQ(refilled, 1);
    EXPECT_TRUE(pane->isVisible());
}

// The box comes as soon as the file is in place, a program opening it or not.
TEST_F(CardImportPaneTest, ExportSavesWhereAskedOpensTheWorkbookAndSaysWhere) {
    Card c;
    c.cardNo = 5;
    c.name = QStringLiteral("Asha");
    addCard(core::mainDb(), c);
    responder->answerText(file("members"));
    exportCardsToWorkbook();
    ASSERT_EQ(responder->boxes.size(), 2);
    EXPECT_EQ(responder->boxes[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(responder->boxes[0].fileName, "Library Cards 05-03-2026.xlsx");
    EXPECT_EQ(paneOpened, QStringList{file("members.xlsx")});
    EXPECT_EQ(responder->last().text, "The workbook has been saved as\n" + QDir::toNativeSeparators(file("members.xlsx")));
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(wb::readActiveSheet(file("members.xlsx")).cell(2, 2), "Asha");
    QMessageBox saved;
    ui::buildMessageBox(saved, responder->last());
    saved.show();
    QApplication::processEvents();
    savePicture(&saved, QStringLiteral("workbook-saved"));

    // Cancelling the dialog writes nothing and says nothing.
    paneOpened.clear();
    responder->clear();
    responder->answerText(QString());
    exportCardsToWorkbook();
    EXPECT_TRUE(paneOpened.isEmpty());
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().kind, ui::BoxKind::SaveFile);
}

}
