/*
 * Drives the library card screen with its real print screens. SetUp stores one group and ten
 * cards, opens the screen and finds its card list. Each test checks rows in that list and then
 * presses a print button. The identity-card button leads to a viewer whose report rows are read
 * field by field. The list button opens a report-file window, which is found among the top-level
 * widgets.
 */
#include "ScreenTest.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "members/CardRecord.h"
#include "members/GroupRecord.h"
#include "platform/db/Recordset.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "printing/PrintingScreens.h"
#include "printing/frmCRViewer.h"

#include <QTreeView>

using namespace members;

namespace {

// The card screen's two print buttons with the real prints behind them.
class CardPrintScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        printing::registerScreens();
        addGroup(db(), {0, QStringLiteral("Students"), 1, 2, 7, QStringLiteral(""), 0, QString()});
        // Cards 501 to 510 are named Member B to Member K, since 'A' + i runs from 'B' at i = 1.
        for (int i = 1; i <= 10; ++i) {
            Card c;
            c.cardNo = 500 + i;
            c.name = QStringLiteral("Member %1").arg(QChar(QLatin1Char('A' + i)));
            c.groupId = 1;
            c.groupName = QStringLiteral("Students");
            addCard(db(), c);
        }
        screen = open("frmLibraryCard");
        list = find<QTreeView>(screen, "LV1");
    }
    // Checks the rows in the order given; the names of the checked rows in list order.
    QStringList checkRows(const QList<int>& rows) {
        QAbstractItemModel* model = list->model();
        for (int row : rows)
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        QStringList names;
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                names << model->index(i, 3).data().toString();
        return names;
    }
    QWidget* screen = nullptr;
    QTreeView* list = nullptr;
};

}

TEST_F(CardPrintScreen, CheckedCardsPrintInListOrder) {
    ASSERT_GE(list->model()->rowCount(), 10);
    const QStringList expected = checkRows({5, 2, 9});
    click(screen, "cmdIdentityCard");
    auto* viewer = qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer")));
    ASSERT_NE(viewer, nullptr);
    const report::RowSource& rows = viewer->CRViewer1->report()->rows();
    // Three checked cards give four report rows; the fourth has an empty name field.
    ASSERT_EQ(rows.count(), 4);
    QStringList printed;
    for (int i = 0; i < 3; ++i)
        printed << rows.value(i, QStringLiteral("T4")).toString();
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(rows.value(3, QStringLiteral("T4")).toString(), QString());

    click(screen, "cmdPrintList");
    QWidget* listWindow = nullptr;
    // If several top-level widgets carry that object name, the last one is kept.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmReportFile"))
            listWindow = w;
    ASSERT_NE(listWindow, nullptr);
    EXPECT_EQ(mustFind<report::ReportPreview>(listWindow, QStringLiteral("CrystalReport1"))->report()->rows().count(), 3);
    // Neither print raised a message box.
    EXPECT_TRUE(responder->boxes.isEmpty());
}

// Names typed with an apostrophe, brackets or "#" are stored and printed on the
// identity card as typed, beside the father's name typed the same way.
TEST_F(CardPrintScreen, TypedNamesAreStoredAndPrintedAsTyped) {
    // The first cmdAdd press starts a new card and the second stores it; typing a group prefix,
    // then Down and Space, picks the matching group from the lvwTemp list.
    click(screen, "cmdAdd");
    type(find(screen, "txtGroupName"), QStringLiteral("Stu"));
    press(find(screen, "txtGroupName"), Qt::Key_Down);
    press(find<QTreeWidget>(screen, "lvwTemp"), Qt::Key_Space);
    type(find(screen, "txtName"), QStringLiteral("Priya D'Souza"));
    type(find(screen, "txtFatherName"), QStringLiteral("Anthony D'Souza"));
    type(find(screen, "txtRollNo"), QStringLiteral("7[B]#2"));
    type(find(screen, "txtRemarks"), QStringLiteral("Charlotte's Web fan"));
    click(screen, "cmdAdd");
    // Storing is expected to show exactly one message box; on failure every box text is printed.
    ASSERT_EQ(responder->boxes.size(), 1) << responder->texts().join(" | ").toStdString();
    const db::Recordset stored(core::mainDb(), QStringLiteral("SELECT * FROM Card WHERE Name = ?"),
                               {QStringLiteral("Priya D'Souza")});
    ASSERT_FALSE(stored.isEmpty());
    // OT11 is the column holding the father's name.
    EXPECT_EQ(stored.text(QStringLiteral("OT11")), QStringLiteral("Anthony D'Souza"));
    EXPECT_EQ(stored.text(QStringLiteral("RollNo")), QStringLiteral("7[B]#2"));
    EXPECT_EQ(stored.text(QStringLiteral("Remarks")), QStringLiteral("Charlotte's Web fan"));

    QAbstractItemModel* model = list->model();
    // The stored card is found in the list by its name in column 3 and checked before printing.
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i, 3).data().toString() == QStringLiteral("Priya D'Souza"))
            model->setData(model->index(i, 0), Qt::Checked, Qt::CheckStateRole);
    click(screen, "cmdIdentityCard");
    auto* viewer = qobject_cast<frmCRViewer*>(ui::openScreen(QStringLiteral("frmCRViewer")));
    ASSERT_NE(viewer, nullptr);
    const report::RowSource& rows = viewer->CRViewer1->report()->rows();
    ASSERT_GE(rows.count(), 1);
    // T4, T5 and T3 carry the name, the father's name and the roll number as typed.
    EXPECT_EQ(rows.value(0, QStringLiteral("T4")).toString(), QStringLiteral("Priya D'Souza"));
    EXPECT_EQ(rows.value(0, QStringLiteral("T5")).toString(), QStringLiteral("Anthony D'Souza"));
    EXPECT_EQ(rows.value(0, QStringLiteral("T3")).toString(), QStringLiteral("7[B]#2"));
}
