#include "GridFixture.h"

#include "support/BoxResponder.h"

#include "grid/GridText.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <functional>

using namespace grid;

namespace {

// Drops go to the grid's window as the platform delivers them.
class DragTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        useFixedFont();
        grid->resize(420, 300);
        grid->show();
    }
    QWidget* view() const { return grid->viewport(); }
    // The right border of a display position, and the bottom border of a row.
    int columnBorder(qint32 pos) const {
        RecordGrid::ColumnSpan span;
        grid->ColumnLeft(pos, span);
        return span.Right;
    }
    int rowBorder(qint32 row) const { return grid->RowTop(row) + int(grid->RowHeight(row)); }

    void drop(const QPoint& at, const QString& text) {
        QMimeData data;
        data.setText(text);
        // The drag enters first: that makes the grid the drop's target.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(view(), &enter);
        QDropEvent e(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(view(), &e);
    }
    Qt::CursorShape pointer() const { return view()->cursor().shape(); }
    QStringList named(const QString& name) const { return events.log.filter(QRegularExpression("^" + name + "\\(")); }
    // The hover wait runs out now.
    void fireHoverWait() {
        QTimer* timer = grid->toolTipTimer();
        ASSERT_TRUE(timer->isActive());
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
};

TEST_F(DragTest, theBorderScanChoosesThePointer) {
    fill({0, 0, 0}, {"a\tb\tc", "d\te\tf", "g\th\ti"});
    grid->setAllowColumnResizing(true);
    grid->setAllowRowResizing(true);
    grid->setCellHandPointer(1, 1, true);
    grid->setRedraw(true);
    const int header = grid->layoutMetrics().HeaderHeight / 2;
    struct Case { const char* what; QPoint at; Qt::CursorShape want; };
    const int border = columnBorder(1);
    const int bottom = rowBorder(0);
    const int inCol1 = cellPoint(0, 1).x();
    const Case cases[] = {
        {"header, 3 left of a border", {border - 3, header}, Qt::SizeHorCursor},
        {"header, 3 right of a border", {border + 3, header}, Qt::SizeHorCursor},
        {"header, 4 right of a border", {border + 4, header}, Qt::ArrowCursor},
        {"header, 4 left of a border", {border - 4, header}, Qt::ArrowCursor},
        {"below the rows, on a border", {border + 1, 280}, Qt::SizeHorCursor},
        {"a row, on a column border", {border, cellPoint(2, 1).y()}, Qt::ArrowCursor},
        {"row border, 3 above", {inCol1, bottom - 3}, Qt::SizeVerCursor},
        {"row border, 3 below, over a hand cell", {inCol1, bottom + 3}, Qt::SizeVerCursor},
        {"row border, 4 below", {inCol1, bottom + 4}, Qt::PointingHandCursor},
        {"middle of a plain cell", cellPoint(2, 2), Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        move(c.at);
        EXPECT_EQ(pointer(), c.want);
    }

    // Without the properties no border is found.
    grid->setAllowColumnResizing(false);
    grid->setAllowRowResizing(false);
    move({border, header});
    EXPECT_EQ(pointer(), Qt::ArrowCursor);
    move({cellPoint(2, 2).x(), rowBorder(1)});
    EXPECT_EQ(pointer(), Qt::ArrowCursor);
}

TEST_F(DragTest, aColumnBorderDragsToFivePixelsAtLeast) {
    fill({0, 0, 0}, {"a\tb\tc", "d\te\tf"});
    grid->setAllowColumnResizing(true);
    grid->setRedraw(true);
    const int header = grid->layoutMetrics().HeaderHeight / 2;
    const int before = grid->tables().column(1).WidthPx;
    const int border = columnBorder(1);
    const int left = border - before;   // where the column starts
    move({border + 2, header});
    ASSERT_EQ(pointer(), Qt::SizeHorCursor);
    events.log.clear();
    press({border + 2, header});
    // The grab point stays 2 pixels right of the border while dragging.
    move({left + 4 + 2, header}, Qt::LeftButton);
    EXPECT_EQ(grid->tables().column(1).WidthPx, before);
    EXPECT_TRUE(named("ColumnSizeChanged").isEmpty());
    move({left + 5 + 2, header}, Qt::LeftButton);
    EXPECT_EQ(grid->tables().column(1).WidthPx, 5);
    EXPECT_FLOAT_EQ(grid->ColWidth(1), 75.0f);   // twips, 15 a pixel
    move({left + 90 + 2, header}, Qt::LeftButton);
    EXPECT_EQ(grid->tables().column(1).WidthPx, 90);
    EXPECT_FLOAT_EQ(grid->ColWidth(1), 1350.0f);
    EXPECT_EQ(named("ColumnSizeChanged"), (QStringList{"ColumnSizeChanged(1,0)", "ColumnSizeChanged(1,0)"}));
    savePicture(grid->backBuffer(), "drag-column-resized");
    release({left + 90 + 2, header});
    // Ending a resize clicks nothing.
    EXPECT_TRUE(named("ColumnClick").isEmpty());
    EXPECT_EQ(named("MouseUp").size(), 1);
    // The next columns moved with the border.
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(2, span);
    EXPECT_EQ(span.Left, left + 90);
}

// A step of a mouse move that fails with the program's own error is skipped and
// the move goes on; any other failure is a fault, shown once and not swallowed.
TEST_F(DragTest, aFailingStepIsSkippedOnlyForTheProgramsOwnError) {
    struct FailingResize : RecordingEvents {
        std::function<void()> fail;
        void ColumnSizeChanged(qint32 Col, qint32 MoveControl) override {
            RecordingEvents::ColumnSizeChanged(Col, MoveControl);
            fail();
        }
    };
    struct Case { const char* name; std::function<void()> fail; int boxes; int moveEvents; const char* shown = ""; };
    const Case cases[] = {
        {"the program's own error", [] { throw AppError(9, "Subscript out of range"); }, 0, 1},
        {"anything else", [] { throw std::runtime_error("unexpected fault"); }, 1, 0, "unexpected fault"},
        {"not even an exception", [] { throw 42; }, 1, 0, "An unknown error occurred."},
    };
    fill({0, 0}, {"a\tb", "c\td"});
    grid->setAllowColumnResizing(true);
    grid->setRedraw(true);
    const int header = grid->layoutMetrics().HeaderHeight / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingResize failing;
        failing.fail = c.fail;
        grid->setEvents(&failing);
        BoxResponder boxes;
        const int border = columnBorder(0);
        move({border + 2, header});
        press({border + 2, header});
        failing.log.clear();
        move({border + 30, header}, Qt::LeftButton);
        EXPECT_EQ(failing.log.filter("ColumnSizeChanged").size(), 1);
        EXPECT_EQ(failing.log.filter("MouseMove").size(), c.moveEvents);
        ASSERT_EQ(boxes.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_TRUE(boxes.last().text.contains(c.shown)) << boxes.last().text.toStdString();
        }
        release({border + 30, header});
        grid->setEvents(&events);
    }
}

TEST_F(DragTest, aBorderLeftBehindIsNotDragged) {
    fill({0, 0}, {"a\tb", "c\td", "e\tf", "g\th"});
    grid->setAllowColumnResizing(true);
    grid->setAllowRowResizing(true);
    grid->setMultiSelect(1);
    grid->setRedraw(true);
    const int width = grid->tables().column(0).WidthPx;
    // Rest on a column border in the header, then go down onto the rows: a drag
    // there selects rows.
    move({columnBorder(0), grid->layoutMetrics().HeaderHeight / 2});
    ASSERT_EQ(pointer(), Qt::SizeHorCursor);
    move(cellPoint(1, 0));
    drag({cellPoint(1, 0), cellPoint(2, 0), cellPoint(3, 0)});
    EXPECT_EQ(grid->tables().column(0).WidthPx, width);
    EXPECT_EQ(grid->SelectedCount(), 3);
    // Rest on the last row's bottom border, then press below the rows: no row
    // is resized or selected.
    const int height = int(grid->RowHeight(3));
    const QPoint border(cellPoint(3, 0).x(), rowBorder(3) - 2);
    move(border);
    ASSERT_EQ(pointer(), Qt::SizeVerCursor);
    const QPoint below(border.x(), rowBorder(3) + 40);
    move(below);
    drag({below, below + QPoint(0, 30)});
    EXPECT_EQ(int(grid->RowHeight(3)), height);
    EXPECT_EQ(grid->SelectedCount(), 3);
}

TEST_F(DragTest, theHeaderUnderTheMouseLooksHot) {
    fill({0, 0}, {"a\tb"});
    grid->setAllowColumnSort(true);
    grid->setRedraw(true);
    QList<int> tops;
    grid->setTextSink([&](const QString& text, const QRect& rect, qint32) {
        if (text == "c1")
            tops << rect.top();
    });
    move(headerPoint(0));
    move(headerPoint(1));   // hot: its text one pixel up
    move(cellPoint(0, 1));  // below the header: normal again
    grid->setTextSink({});
    ASSERT_GE(tops.size(), 3);
    const int normal = tops.front();
    EXPECT_TRUE(tops.contains(normal - 1));
    EXPECT_EQ(tops.back(), normal);
}

TEST_F(DragTest, aRowBorderDragsAboveTheDefaultHeightOnly) {
    fill({0, 0}, {"a\tb", "c\td", "e\tf"});
    grid->setAllowRowResizing(true);
    grid->setRedraw(true);
    const int def = grid->defaultRowHeight();
    const int top = grid->RowTop(1);
    const int x = cellPoint(1, 0).x();
    move({x, rowBorder(1) - 1});
    ASSERT_EQ(pointer(), Qt::SizeVerCursor);
    press({x, rowBorder(1) - 1});
    // The grab point is 1 pixel above the border.
    move({x, top + def - 1}, Qt::LeftButton);
    EXPECT_EQ(int(grid->RowHeight(1)), def);
    move({x, top + def + 1 - 1}, Qt::LeftButton);
    EXPECT_EQ(int(grid->RowHeight(1)), def + 1);
    move({x, top + 3 - 1}, Qt::LeftButton);
    EXPECT_EQ(int(grid->RowHeight(1)), def + 1);
    move({x, top + 40 - 1}, Qt::LeftButton);
    EXPECT_EQ(int(grid->RowHeight(1)), 40);
    release({x, top + 40 - 1});
    EXPECT_EQ(grid->RowTop(2), top + 40);
    EXPECT_TRUE(named("ColumnSizeChanged").isEmpty());
}

TEST_F(DragTest, aHeaderDraggedOntoAnotherSwapsOrMovesIt) {
    struct Case { bool swap; bool move; qint32 to; QList<qint32> order; QStringList changed; };
    const Case cases[] = {
        {true, false, 4, {0, 4, 2, 3, 1, 5}, {"ColumnOrderChanged(4,1)"}},
        {true, true, 4, {0, 4, 2, 3, 1, 5}, {"ColumnOrderChanged(4,1)"}},   // swapping wins
        {false, true, 4, {0, 2, 3, 4, 1, 5}, {"ColumnOrderChanged(4,1)"}},
        {true, false, 1, {0, 1, 2, 3, 4, 5}, {"ColumnOrderChanged(1,1)"}},
        {false, true, 1, {0, 1, 2, 3, 4, 5}, {}},
    };
    // Loading again at run time reports the window as handled already, in a box.
    BoxResponder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("swap %1 move %2 onto %3").arg(c.swap).arg(c.move).arg(c.to).toStdString());
        // The setters make the two exclusive; stored properties may have both.
        grid->readProperties(VariantMapStore({{"ColumnSwap", c.swap}, {"ColumnDrag", c.move}}), true);
        grid->ClearAll();
        grid->Clear();
        for (int i = 0; i < 6; ++i)
            grid->AddColumn(QString("H%1").arg(i), 900);
        grid->AddItem("0\t1\t2\t3\t4\t5");
        grid->AddItem("a\tb\tc\td\te\tf");
        grid->setRedraw(true);
        events.log.clear();
        const QPoint from = headerPoint(1), to = headerPoint(c.to);
        move(from);
        drag({from, from + QPoint(12, 0), to});
        EXPECT_EQ(columnOrder(), c.order);
        EXPECT_EQ(named("ColumnOrderChanged"), c.changed);
        EXPECT_EQ(grid->CellText(1, columnOrder()[size_t(1)]), QString(QChar('a' + columnOrder()[size_t(1)])));
    }
}

