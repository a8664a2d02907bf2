/*
 * Drives a shown grid through clicks, double-clicks and hit tests, then checks the resulting row,
 * column and selection and the events the recording listener logged. It also runs FindItem and the
 * filters on a grid that is never shown. Each InputTest starts from GridTest's setup, switches to
 * the fixed font and shows the grid at 400 by 300, so that cellPoint positions fall on painted
 * cells. The FindTest cases build their own grid from empty stored properties and attach no
 * listener.
 */
#include "GridFixture.h"

#include "support/Errors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace grid;

namespace {

class InputTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        useFixedFont();
        grid->resize(400, 300);
        grid->show();
    }
    // The move comes before the press, so the grid sees the mouse arrive before the button goes
    // down; that is why MouseEnter and MouseMove show up in the log. Passing Qt::RightButton gives
    // the right-click used in the check box test.
    void click(const QPoint& at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseMove(grid->viewport(), at);
        QTest::mousePress(grid->viewport(), button, mods, at);
        QTest::mouseRelease(grid->viewport(), button, mods, at);
    }
    // Press, release, double-click, release: the platform's order.
    void doubleClick(const QPoint& at) {
        QTest::mouseMove(grid->viewport(), at);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        // The double-click event is built and sent directly, with the left button as both the
        // cause and the held button, between the first release and the final one.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &dbl);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(InputTest, hitTestsFindColumnsAndRows) {
    fill({0, 0}, {"a\t1", "b\t2"});
    grid->setColWidth(0, 1500);
    grid->setColWidth(1, 1500);
    grid->setShowRowNumbers(true);
    grid->setRedraw(true);
    const auto& lm = grid->layoutMetrics();
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(1, span);
    EXPECT_EQ(grid->ColumnAtX(1), 0);   // the row-number column belongs to the first column
    // Column 1 is the last column, and a point 3 pixels past its right edge still hits it, while a
    // point 5 pixels past it hits nothing.
    EXPECT_EQ(grid->ColumnAtX(float(span.Right + 3)), 1);
    EXPECT_EQ(grid->ColumnAtX(float(span.Right + 5)), -1);
    // A row owns its bottom pixel: header height plus row 0's height is still row 0, and one pixel
    // lower is row 1. The header's own line and a y below both rows give -1.
    const int bottom = lm.HeaderHeight + int(grid->RowHeight(0));
    EXPECT_EQ(grid->RowAtY(float(bottom)), 0);
    EXPECT_EQ(grid->RowAtY(float(bottom + 1)), 1);
    EXPECT_EQ(grid->RowAtY(float(lm.HeaderHeight)), -1);
    EXPECT_EQ(grid->RowAtY(250), -1);
}

TEST_F(InputTest, aPlainClickRaisesItsEventsInOrder) {
    fill({0, 0}, {"a\t1", "b\t2", "c\t3"});
    grid->setRedraw(true);
    click(cellPoint(1, 1));
    // Only the order of event names is compared, so each log entry is cut at its first parenthesis
    // before the noise entries are removed.
    QStringList names;
    for (const QString& e : events.log)
        names << e.section('(', 0, 0);
    names.removeAll("MouseMove");
    names.removeAll("MouseEnter");       // the mouse came over the grid first
    names.removeAll("RequestRowData");   // the repaints' own notices
    EXPECT_EQ(names, (QStringList{"RowColChanged", "SelectionChanged", "MouseDown", "ColumnClick", "MouseUp",
                                  "Click", "CellClick"}));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    // The logged CellClick carries the clicked row and column as its first two arguments.
    EXPECT_TRUE(events.log.contains("CellClick(1,1,0)"));
}

