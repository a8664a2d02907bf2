// A long print (the identity cards of many of a school's cards: a barcode
// drawn for each, then the pause before the viewer): what the person clicks or
// types while it runs is refused, never replayed afterwards onto the viewer
// that comes up (its Close stands where the person clicked) or into a second
// print.
#include "CirculationData.h"
#include "WaitFixture.h"

#include "core/Databases.h"
#include "platform/ui/QueryListModel.h"
#include "platform/ui/ScreenRegistry.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

namespace {

QWidget* shownViewer() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmCRViewer") && w->isVisible())
            return w;
    return nullptr;
}

class PrintWaitTest : public WaitTest {};

TEST_F(PrintWaitTest, InputDuringALongPrintIsRefusedAndOnePrintIsShown) {
    const qint64 group = testdata::addGroup("Class 5", 5, 14, 2);
    core::mainDb().execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO Card (CardNo, Name, GroupID, GroupName, RollNo, Contact1, SessionID) "
        "SELECT 1000 + i, 'Reader ' || i, ?, 'Class 5', 'R-' || i, '98765', 0 FROM n",
        {group});
    QWidget* opened = ui::showScreen(QStringLiteral("frmLibraryCard"));
    ASSERT_NE(opened, nullptr);
    QPointer<QWidget> screen = opened;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    auto* list = mustFind<QAbstractItemView>(screen, "LV1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model() && list->model()->rowCount() > 0; }, 60000));
    auto* cards = qobject_cast<ui::QueryListModel*>(list->model());
    ASSERT_NE(cards, nullptr);
    cards->setAllChecked(true);
    auto* print = mustFind<QPushButton>(screen, "cmdIdentityCard");

    // A first print shows where the viewer's Close comes up.
    print->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownViewer() != nullptr; }, 60000));
    QWidget* viewer = shownViewer();
    const QPoint viewerCloseAt = centre(mustFind<QPushButton>(viewer, "cmdClose"));
    mustFind<QPushButton>(viewer, "cmdClose")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownViewer() == nullptr; }, 60000));
    QApplication::setActiveWindow(main);
    workShows = 0;
    viewerShows = 0;

    const QPoint printAt = centre(print);
    drive(
        [&](Person& p) {
            p.click(printAt);
            for (int waited = 0; workShows == 0 && waited < 60000; waited += 10)
                p.pause(10);
            // Where the viewer's Close will be, Print again, then keys, in one go.
            runTool({"xdotool", "mousemove", QString::number(viewerCloseAt.x()), QString::number(viewerCloseAt.y()),
                     "click", "1", "mousemove", QString::number(printAt.x()), QString::number(printAt.y()), "click", "1",
                     "key", "Return", "space"});
            p.sync();
        },
        [&] { return viewerShows > 0 || !seen.empty(); });
    QTest::qWait(1500);   // anything held would have been handed on by now

    EXPECT_EQ(boxTexts(), QStringList{});
    EXPECT_EQ(workShows, 1) << "a second print was started";
    EXPECT_EQ(viewerShows, 1);
    EXPECT_NE(shownViewer(), nullptr) << "the viewer was closed by input made before it came";
    EXPECT_FALSE(screen.isNull());
    expectQuietFile();
}

}