TEST_F(DragTest, aHeaderBeingDraggedIsPaintedUnderTheMouse) {
    for (int i = 0; i < 4; ++i)
        grid->AddColumn(QString("Heading %1").arg(i), 1300);
    for (int r = 0; r < 6; ++r)
        grid->AddItem(QString("r%1 a\tr%1 b\tr%1 c\tr%1 d").arg(r));
    grid->setAllowColumnSwap(true);
    grid->setRedraw(true);
    const QPoint from = headerPoint(0);
    move(from);
    press(from);
    move(from + QPoint(5, 0), Qt::LeftButton);
    move(from + QPoint(50, 0), Qt::LeftButton);
    // The dragged header's text now starts about 50 pixels right of its own place.
    QStringList drawn;
    grid->setTextSink([&](const QString& text, const QRect& rect, qint32) {
        if (text == "Heading 0")
            drawn << QString::number(rect.left());
    });
    move(from + QPoint(60, 0), Qt::LeftButton);
    grid->setTextSink({});
    // At the place of the last move, at its own place when the header row is
    // laid out again, and at the place of this move.
    ASSERT_EQ(drawn.size(), 3);
    EXPECT_EQ(drawn[0].toInt() - drawn[1].toInt(), 50);
    EXPECT_EQ(drawn[2].toInt() - drawn[1].toInt(), 60);
    savePicture(grid->backBuffer(), "drag-header-being-dragged");
    release(from + QPoint(60, 0));
    EXPECT_EQ(columnOrder(), (QList<qint32>{1, 0, 2, 3}));
}

