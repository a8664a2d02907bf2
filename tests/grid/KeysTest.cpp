/*
 * Sends real key clicks to a shown grid of text and number rows and checks the current row, the
 * selection, the rows inserted or deleted and the logged key events. KeysTest's TearDown clears
 * the test clock that the type-ahead case installs before it detaches the listener. This keeps a
 * frozen clock from leaking into later tests.
 */
#include "GridFixture.h"

#include "platform/system/Clock.h"

#include <QTest>

using namespace grid;

namespace {

class KeysTest : public ShownGridTest {
protected:
    void TearDown() override {
        sys::setClockForTesting({});
        GridTest::TearDown();
    }
};

TEST_F(KeysTest, shiftHomeSelectsUpToTheCurrentRow) {
    rows(8);
    grid->setMultiSelect(1);
    grid->setRow(5);
    events.log.clear();
    // In mode 1, Shift+Home selects from current row 5 up to row 0 and makes row 0 current.
    key(Qt::Key_Home, Qt::ShiftModifier);
    for (qint32 r = 0; r < 8; ++r)
        EXPECT_EQ(grid->RowSelected(r), r <= 5) << r;
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_TRUE(events.log.contains("SelectionChanged"));

    // In mode 0 the same keys move to row 0 and select only that row.
    grid->setMultiSelect(0);
    grid->setRow(5);
    key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedCount(), 1);
    EXPECT_TRUE(grid->RowSelected(0));
}

TEST_F(KeysTest, ctrlASelectsEverythingOnlyInMultiSelectTwo) {
    rows(4);
    grid->setRow(1);
    grid->setMultiSelect(1);
    // In mode 1, Ctrl+A leaves the single selected row as it is; only mode 2 selects all four
    // rows.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedCount(), 1);
    grid->setMultiSelect(2);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedCount(), 4);
}

TEST_F(KeysTest, insertAndDelete) {
    grid->AddColumn("a");
    grid->setAllowInsert(true);
    grid->setAllowDelete(true);
    grid->setRedraw(true);
    events.log.clear();
    // Insert on an empty one-column grid appends row 0, raises AfterInsert for it and marks it as
    // added.
    key(Qt::Key_Insert);
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_TRUE(events.log.contains("AfterInsert(0)"));
    EXPECT_EQ(grid->Row(), -1);   // the final move is made with the row the grid had on entry
    EXPECT_TRUE(grid->RowAdded(0));

    grid->Clear();
    rows(3);
    grid->setAllowDelete(true);
    grid->setRow(2);
    key(Qt::Key_Delete);
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->Row(), -1);   // the last row is gone and none is current
    grid->setRow(0);
    // Deleting row 0 moves the old row 1 up, and that row becomes current and selected.
    key(Qt::Key_Delete);
    EXPECT_EQ(grid->CellText(0, 0), "row 1");
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_TRUE(grid->RowSelected(0));
}

TEST_F(KeysTest, deleteInCellModeClearsAndMarksTheCell) {
    rows(3);
    grid->setAllowDelete(true);
    // Focus rect mode 2 makes Delete act on the current cell instead of the row.
    grid->setFocusRectMode(2);
    grid->setRow(1);
    grid->setCol(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(grid->CellText(1, 1), "");
    EXPECT_TRUE(grid->CellChanged(1, 1));
    EXPECT_TRUE(grid->RowChanged(1));
    EXPECT_TRUE(grid->CellsChanged());
    // The number column held 0, 1 and 2; clearing row 1's value leaves a total of 0 + 2.
    EXPECT_DOUBLE_EQ(grid->TotalsCol(1), 0 + 2);
}

TEST_F(KeysTest, pageDownMovesTheViewNotTheCell) {
    rows(40);
    grid->setRow(0);
    events.log.clear();
    // PageDown scrolls the view, so the first visible row moves while the current row stays at 0.
    key(Qt::Key_PageDown);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_GT(grid->RowFirstVisible(), 0);
    // The KeyDown event carries the key as it came.
    EXPECT_TRUE(events.log.contains("KeyDown(34,0)"));
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_TRUE(events.log.contains("KeyDown(40,0)"));
}

TEST_F(KeysTest, typeAheadJoinsKeysWithinASecond) {
    QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
    // The grid reads the time through this clock, so the captured now sets the gaps between keys.
    // A 500 ms gap joins "a" and "v" into "av", 1500 ms starts over with "b", and 300 ms joins
    // "bl".
    sys::setClockForTesting([&] { return now; });
    fill({0}, {"apple", "avocado", "banana", "blueberry"});
    grid->setRedraw(true);
    QTest::keyClicks(grid.get(), "a");
    EXPECT_EQ(grid->Row(), 0);
    now = now.addMSecs(500);
    QTest::keyClicks(grid.get(), "v");
    EXPECT_EQ(grid->Row(), 1);   // "av"
    now = now.addMSecs(1500);
    QTest::keyClicks(grid.get(), "b");
    EXPECT_EQ(grid->Row(), 2);   // "b" alone
    now = now.addMSecs(300);
    QTest::keyClicks(grid.get(), "l");
    EXPECT_EQ(grid->Row(), 3);   // "bl"
}

TEST_F(KeysTest, aGridLoadedDisabledTakesTypingOnceEnabled) {
    RecordGrid g;
    RecordingEvents log;
    g.setEvents(&log);
    // The grid is loaded with Enabled false and then enabled; the KeyPress for "x" still reaches
    // the listener, carrying the character's code.
    g.readProperties(VariantMapStore({{"Enabled", false}}), true);
    g.show();
    g.setEnabled(true);
    QTest::keyClicks(&g, "x");
    EXPECT_TRUE(log.log.contains(QString("KeyPress(%1)").arg(int('x'))));
    // Locals are destroyed in reverse order, so g outlives log; the listener is detached before
    // log goes.
    g.setEvents(nullptr);
}

}
