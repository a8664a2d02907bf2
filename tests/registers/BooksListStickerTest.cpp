#include "ListFixture.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"
#include "printing/PrintingScreens.h"
#include "printing/frmReport.h"

#include <QAbstractItemModel>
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
    core::mainDb().execute("UPDATE Company SET CompanyName = 'Riverside School Library'");
    printing::registerScreens();
    QWidget* s = open("frmBooksList");
    mustFind<QPushButton>(s, "cmdOK")->click();
    QAbstractItemModel* model = list(s)->model();
    ASSERT_EQ(model->rowCount(), 4);
    for (int row : {3, 0, 2})
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    QLineEdit* blank = mustFind<QLineEdit>(s, "txtBlank");
    blank->setText("2");
    mustFind<QPushButton>(s, "cmdSticker")->click();

    EXPECT_EQ(core::ReportNo, 2001);
    auto* sheet = qobject_cast<frmReport*>(ui::openScreen("frmReport"));
    ASSERT_NE(sheet, nullptr);
    const report::RowSource& rows = sheet->CRViewer1->report()->rows();
    ASSERT_EQ(rows.count(), 5);
    EXPECT_EQ(rows.value(0, "CakeName").toString(), "");
    EXPECT_EQ(rows.value(1, "CakeName").toString(), "");
    EXPECT_EQ(rows.value(2, "CakeName").toString(), "BC-1");
    EXPECT_EQ(rows.value(3, "CakeName").toString(), "bc-3");
    EXPECT_EQ(rows.value(4, "CakeName").toString(), "4");
    EXPECT_EQ(rows.value(4, "OT2").toString(), "Drama");
    EXPECT_EQ(rows.value(2, "CakeID").toString(), "Riverside School Library");
    EXPECT_TRUE(responder->boxes.isEmpty());
}