TEST_F(DragTest, headerClicksCycleTheSort) {
    fill({0, 1}, {"pear\t2", "Apple\t1", "fig\t2", "apple\t1", "Fig\t1"});
    grid->setAllowColumnSort(true);
    grid->setRedraw(true);
    const auto clickHeader = [&](qint32 pos, Qt::KeyboardModifiers mods = {}) {
        move(headerPoint(pos));
        press(headerPoint(pos), mods);
        release(headerPoint(pos), mods);
    };
    // The same grid sorted by direct calls: what each click amounts to.
    RecordGrid reference;
    reference.readProperties(VariantMapStore(), true);
    reference.AddColumn("c0");
    reference.AddColumn("c1", 1000, 4, 1);
    for (const char* row : {"pear\t2", "Apple\t1", "fig\t2", "apple\t1", "Fig\t1"})
        reference.AddItem(row);
    const auto referenceIndex = [&] {
        const auto& t = reference.tables();
        return QList<qint32>(t.RowIndex.begin(), t.RowIndex.begin() + (t.RowCount + 1));
    };
    struct Step {
        qint32 pos;
        Qt::KeyboardModifiers mods;
        std::function<void()> call;
        qint32 state;   // of the clicked column afterwards
        qint32 sort1;
        qint32 sort2;
    };
    const Step steps[] = {
        {0, {}, [&] { reference.Sort(0); }, 2, 0, -1},                      // ascending
        {0, {}, [&] { reference.Sort(0); }, 1, 0, -1},                      // descending
        {0, {}, [&] { reference.Sort(0); }, 0, -1, -1},                     // the stored order
        {1, Qt::ControlModifier, [&] { reference.Sort(1); }, 2, 1, -1},     // Ctrl with no primary: a primary
        {0, Qt::ControlModifier, [&] { reference.Sort(1, 2, 0, -1); }, 2, 1, 0},   // Ctrl: the secondary
        {0, Qt::ControlModifier, [&] { reference.Sort(1, 2, 0, -1); }, 2, 1, 0},   // again: unchanged
        {1, {}, [&] { reference.Sort(1, -1, 0, 2); }, 1, 1, 0},             // the primary turns, the secondary stays
        {0, {}, [&] { reference.Sort(0, 2); }, 2, 0, -1},   // a new primary starts over, ascending
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(QString("header %1 ctrl %2").arg(st.pos).arg(int(st.mods)).toStdString());
        events.log.clear();
        clickHeader(st.pos, st.mods);
        st.call();
        EXPECT_EQ(rowIndex(), referenceIndex());
        EXPECT_EQ(grid->tables().column(st.pos).SortState, st.state);
        EXPECT_EQ(grid->sortColumn1(), st.sort1);
        EXPECT_EQ(grid->sortColumn2(), st.sort2);
        EXPECT_EQ(named("ColumnClick"), QStringList{QString("ColumnClick(%1)").arg(st.pos)});
        EXPECT_EQ(events.count("SortComplete"), 1);
    }
    // Ascending by the text column reads a, a, f, f, p.
    clickHeader(1);
    clickHeader(0);
    QStringList lower;
    for (const QString& t : shownTexts())
        lower << t.toLower();
    EXPECT_EQ(lower, (QStringList{"apple", "apple", "fig", "fig", "pear"}));

    // A column moved to another place is still sorted by its own index.
    BoxResponder boxes;   // loading again at run time reports the window as handled already
    grid->readProperties(VariantMapStore({{"ColumnSwap", true}, {"ColumnSort", true}}), true);
    grid->ClearAll();
    grid->Clear();
    fill({0, 1}, {"b\t3", "a\t1", "c\t2"});
    grid->setRedraw(true);
    move(headerPoint(1));
    drag({headerPoint(1), headerPoint(1) + QPoint(10, 0), headerPoint(0)});
    ASSERT_EQ(columnOrder(), (QList<qint32>{1, 0}));
    clickHeader(0);
    EXPECT_EQ(grid->sortColumn1(), 1);
    EXPECT_EQ(rowIndex(), (QList<qint32>{1, 2, 0}));
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(DragTest, aReleaseOverALockedRowEndsTheDragWithAColumnClickOnly) {
    for (int i = 0; i < 4; ++i)
        grid->AddColumn(QString("H%1").arg(i), 900);
    for (int r = 0; r < 4; ++r)
        grid->AddItem("a\tb\tc\td");
    grid->setRowLocked(2, true);
    grid->setAllowColumnSwap(true);
    grid->setRedraw(true);
    events.log.clear();
    const QPoint from = headerPoint(1);
    move(from);
    drag({from, from + QPoint(10, 0), cellPoint(2, 3)});
    EXPECT_EQ(named("ColumnClick"), QStringList{"ColumnClick(3)"});
    EXPECT_TRUE(named("MouseUp").isEmpty());
    EXPECT_TRUE(named("ColumnOrderChanged").isEmpty());
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2, 3}));
    // The dragged header is let go: a later click on another header swaps nothing.
    events.log.clear();
    move(headerPoint(3));
    press(headerPoint(3));
    release(headerPoint(3));
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2, 3}));
    EXPECT_EQ(named("ColumnClick"), QStringList{"ColumnClick(3)"});
    EXPECT_EQ(named("MouseUp").size(), 1);
}

