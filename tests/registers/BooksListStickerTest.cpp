/*
 * Drives the books list's sticker print against the test database and reads the rows the report
 * sheet was given. The first test ticks three copies out of order and asks for two free positions.
 * It checks that the sheet starts with two empty rows and then holds the ticked copies in list
 * order, each labelled by its OT14 where set and by its accession number otherwise. The second
 * test adds four hundred copies, ticks them all, and reads a WorkWatch to check that the progress
 * window paints steadily, reaches the full count and is gone before the sheet is read.
 */
#include "ListFixture.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "printing/frmReport.h"
#include "support/WorkWatch.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// "Print Sticker" of the books list with the real sheet and Catalogue behind it.
class BooksListStickerTest : public ListScreenTest {};

TEST_F(BooksListStickerTest, ThreeTickedCopiesAfterTwoFreePositions) {
    addBook({{"AccessionNo", "1"}, {"Title", "Atlas"}, {"OT14", "BC-1"}});
    addBook({{"AccessionNo", "2"}, {"Title", "Botany"}});
    addBook({{"AccessionNo", "3"}, {"Title", "Chemistry"}, {"OT14", "bc-3"}});
    addBook({{"AccessionNo", "4"}, {"Title", "Drama"}});
    // The company name is expected back in each sticker's CakeID field, as checked on row 2 below.
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Riverside School Library'");
    printing::registerScreens();
    QWidget* s = open("frmBooksList");
    // Pressing OK fills the list with all four copies in the default accession order.
    mustFind<QPushButton>(s, "cmdOK")->click();
    QAbstractItemModel* model = list(s)->model();
    ASSERT_EQ(model->rowCount(), 4);
    // Ticking rows 3, 0 and 2 in that order still gives stickers in rows 0, 2, 3 order below, so
    // the sheet follows the list rather than the order of ticking.
    for (int row : {3, 0, 2})
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    QLineEdit* blank = mustFind<QLineEdit>(s, "txtBlank");
    // Two free positions come out as rows 0 and 1 with an empty CakeName, so the sheet holds 2 + 3
    // = 5 rows.
    blank->setText("2");
    mustFind<QPushButton>(s, "cmdSticker")->click();

    EXPECT_EQ(core::ReportNo, 2001);
    auto* sheet = qobject_cast<frmReport*>(ui::openScreen("frmReport"));
    ASSERT_NE(sheet, nullptr);
    const report::RowSource& rows = sheet->CRViewer1->report()->rows();
    ASSERT_EQ(rows.count(), 5);
    EXPECT_EQ(rows.value(0, "CakeName").toString(), "");
    EXPECT_EQ(rows.value(1, "CakeName").toString(), "");
    // OT14 is kept exactly as typed: "BC-1" and "bc-3" keep their own case.
    EXPECT_EQ(rows.value(2, "CakeName").toString(), "BC-1");
    EXPECT_EQ(rows.value(3, "CakeName").toString(), "bc-3");
    // Copy 4 has no OT14, so its accession number "4" stands in its place, and OT2 carries its
    // title.
    EXPECT_EQ(rows.value(4, "CakeName").toString(), "4");
    EXPECT_EQ(rows.value(4, "OT2").toString(), "Drama");
    EXPECT_EQ(rows.value(2, "CakeID").toString(), "Riverside School Library");
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// A sheet of many stickers draws a barcode picture for each: its window says
// so, with the share done rising and repainted at least once a second, and
// goes before the sheet shows. Time is the clock service's, five milliseconds
// at each reading, so that the work takes seconds on it.
TEST_F(BooksListStickerTest, ManyStickersShowTheirDrawingAsItGoes) {
    const QStringList titles{"Wings of Fire", "Godan", "Malgudi Days", "Panchatantra", "Gitanjali", "Train to Pakistan"};
    // One transaction commits all four hundred inserts together, so filling the file stays quick.
    db::Transaction tx(core::mainDb());
    // Titles cycle through the six names by i % 6 and take " vol. i", so every title differs.
    for (int i = 1; i <= 400; ++i)
        addBook({{"AccessionNo", QString::number(1000 + i)}, {"Title", titles[i % titles.size()] + QString(" vol. %1").arg(i)}});
    tx.commit();
    printing::registerScreens();
    QWidget* s = open("frmBooksList");
    mustFind<QPushButton>(s, "cmdOK")->click();
    // Select All ticks every filled row, so all 400 copies get a sticker.
    mustFind<QCheckBox>(s, "chkSelectAll")->click();
    qint64 begun = 0;
    qint64 ended = 0;
    // Each reading of the watch's clock moves it on by five milliseconds, so the time measured
    // depends on how often the drawing reads the clock, not on the real machine.
    WorkWatch watch(5);
    watch.picture = "sticker-progress";
    // begun and ended are clock readings taken just before and after the click, and the paint
    // times are compared against them.
    begun = watch.now;
    mustFind<QPushButton>(s, "cmdSticker")->click();
    ended = watch.now;
    EXPECT_TRUE(responder->boxes.isEmpty()) << responder->texts().join("|").toStdString();
    EXPECT_FALSE(ui::WorkProgress::shownForTesting()) << "the window goes with the work";
    auto* sheet = qobject_cast<frmReport*>(ui::openScreen("frmReport"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->CRViewer1->report()->rows().count(), 400);

    ASSERT_FALSE(watch.paintedAt.empty()) << "the drawing showed nothing";
    // More than 2000 ms on the watch's clock means the drawing ran long enough for the one-second
    // paint rule to be tested.
    ASSERT_GT(ended - begun, 2000) << "the drawing took seconds on the clock";
    // The window must first paint within a second of the click.
    EXPECT_LE(watch.paintedAt.front() - begun, 1000);
    // Between the first and last paint, no gap may be longer than 1000 ms.
    EXPECT_LE(watch.longestGap(watch.paintedAt.front(), watch.paintedAt.back()), 1000);
    // The sheet's pages are laid out afterwards, as for any print.
    std::vector<int> drawing;
    // Only the "Drawing the barcode stickers" messages are kept, because the page layout that
    // follows reports through the same watch.
    for (qsizetype i = 0; i < watch.words.size(); ++i)
        if (watch.words[i].startsWith("Drawing the barcode stickers: "))
            drawing.push_back(watch.shares[size_t(i)]);
    // The first message must be a drawing one, so the window speaks before any layout work begins.
    EXPECT_TRUE(watch.words.first().startsWith("Drawing the barcode stickers: ")) << watch.words.join("|").toStdString();
    EXPECT_TRUE(watch.words.contains("Drawing the barcode stickers: 400 of 400")) << watch.words.join("|").toStdString();
    ASSERT_GE(drawing.size(), 2u);
    // Shares that never fall, together with a last share larger than the first, show a count that
    // rises.
    EXPECT_TRUE(std::is_sorted(drawing.begin(), drawing.end())) << watch.words.join("|").toStdString();
    EXPECT_LT(drawing.front(), drawing.back()) << "the share done rises";
}
