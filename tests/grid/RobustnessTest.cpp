#include "GridFixture.h"

#include "platform/system/Clock.h"
#include "support/BoxResponder.h"
#include "support/Errors.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <limits>

using namespace grid;

namespace {

constexpr qint32 IntMax = std::numeric_limits<qint32>::max();

// A host whose handlers fail on purpose, the way a careless form's would.
class FailingEvents : public RecordingEvents {
public:
    void RowColChanged() override {
        RecordingEvents::RowColChanged();
        if (failRowColChanged)
            throw AppError(3021, "No current record.");
    }
    bool failRowColChanged = false;
};

// A grid on the screen, taking real keys and clicks, every box answered.
class RobustnessTest : public ShownGridTest {
protected:
    void rows(int n) {
        ShownGridTest::rows(n);
        events.log.clear();
    }
    void click(const QPoint& at) {
        press(at);
        release(at);
    }
    QStringList editEvents() { return events.take().filter(QRegularExpression("^(BeforeEdit|AfterEdit)")); }
    void TearDown() override {
        sys::setClockForTesting({});
        ShownGridTest::TearDown();
    }

    BoxResponder boxes;
    QDateTime now{QDate(2026, 3, 1), QTime(9, 0)};
};

// The three host mistakes that used to end the program from an event handler.
TEST_F(RobustnessTest, deleteWithoutACurrentRowIsRefusedQuietly) {
    rows(3);
    grid->setAllowDelete(true);
    ASSERT_EQ(grid->Row(), -1);
    key(Qt::Key_Delete);
    EXPECT_EQ(grid->Rows(), 3);
    const QStringList log = events.take();
    EXPECT_TRUE(log.contains("KeyDown(46,0)"));
    EXPECT_TRUE(log.filter(QRegularExpression("Delete")).isEmpty()) << "no event for a row that does not exist";
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // With a current row the key deletes as before.
    grid->setRow(1);
    events.log.clear();
    key(Qt::Key_Delete);
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_TRUE(events.log.contains("BeforeDelete(1)"));
}

TEST_F(RobustnessTest, typeAheadOnASearchColumnTheGridDoesNotHaveSearchesNothing) {
    sys::setClockForTesting([this] { return now; });
    rows(3);
    grid->setSearchColumn(5);
    QTest::keyClicks(grid.get(), "r");
    EXPECT_EQ(grid->Row(), -1);
    EXPECT_TRUE(events.log.contains("KeyPress(114)"));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // The typed "r" expires a second later, by the clock the grid reads.
    grid->setSearchColumn(0);
    now = now.addMSecs(1100);
    QTest::keyClicks(grid.get(), "r");
    EXPECT_EQ(grid->Row(), 0);
}

TEST_F(RobustnessTest, aHeaderClickThatFailsIsReportedOnceAndTheGridStaysUsable) {
    rows(4);
    grid->setAllowColumnSort(true);
    // The host stored a sort state the sort cannot take (it is kept, as stored).
    EXPECT_EQ(errorNumberOf([&] { grid->Sort(1, 70000); }), 6);
    boxes.clear();
    click(headerPoint(1));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains("6")) << boxes.texts().first().toStdString();
    EXPECT_TRUE(boxes.texts().first().contains("Overflow")) << boxes.texts().first().toStdString();

    // Painting, keys and another header still work.
    const int passes = grid->repaintCounts().passes;
    grid->setRow(0);
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_GT(grid->repaintCounts().passes, passes);
    click(headerPoint(0));
    EXPECT_EQ(grid->ColSortState(0), 2);
    EXPECT_EQ(boxes.boxes.size(), 1);
}

TEST_F(RobustnessTest, aHostHandlerThatFailsIsReportedOnceAndTheGridStaysUsable) {
    FailingEvents failing;
    grid->setEvents(&failing);
    rows(4);
    failing.failRowColChanged = true;
    click(cellPoint(2, 0));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains("3021"));
    failing.failRowColChanged = false;
    // Painting is not left suspended by the handler that broke off.
    const int passes = grid->repaintCounts().passes;
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_GT(grid->repaintCounts().passes, passes);
    EXPECT_EQ(boxes.boxes.size(), 1);
    grid->setEvents(&events);
}