TEST_F(InputTest, selectionByClicksFollowsMultiSelect) {
    struct Case { qint32 multi; Qt::KeyboardModifiers mods; QList<bool> selected; };
    // Row 1 clicked first, then row 3 with the modifiers.
    const Case cases[] = {
        {0, {}, {false, false, false, true}},
        {0, Qt::ControlModifier, {false, false, false, true}},
        {1, {}, {false, false, false, true}},
        {1, Qt::ControlModifier, {false, true, false, true}},
        {1, Qt::ShiftModifier, {false, true, true, true}},
        {2, {}, {false, true, false, true}},
        {2, Qt::ShiftModifier, {false, true, false, true}},
    };
    // Each case refills the grid after Clear, so no selection carries over from the previous case.
    // From the table: mode 0 keeps only the last row whatever the modifiers; mode 1 adds a row
    // with Ctrl and selects the range with Shift; mode 2 adds each clicked row, and Shift makes no
    // range.
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("MultiSelect %1 modifiers %2").arg(c.multi).arg(int(c.mods)).toStdString());
        grid->Clear();
        fill({0}, {"a", "b", "c", "d"});
        grid->setMultiSelect(c.multi);
        grid->setRedraw(true);
        click(cellPoint(1, 0));
        click(cellPoint(3, 0), c.mods);
        for (qint32 r = 0; r < 4; ++r)
            EXPECT_EQ(grid->RowSelected(r), c.selected[r]) << r;
        EXPECT_EQ(grid->Row(), 3);
    }
}