TEST_F(DragTest, dragSelectFromRowTwoToSix) {
    struct Case { qint32 multi; QList<qint32> selected; };
    const Case cases[] = {{1, {2, 3, 4, 5, 6}}, {2, {2, 3, 4, 5, 6}}, {0, {6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("MultiSelect %1").arg(c.multi).toStdString());
        grid->Clear();
        fill({0}, {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
        grid->setMultiSelect(c.multi);
        grid->setRedraw(true);
        move(cellPoint(2, 0));
        drag({cellPoint(2, 0), cellPoint(4, 0), cellPoint(6, 0)});
        QList<qint32> selected;
        for (qint32 r = 0; r < grid->Rows(); ++r)
            if (grid->RowSelected(r))
                selected << r;
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(grid->Row(), 6);
    }
    // With Shift held a drag does not select.
    grid->Clear();
    fill({0}, {"0", "1", "2", "3", "4", "5", "6"});
    grid->setMultiSelect(1);
    grid->setRedraw(true);
    move(cellPoint(2, 0));
    press(cellPoint(2, 0));
    move(cellPoint(5, 0), Qt::LeftButton, Qt::ShiftModifier);
    release(cellPoint(5, 0));
    EXPECT_EQ(grid->SelectedCount(), 1);
}

TEST_F(DragTest, draggingBelowTheRowsScrollsUntilTheMouseComesBack) {
    grid->resize(300, 150);
    QStringList rows;
    for (int r = 0; r < 30; ++r)
        rows << QString::number(r);
    fill({0}, rows);
    grid->setMultiSelect(1);
    grid->setRedraw(true);
    move(cellPoint(1, 0));
    press(cellPoint(1, 0));
    move({50, view()->height() + 20}, Qt::LeftButton);
    EXPECT_EQ(grid->dragScrollDirection(), 2);
    ASSERT_TRUE(grid->autoScrollTimer()->isActive());
    // Three steps of the auto-scroll, run without waiting.
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(grid->autoScrollTimer(), "timeout");
    const int scrolled = grid->RowFirstVisible();
    EXPECT_EQ(scrolled, 3);
    // Back over the rows: the first move only stops the scroll.
    move(cellPoint(scrolled + 2, 0), Qt::LeftButton);
    EXPECT_EQ(grid->dragScrollDirection(), 0);
    release(cellPoint(scrolled + 2, 0));
    EXPECT_EQ(grid->dragScrollDirection(), 0);
}

TEST_F(DragTest, aDropIsAnEditOfTheCellUnderIt) {
    struct Case {
        const char* what;
        qint32 col;            // 0 text, 1 number
        bool allowEdit;
        bool lockRow;
        bool lockCol;
        bool cancelBefore;
        bool cancelAfter;
        QString stored;        // the cell text afterwards
        bool changed;
    };
    const Case cases[] = {
        {"12 on a number column", 1, true, false, false, false, false, "12", true},
        {"12 on a text column", 0, true, false, false, false, false, "12", true},
        {"the grid not editable", 1, false, false, false, false, false, "5", false},
        {"a locked row", 1, true, true, false, false, false, "5", false},
        {"a locked column", 1, true, false, true, false, false, "5", false},
        {"BeforeEdit cancelling", 1, true, false, false, true, false, "5", false},
        {"AfterEdit cancelling", 1, true, false, false, false, true, "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->ClearAll();
        grid->Clear();
        fill({0, 1}, {"x\t1", "5\t5", "z\t2"});
        grid->setAllowEdit(c.allowEdit);
        grid->setRowLocked(1, c.lockRow);
        grid->setColLocked(c.col, c.lockCol);
        grid->setRedraw(true);
        events.cancelBeforeEdit = c.cancelBefore;
        events.cancelAfterEdit = c.cancelAfter;
        events.log.clear();
        drop(cellPoint(1, c.col), "12");
        events.cancelBeforeEdit = events.cancelAfterEdit = false;
        EXPECT_EQ(grid->CellText(1, c.col), c.stored);
        EXPECT_EQ(grid->CellChanged(1, c.col), c.changed);
        EXPECT_EQ(grid->RowChanged(1), c.changed);
        // The host hears of the drop as of an edit, unless it was refused before.
        const QStringList asked{QString("BeforeEdit(1,%1)").arg(c.col), QString("AfterEdit(1,%1,12)").arg(c.col)};
        const bool refusedFirst = !c.allowEdit || c.lockRow || c.lockCol;
        EXPECT_EQ(events.log.filter("Edit("), refusedFirst ? QStringList() : asked.mid(0, c.cancelBefore ? 1 : 2));
        if (c.col == 1) {
            EXPECT_DOUBLE_EQ(grid->TotalsCol(1), c.changed ? 15.0 : 8.0);
        }
    }
}

TEST_F(DragTest, anAfterEditHandlerChangesTheDroppedText) {
    struct Host : RecordingEvents {
        void AfterEdit(qint32 Row, qint32 Col, QString& vNewValue, bool& Cancel) override {
            RecordingEvents::AfterEdit(Row, Col, vNewValue, Cancel);
            vNewValue = vNewValue.trimmed().toUpper();
        }
    } host;
    grid->setEvents(&host);
    fill({0, 3}, {"a\tFalse", "b\tFalse"});
    grid->setAllowEdit(true);
    grid->setRedraw(true);
    drop(cellPoint(0, 0), "  dropped ");
    EXPECT_EQ(grid->CellText(0, 0), "DROPPED");
    // A check-box column takes the value: any number but 0 ticks it.
    drop(cellPoint(1, 1), "1");
    EXPECT_TRUE(grid->CellChecked(1, 1));
    // Outside the cells nothing happens.
    drop({cellPoint(0, 0).x(), 280}, "lost");
    EXPECT_EQ(host.log.filter("BeforeEdit").size(), 2);
    grid->setEvents(nullptr);
}

class ToolTipTest : public DragTest {
protected:
    // Loaded in the font the tests measure with.
    VariantMapStore storedProperties() const override { return VariantMapStore({{"Font", fixedFont()}}); }
    void SetUp() override {
        DragTest::SetUp();
        grid->move(0, 0);
        fill({0, 0, 3}, {QString("short\t%1\tTrue").arg(longText), "tiny\tsmall\tFalse",
                         QString("%1\t%1\tTrue").arg(longText)});
        grid->setColWidth(0, 1500);
        grid->setColWidth(1, 1500);
        grid->setRedraw(true);
    }
    QLabel* tip() const { return grid->toolTipWindow(); }
    QTimer* timer() const { return grid->toolTipTimer(); }
    // The padding a tooltip adds on either side of its text.
    int padding() const { return int(std::nearbyint(text::textWidth(*grid->Font(), "ABCDWXYZ") / 14.0)); }
    // What ShowCellToolTip computes for a cut single-line text at a display position.
    QSize expectedSize(const QString& text, qint32 pos, qint32 row) const {
        const QFont& f = *grid->Font();
        const int p = padding();
        int w = text::textWidth(f, text);
        const int a = grid->tables().column(grid->tables().ColumnOrder[size_t(pos)]).WidthPx;
        w = qMax(w, a);
        const QRect r = text::calcRect(f, text, QRect(0, 0, w, 0), text::DT_WORDBREAK | text::DT_NOPREFIX);
        const int h = int(grid->RowHeight(row));
        const int bottom = r.bottom() + 1;
        return {r.right() + 1 + 2 * p + 3, bottom < h ? h : bottom + 2 * grid->MinVerticalOffset() + 2};
    }
    const QString longText = "A text far too long for its narrow column";
};

TEST_F(ToolTipTest, aCutTextShowsWholeOverItsCellWhenTheWaitEnds) {
    move(cellPoint(0, 1));
    ASSERT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 1500);
    EXPECT_TRUE(timer()->isSingleShot());
    EXPECT_FALSE(tip()->isVisible());
    QStringList drawn;
    grid->setTextSink([&](const QString& text, const QRect&, qint32) { drawn << text; });
    fireHoverWait();
    grid->setTextSink({});
    ASSERT_TRUE(tip()->isVisible());
    EXPECT_EQ(drawn, QStringList{longText});
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(1, span);
    const QPoint corner = view()->mapToGlobal(QPoint(span.Left, grid->RowTop(0)));
    EXPECT_EQ(tip()->geometry(), QRect(corner, expectedSize(longText, 1, 0)));

    // The look: the grid with the tooltip laid over it where the screen has it.
    QImage look = grid->grab().toImage();
    {
        QPainter painter(&look);
        painter.drawPixmap(grid->mapFromGlobal(tip()->mapToGlobal(QPoint(0, 0))), tip()->grab());
    }
    savePicture(look, "drag-tooltip-over-cut-cell");

    // Moving to another cell hides it.
    move(cellPoint(1, 1));
    EXPECT_FALSE(tip()->isVisible());
}

TEST_F(ToolTipTest, noTooltipForAFittingTextAnEmptyCellOrACheckBox) {
    // A fitting text waits, but its wait ends with nothing shown.
    move(cellPoint(1, 0));
    ASSERT_TRUE(timer()->isActive());
    fireHoverWait();
    EXPECT_FALSE(tip()->isVisible());
    // Check boxes and empty cells never wait.
    move(cellPoint(0, 2));
    EXPECT_FALSE(timer()->isActive());
    grid->setCellText(1, 1, "");
    move(cellPoint(1, 1));
    EXPECT_FALSE(timer()->isActive());
    // Nor does anything without AutoToolTips.
    grid->setAutoToolTips(false);
    move(cellPoint(0, 1));
    EXPECT_FALSE(timer()->isActive());
}

TEST_F(ToolTipTest, whatTheTooltipDrawsAndWhere) {
    const QFont& f = *grid->Font();
    const int p = padding();
    const int column = grid->tables().column(1).WidthPx;
    // A text narrower than the column that the padding alone cuts.
    QString allowance = "W";
    while (text::textWidth(f, allowance + "W") < column - 2 * p)
        allowance += "W";
    while (text::textWidth(f, allowance + "i") < column)
        allowance += "i";
    ASSERT_GT(text::textWidth(f, allowance) + p, column - p);
    ASSERT_LT(text::textWidth(f, allowance), column);
    struct Case {
        const char* what;
        qint32 pos;
        QString text;
        QString format;
        QString drawn;      // the text the window shows
        qint32 left;        // its rectangle's left edge inside the window
        qint32 flags;       // as drawn
    };
    const Case cases[] = {
        {"the first position", 0, longText, "", longText, 5, 4 | 0x30},
        {"another position", 1, longText, "", longText, 2, 4 | 0x30},
        {"a formatted value", 1, "123456789", "#,##0.00", "12,34,56,789.00", 2, 4 | 0x30},
        {"a line break", 1, "first line\r\nsecond line of it", "", "first line\r\nsecond line of it", 2, 0x10},
        {"cut by the padding only", 1, allowance, "", allowance, 2, 4 | 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setColFormat(c.pos, c.format);
        grid->setCellText(2, c.pos, c.text);
        move(headerPoint(0));
        move(cellPoint(1, c.pos));   // uses up the header's cancel
        move(cellPoint(0, 2));
        move(cellPoint(2, c.pos));
        QStringList drawn;
        QList<QRect> rects;
        QList<qint32> flags;
        grid->setTextSink([&](const QString& text, const QRect& rect, qint32 fl) {
            drawn << text;
            rects << rect;
            flags << fl;
        });
        ASSERT_TRUE(timer()->isActive());
        fireHoverWait();
        grid->setTextSink({});
        ASSERT_TRUE(tip()->isVisible());
        ASSERT_EQ(drawn.size(), 1);
        EXPECT_EQ(drawn[0], c.drawn);
        EXPECT_EQ(rects[0].left(), c.left);
        EXPECT_EQ(rects[0].top(), -1);
        EXPECT_EQ(flags[0] & 0x3F, c.flags);
        if (c.text == allowance) {
            // Measured in a rectangle as wide as the column: one line.
            EXPECT_EQ(tip()->width(), text::textWidth(f, allowance) + 2 * p + 3);
            EXPECT_EQ(tip()->height(), int(grid->RowHeight(2)));
        }
        grid->setColFormat(c.pos, "");
    }
}

TEST_F(ToolTipTest, aCellWithoutAFontNameOfItsOwnShowsTheNameTheGridWasLoadedWith) {
    // The form gives the grid another font after loading.
    QFont other("Liberation Serif");
    other.setPixelSize(17);
    other.setBold(true);
    grid->setFont(std::make_shared<QFont>(other));
    grid->setCellText(1, 1, longText);
    grid->setCellFontBold(1, 1, true);
    grid->setCellFontName(1, 1, "");
    grid->setCellFontName(2, 1, "Liberation Mono");
    struct Case { const char* what; qint32 row; QString family; bool bold; };
    const Case cases[] = {
        {"the name its row was added with", 0, "Liberation Sans", false},
        {"no name: the loaded one", 1, "Liberation Sans", true},
        {"a name of its own", 2, "Liberation Mono", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        move(headerPoint(0));
        move(cellPoint(c.row, 0));   // uses up the header's cancel
        move(cellPoint(c.row, 1));
        fireHoverWait();
        ASSERT_TRUE(tip()->isVisible());
        // The grid's size now and the cell's own style.
        const QFont shown = tip()->font();
        EXPECT_EQ(shown.family(), c.family);
        EXPECT_EQ(shown.pixelSize(), 17);
        EXPECT_EQ(shown.bold(), c.bold);
        EXPECT_FALSE(shown.italic());
        // Measured in the font it shows.
        QFont measured(c.family);
        measured.setPixelSize(17);
        measured.setBold(c.bold);
        const int p = int(std::nearbyint(text::textWidth(measured, "ABCDWXYZ") / 14.0));
        const int column = grid->tables().column(1).WidthPx;
        const QRect r = text::calcRect(measured, longText,
                                       QRect(0, 0, qMax(text::textWidth(measured, longText), column), 0),
                                       text::DT_WORDBREAK | text::DT_NOPREFIX);
        EXPECT_EQ(tip()->width(), r.right() + 1 + 2 * p + 3);
    }
}

TEST_F(ToolTipTest, theWaitShowsTheCellUnderTheMouseWhenItEnds) {
    move(cellPoint(0, 1));
    ASSERT_TRUE(timer()->isActive());
    // Moving on does not restart the wait; the cell under the mouse at its end shows.
    move(cellPoint(2, 0));
    move(cellPoint(2, 1));
    fireHoverWait();
    ASSERT_TRUE(tip()->isVisible());
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(1, span);
    EXPECT_EQ(tip()->geometry().topLeft(), view()->mapToGlobal(QPoint(span.Left, grid->RowTop(2))));
}

TEST_F(ToolTipTest, aPressOrTheHeaderCancelsTheWait) {
    move(cellPoint(0, 1));
    ASSERT_TRUE(timer()->isActive());
    press(cellPoint(0, 1));
    EXPECT_FALSE(timer()->isActive());
    release(cellPoint(0, 1));
    EXPECT_FALSE(tip()->isVisible());
    // The cancel went with the wait: the next cell waits again.
    move(cellPoint(2, 0));
    ASSERT_TRUE(timer()->isActive());
    // So does the header while a wait runs.
    move(headerPoint(1));
    EXPECT_FALSE(timer()->isActive());
    move(cellPoint(0, 1));
    ASSERT_TRUE(timer()->isActive());
    fireHoverWait();
    EXPECT_TRUE(tip()->isVisible());
    // Crossing the header with no wait running leaves a cancel for the first
    // cell after it, which shows nothing; the next cell waits.
    move(headerPoint(1));
    EXPECT_FALSE(tip()->isVisible());
    move(cellPoint(2, 1));
    EXPECT_FALSE(timer()->isActive());
    move(cellPoint(0, 1));
    ASSERT_TRUE(timer()->isActive());
    fireHoverWait();
    EXPECT_TRUE(tip()->isVisible());
    // A press hides a shown tooltip.
    press(cellPoint(0, 1));
    EXPECT_FALSE(tip()->isVisible());
    release(cellPoint(0, 1));
}

TEST_F(ToolTipTest, aTooltipStaysWithinTheScreensWidth) {
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    grid->move(screenWidth - 260, 40);
    QApplication::processEvents();
    move(cellPoint(0, 1));
    fireHoverWait();
    ASSERT_TRUE(tip()->isVisible());
    // The text is wrapped into the room between the cell and the screen's right edge.
    RecordGrid::ColumnSpan span;
    grid->ColumnLeft(1, span);
    const QPoint corner = view()->mapToGlobal(QPoint(span.Left, grid->RowTop(0)));
    const QFont& f = *grid->Font();
    const int p = padding();
    const int room = screenWidth - corner.x();
    const QRect r = text::calcRect(f, longText, QRect(0, 0, room - 2 * p, 0), text::DT_WORDBREAK | text::DT_NOPREFIX);
    EXPECT_EQ(tip()->geometry().topLeft(), corner);
    EXPECT_EQ(tip()->width(), r.right() + 1 + 2 * p + 3);
    EXPECT_LE(tip()->width(), room + 3);
    EXPECT_GT(r.height(), text::lineHeight(f));
    EXPECT_EQ(tip()->height(), r.bottom() + 1 + 2 * grid->MinVerticalOffset() + 2);
    savePicture(tip()->grab().toImage(), "drag-tooltip-wrapped-at-screen-edge");
}

}