// The cell check box answers the mouse and Space, as an edit the host may refuse.
TEST_F(RobustnessTest, clickingACellCheckBoxTogglesIt) {
    struct Case {
        const char* name;
        bool allowEdit;
        bool locked;
        bool onTheBox;
        bool cancelBefore;
        bool cancelAfter;
        bool toggles;
        QStringList edits;
    };
    const Case cases[] = {
        {"editable, on the box", true, false, true, false, false, true, {"BeforeEdit(1,0)", "AfterEdit(1,0,True)"}},
        {"beside the box", true, false, false, false, false, false, {}},
        {"AllowEdit off", false, false, true, false, false, false, {}},
        {"locked row", true, true, true, false, false, false, {}},
        {"BeforeEdit cancels", true, false, true, true, false, false, {"BeforeEdit(1,0)"}},
        {"AfterEdit cancels", true, false, true, false, true, false, {"BeforeEdit(1,0)", "AfterEdit(1,0,True)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->ClearAll();
        grid->AddColumn("done", 1500, 4, ColTypeCheckBox);
        grid->AddColumn("what", 1500, 4, ColTypeText);
        for (const char* text : {"0\ta", "0\tb", "1\tc"})
            grid->AddItem(text);
        grid->setRedraw(true);
        grid->setAllowEdit(c.allowEdit);
        grid->setRowLocked(1, c.locked);
        events.cancelBeforeEdit = c.cancelBefore;
        events.cancelAfterEdit = c.cancelAfter;
        events.log.clear();

        // The box sits at the cell's left, vertically centred (alignment 4).
        const QPoint middle = cellPoint(1, 0);
        const qint32 top = grid->RowTop(1), height = qint32(grid->RowHeight(1));
        const qint32 box = grid->layoutMetrics().CheckBoxSize;
        grid::RecordGrid::ColumnSpan span;
        grid->ColumnLeft(0, span);
        const QPoint onBox(span.Left + 1 + box / 2, top + height / 2);
        const QPoint beside(span.Left + 1 + box + 20, middle.y());
        click(c.onTheBox ? onBox : beside);

        EXPECT_EQ(grid->CellChecked(1, 0), c.toggles);
        EXPECT_EQ(grid->CellText(1, 0), c.toggles ? "True" : "0");
        EXPECT_EQ(grid->CellChanged(1, 0), c.toggles);
        EXPECT_EQ(grid->TotalsCol(0), c.toggles ? 0.0 : 1.0) << "True counts -1, as the text it now holds";
        const QStringList log = events.log;
        EXPECT_EQ(log.filter(QRegularExpression("^(BeforeEdit|AfterEdit)")), c.edits);
        if (!c.locked) {
            // The click goes on to select and move as any cell click, after the edit events.
            EXPECT_EQ(grid->Row(), 1);
            const qint64 moved = log.indexOf("RowColChanged");
            EXPECT_GE(moved, 0);
            if (!c.edits.isEmpty()) {
                EXPECT_LT(log.indexOf(QRegularExpression("(AfterEdit|BeforeEdit).*")), moved);
            }
            EXPECT_LT(moved, log.indexOf(QRegularExpression("MouseDown.*")));
        }
        events.cancelBeforeEdit = events.cancelAfterEdit = false;
    }
}

TEST_F(RobustnessTest, spaceTogglesTheCurrentCheckBoxCellLikeAClick) {
    grid->AddColumn("done", 1500, 4, ColTypeCheckBox);
    grid->AddItem("0");
    grid->AddItem("1");
    grid->setRedraw(true);
    grid->setAllowEdit(true);
    grid->RowColSet(1, 0);
    events.log.clear();
    key(Qt::Key_Space);
    EXPECT_FALSE(grid->CellChecked(1, 0));
    EXPECT_EQ(grid->CellText(1, 0), "False");
    EXPECT_TRUE(grid->CellChanged(1, 0));
    EXPECT_EQ(editEvents(), (QStringList{"BeforeEdit(1,0)", "AfterEdit(1,0,False)"}));
    grid->setAllowEdit(false);
    key(Qt::Key_Space);
    EXPECT_FALSE(grid->CellChecked(1, 0));
}

// Rows that replace others start at the top when they fit, whatever ran while
// the grid was empty.
TEST_F(RobustnessTest, rowsThatFitAfterAReplacementAreShownFromTheFirst) {
    struct Trigger {
        const char* name;
        std::function<void(RecordGrid&)> run;
    };
    const Trigger triggers[] = {
        {"VisibleWidth with Redraw off", [](RecordGrid& g) { g.VisibleWidth(); }},
        {"ColForceFit", [](RecordGrid& g) { g.ColForceFit(); }},
        {"a caption", [](RecordGrid& g) { g.setCaption("Templates"); }},
        {"AddRow on a grid without columns", [](RecordGrid& g) { g.ClearAll(); g.AddRow("x"); g.Clear(); g.VisibleWidth(); }},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(t.name);
        grid->ClearAll();
        grid->setCaption(QString());
        rows(60);
        grid->setRow(50);
        ASSERT_GT(grid->RowFirstVisible(), 30);
        grid->Clear();
        t.run(*grid);
        if (grid->Cols() == 0)
            grid->AddColumn("c0", 1000);
        for (int i = 0; i < 3; ++i)
            grid->AddItem(QString("new %1").arg(i));
        grid->setRedraw(true);
        EXPECT_EQ(grid->RowFirstVisible(), 0);
        EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
        // The first row is reachable with the keys.
        grid->setRow(2);
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        EXPECT_EQ(grid->Row(), 0);
        EXPECT_EQ(grid->RowFirstVisible(), 0);
    }
}

// A cell never written (AddRow left it without a text) and a cell written
// empty are the same cell to find, filter, sort and export.
TEST_F(RobustnessTest, aNeverWrittenCellAndAnEmptyCellBehaveAlike) {
    fill({0, 0}, {"a\tx", "b"});   // row 1's second cell was never written
    grid->setCellText(0, 1, QStringLiteral(""));   // row 0's was written empty
    ASSERT_TRUE(grid->tables().cellAt(1, 1).Text.isNull());
    ASSERT_FALSE(grid->tables().cellAt(0, 1).Text.isNull());
    struct Case { qint32 mode; bool shown; };
    // Modes 1, 2, 5 and 6 with an empty text hide nothing; 0 keeps the empty
    // cells; 4 (a first character to match) hides every row.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{4, false}, Case{5, true}, Case{6, true}}) {
        SCOPED_TRACE(c.mode);
        grid->FilterOff();
        grid->FilterOn("", 1, c.mode);
        EXPECT_EQ(grid->RowVisible(0), c.shown);
        EXPECT_EQ(grid->RowVisible(1), c.shown);
        EXPECT_EQ(grid->RowVisible(0), grid->RowVisible(1));
    }
    grid->FilterOff();
    EXPECT_EQ(grid->FindItem("b", 0, 0), 1);
    // Both empty cells sort as equal keys: they keep their order either way.
    grid->Sort(1, 2);
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 1}));
    grid->Sort(1, 1);
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 1}));
}