TEST_F(InputTest, rowCheckBoxesToggleWithoutMoving) {
    fill({0}, {"a", "b"});
    grid->setRowCheckBoxes(true);
    grid->setRedraw(true);
    // An x of 4 lands inside row 1's check box at the left edge of the first column.
    const QPoint box(4, cellPoint(1, 0).y());
    click(box);
    EXPECT_TRUE(grid->RowChecked(1));
    EXPECT_EQ(grid->Row(), -1);
    EXPECT_TRUE(events.log.contains("RowCheckToggled(1)"));

    // A right-click on one of several selected rows keeps the selection.
    grid->setMultiSelect(2);
    // Clicks 30 pixels right of the cell centre miss the check box. In mode 2 the two plain clicks
    // select rows 0 and 1 and leave row 1 current, and the right-click on row 0 then changes
    // neither.
    click(cellPoint(0, 0) + QPoint(30, 0));
    click(cellPoint(1, 0) + QPoint(30, 0));
    click(cellPoint(0, 0) + QPoint(30, 0), {}, Qt::RightButton);
    EXPECT_EQ(grid->SelectedCount(), 2);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(InputTest, theSmsListTakesATemplateByDoubleClick) {
    // This listener logs DblClick as usual and then reads the current row's message. The Rows
    // check keeps it from reading a cell when the list is empty.
    struct Panel : RecordingEvents {
        RecordGrid* g = nullptr;
        QString taken;
        void DblClick() override {
            RecordingEvents::DblClick();
            if (g->Rows() != 0)
                taken = g->CellText(g->Row(), 0);
        }
    } panel;
    panel.g = grid.get();
    grid->setEvents(&panel);
    setUpAsSmsList();
    grid->AddItem("Your book is due tomorrow.");
    grid->AddItem("Thank you for returning the book.");
    grid->AddItem("Your fine is pending.");
    grid->ColForceFit();
    grid->setRedraw(true);

    doubleClick(cellPoint(2, 0));
    EXPECT_EQ(panel.count("DblClick"), 1);
    // The selection band moved to the row double-clicked.
    const QPoint band = cellPoint(2, 0) + QPoint(60, 0);
    // The back buffer holds what was painted; masking with 0xFFFFFF compares only the colour
    // channels and ignores alpha.
    EXPECT_EQ(grid->backBuffer().pixel(band) & 0xFFFFFF,
              colors::toQColor(grid->BackColorSel()).rgb() & 0xFFFFFF);
    savePicture(grid->backBuffer(), "sms-list-double-clicked");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(panel.taken, "Your fine is pending.");
    // The click of the double-click is raised once, before DblClick.
    EXPECT_EQ(panel.log.count("Click"), 1);
    EXPECT_LT(panel.log.indexOf("Click"), panel.log.indexOf("DblClick"));

    panel.log.clear();
    // A double-click below the last row hits no row, so no DblClick is raised and row 2 stays
    // current.
    doubleClick(QPoint(100, 250));   // below the rows
    EXPECT_EQ(panel.count("DblClick"), 0);
    EXPECT_EQ(grid->Row(), 2);
    // The grid outlives the local panel until TearDown, so the listener is detached before panel
    // goes out of scope.
    grid->setEvents(nullptr);
}

TEST_F(InputTest, aLockedRowRefusesThePress) {
    fill({0}, {"a", "b"});
    grid->setRowLocked(1, true);
    grid->setRedraw(true);
    // The press on locked row 1 is refused before MouseDown is raised, so no row becomes current.
    click(cellPoint(1, 0));
    EXPECT_EQ(grid->Row(), -1);
    EXPECT_FALSE(events.log.filter("MouseDown").size() > 0);
}

TEST(FindTest, findItemInEveryMode) {
    RecordGrid g;
    g.readProperties(VariantMapStore(), true);
    g.AddColumn("Fruit");
    for (const char* fruit : {"apple", "Banana", "cherry"})
        g.AddItem(fruit);
    struct Case { const char* text; qint32 mode; bool matchCase; qint32 start; qint32 want; };
    // The fields are the text, column 0, mode, case matching, start row and expected row. The
    // cases show that mode 0 needs the whole text and ignores case unless matchCase is set. Modes
    // 2 and 6 find "an" and "RY" within the texts, and modes 1, 4 and 5 match from the start. An
    // empty text finds nothing. A start of 1 skips apple, yet a start of 9, past the last row,
    // still finds row 0.
    const Case cases[] = {
        {"b", 0, false, 0, -1},      {"banana", 0, false, 0, 1}, {"banana", 0, true, 0, -1},
        {"B", 1, false, 0, 1},       {"c", 4, false, 0, 2},      {"bz", 4, false, 0, -1},
        {"an", 2, false, 0, 1},      {"ch", 5, false, 0, 2},     {"RY", 6, false, 0, 2},
        {"pineapples", 6, false, 0, -1}, {"apple", 3, false, 0, -1}, {"apple", 0, false, 1, -1},
        {"", 0, false, 0, -1},       {"apple", 0, false, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 mode %2").arg(c.text).arg(c.mode).toStdString());
        EXPECT_EQ(g.FindItem(c.text, 0, c.mode, c.matchCase, c.start), c.want);
    }
    // With the search column at -1, FindItem with its default column finds nothing.
    g.setSearchColumn(-1);
    EXPECT_EQ(g.FindItem("apple"), -1);
    g.setSearchColumn(0);
    g.setRowVisible(0, false);
    EXPECT_EQ(g.FindItem("apple"), 0);   // hidden rows are searched too
    // Column 4 does not exist in this one-column grid, and FindItem raises error 9 for it.
    EXPECT_EQ(errorNumberOf([&] { g.FindItem("apple", 4); }), 9);
}

TEST(FindTest, filtersNarrowAndLift) {
    RecordGrid g;
    g.readProperties(VariantMapStore(), true);
    g.AddColumn("Fruit");
    for (const char* fruit : {"apple", "Banana", "cherry", "date", "elder"})
        g.AddItem(fruit);
    const auto shown = [&] {
        QStringList out;
        for (qint32 r = 0; r < g.Rows(); ++r)
            if (g.RowVisible(r))
                out << g.CellText(r, 0);
        return out;
    };
    // Mode 2 ignores case here: "a" shows apple, Banana and date. The next filter narrows that
    // set, leaving only Banana.
    g.FilterOn("a", 0, 2);
    EXPECT_EQ(shown(), (QStringList{"apple", "Banana", "date"}));
    g.FilterOn("b", 0, 5);
    EXPECT_EQ(shown(), QStringList{"Banana"});
    // FilterOff with an argument lifts only part of the filtering, leaving apple alone hidden;
    // FilterOff with no argument shows all five rows again.
    g.FilterOff(2);
    EXPECT_EQ(shown(), (QStringList{"Banana", "cherry", "date", "elder"}));
    g.FilterOff();
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(shown().size(), 5);
    g.FilterOn("", 0, 4);
    EXPECT_TRUE(shown().isEmpty());
    g.FilterOff();
    // With a fifth argument of 1 and a text that matches nothing, only apple is left shown.
    g.FilterOn("zzz", 0, 0, false, 1);
    EXPECT_EQ(shown(), QStringList{"apple"});
    g.FilterOff();

    // A bad column is reported after painting has resumed.
    g.setRedraw(true);
    // The bad column raises error 9, but painting stays on: the next AddItem costs exactly one
    // more repaint pass.
    EXPECT_EQ(errorNumberOf([&] { g.FilterOn("a", 7); }), 9);
    const int passes = g.repaintCounts().passes;
    g.AddItem("fig");
    EXPECT_EQ(g.repaintCounts().passes, passes + 1);
}

}