// Host values at the ends of their types: error 6, nothing changed, and the
// grid still paints (the sanitizer build runs this too).
TEST_F(RobustnessTest, extremeHostValuesRaiseOverflowAndChangeNothing) {
    rows(40);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float width : {1e30f, inf, -inf, nan}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(errorNumberOf([&] { grid->setColWidth(0, width); }), 6);
        EXPECT_EQ(grid->ColWidth(0), 1001.0f);
        EXPECT_EQ(errorNumberOf([&] { grid->AddColumn("wide", width); }), 6);
        EXPECT_EQ(grid->Cols(), 2);
    }
    EXPECT_EQ(boxes.boxes.size(), 0);
    EXPECT_EQ(errorNumberOf([&] { grid->setRowHeight(0, 1e30f); }), 6);
    EXPECT_EQ(errorNumberOf([&] { grid->setSBLargeChange(1, IntMax); }), 6);
    EXPECT_EQ(grid->SBLargeChange(1), 5);

    // Frozen columns without end: the setter says so, every pass goes on painting.
    EXPECT_EQ(errorNumberOf([&] { grid->setFreezeAtCol(IntMax); }), 6);
    grid->Refresh();
    grid->Refresh();
    EXPECT_EQ(grid->backBuffer().size(), grid->viewport()->size());
    grid->setFreezeAtCol(-1);

    // Rows of 100 million pixels: the y of row 39 no longer fits 32 bits.
    grid->ClearAll();
    grid->setMinRowHeight(1500000000);
    rows(40);
    EXPECT_GT(grid->RowHeight(0), 99999999.0f);
    EXPECT_EQ(errorNumberOf([&] { grid->RowTop(39, 0); }), 6);
    grid->Refresh();
    for (qint32 r = 0; r < 40; ++r)
        grid->setRowHeight(r, float(IntMax - 64));
    EXPECT_EQ(errorNumberOf([&] { grid->RowTop(2, 0); }), 6);
    grid->Refresh();
    click(QPoint(cellPoint(0, 0).x(), grid->layoutMetrics().HeaderHeight + 5));
    EXPECT_EQ(grid->Row(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_PageDown);
    EXPECT_NE(grid->Row(), -1);
}

TEST_F(RobustnessTest, formatCellsReachesOnlyTheRowsThatExist) {
    rows(5);
    grid->setRedraw(true);
    // Ranges up to the largest row number: a walk over them would never end.
    grid->FormatCells(0, IntMax, 0, IntMax, 1, "255");
    grid->FormatCells(-IntMax - 1, -5, 0, 0, 4, "65280");
    grid->FormatCells(IntMax - 1, IntMax, 1, 1, 4, "16711680");
    for (qint32 r = 0; r < 5; ++r) {
        EXPECT_EQ(grid->CellBackColor(r, 0), 255);
        EXPECT_EQ(grid->CellBackColor(r, 1), 255);
    }
    // Rows below 0 are the current row (0 when none), rows past the end the last row.
    EXPECT_EQ(grid->CellForeColor(0, 0), 65280);
    EXPECT_EQ(grid->CellForeColor(1, 0), grid->ForeColor());
    EXPECT_EQ(grid->CellForeColor(4, 1), 16711680);
    EXPECT_EQ(grid->CellForeColor(3, 1), grid->ForeColor());
    EXPECT_EQ(errorNumberOf([&] { grid->FormatCellsAlignment(0, IntMax, 0, 0, 1); }), 9);
    EXPECT_EQ(grid->CellAlignment(0, 0), 4) << "a range beyond the rows changes nothing";
}

// Results that would be faults taken literally, built the sound way.
TEST_F(RobustnessTest, removingTheLastRowKeepsAnotherCurrentRowOnItsRecord) {
    rows(5);
    grid->setRow(2);
    grid->RemoveRow(4);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->CellText(grid->Row(), 0), "row 2");
    // The current row itself, last: the row above becomes current.
    grid->setRow(3);
    grid->RemoveRow(3);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(RobustnessTest, aLockedRowIsNotMadeCurrentBySettingRow) {
    rows(5);
    grid->setRow(1);
    grid->setRowLocked(3, true);
    events.log.clear();
    grid->setRow(3);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_FALSE(grid->RowSelected(3));
    EXPECT_TRUE(grid->RowSelected(1));
    EXPECT_TRUE(events.log.filter(QRegularExpression("^(RowColChanged|SelectionChanged)")).isEmpty());
    // A sort takes a locked current row along to its new place.
    grid->setRowLocked(3, false);
    grid->setRow(3);
    grid->setRowLocked(3, true);
    grid->Sort(1, 1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->CellText(grid->Row(), 0), "row 3");
}

}
