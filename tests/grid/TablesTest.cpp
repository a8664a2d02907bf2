/*
 * Tests the grid's row and column tables. Covered are building the SMS template list, placing
 * AddColumn columns and their default input filters, AddRow's tab splitting and insertion by
 * display row, growing and shrinking the row table by the cache increment, moving the current row
 * and the selection on removal, Clear against ClearAll, and the argument fix-up in CellText.
 * RowIndex maps display rows to stored records, and ColumnOrder maps display columns to stored
 * columns. A seeded random test checks that both stay permutations and that spare records stay
 * blank. Refused calls are checked by the error number that errorNumberOf reports.
 */
#include "GridFixture.h"

#include "support/Errors.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace grid;

namespace {

// The SMS panel's template list, filled the way the panel fills it.
TEST_F(GridTest, smsTemplateListIsBuiltAndReadBack) {
    // Clear keeps the columns and leaves Redraw off. ClearAll drops the columns and paints the
    // empty grid one more time even though Redraw is off.
    grid->setRedraw(false);
    grid->AddColumn("x");
    grid->Clear();
    EXPECT_EQ(grid->Cols(), 1);
    EXPECT_FALSE(grid->Redraw());
    const int passes = grid->repaintCounts().passes;
    grid->ClearAll();
    EXPECT_EQ(grid->Cols(), 0);
    EXPECT_EQ(grid->repaintCounts().passes, passes + 1);   // the empty grid is painted once more

    grid->setMinRowHeight(260);
    grid->setShowRowNumbers(true);
    grid->setShowRowNumbersVary(true);
    grid->setAllowWordWrap(true);
    // AddColumn returns the new column's index. The width of 5000 is stored as 5001.0 with a pixel
    // width of 333, and alignment 4 is copied to the image alignment as well.
    EXPECT_EQ(grid->AddColumn("Message", 5000, 4, 0), 0);
    const ColumnRecord& col = grid->tables().column(0);
    EXPECT_FLOAT_EQ(col.Width, 5001.0f);
    EXPECT_EQ(col.WidthPx, 333);
    EXPECT_EQ(col.Alignment, 4);
    EXPECT_EQ(col.ImageAlignment, 4);
    EXPECT_TRUE(col.Visible);
    EXPECT_FALSE(col.Locked);
    EXPECT_EQ(col.Flags, 0);
    EXPECT_TRUE(col.Format.isEmpty());
    EXPECT_TRUE(col.InputFilter.isEmpty());
    EXPECT_EQ(grid->repaintCounts().passes, passes + 1);   // nothing painted while Redraw is off

    grid->setColumnHeaderLines(0);
    grid->setColumnHeaderSmall(true);
    grid->setScrollBars(1);
    // A header line count of 0 reads back as 1.
    EXPECT_EQ(grid->ColumnHeaderLines(), 1);

    const QStringList templates = {"Dear member, your book is due.", "Book returned\twith thanks", "Welcome!"};
    events.log.clear();
    for (int i = 0; i < templates.size(); ++i)
        EXPECT_EQ(grid->AddItem(templates[i]), i);
    // Each AddItem raises one RowCountChanged, and the records land in display order 0, 1, 2.
    EXPECT_EQ(events.take(), QStringList(3, "RowCountChanged"));
    EXPECT_EQ(rowIndex(), (QList<qint32>{0, 1, 2}));

    // Turning Redraw on paints once.
    grid->setRedraw(true);
    EXPECT_EQ(grid->repaintCounts().passes, passes + 2);

    // The panel reads the template of the current row, or of row 0 when none is.
    ASSERT_EQ(grid->Rows(), 3);
    // With no current row, CellText uses row 0. The tab cuts "Book returned" off from its second
    // field, and row 99 reads the last row.
    EXPECT_EQ(grid->Row(), -1);
    EXPECT_EQ(grid->CellText(grid->Row(), 0), "Dear member, your book is due.");
    EXPECT_EQ(grid->CellText(1, 0), "Book returned");
    EXPECT_EQ(grid->CellText(99, 0), "Welcome!");
}

TEST_F(GridTest, addColumnPlacesItByIndexOrAppends) {
    fill({0, 0, 0}, {"a\tb\tc"});
    // Position 0 appends the column. Position 1 returns display position 1, while the new column
    // is stored at index 4, so ColumnOrder becomes {0, 4, 1, 2, 3}.
    EXPECT_EQ(grid->AddColumn("d", 500, 4, 0, "", "", 4, false, 0), 3);
    EXPECT_EQ(grid->tables().ColumnOrder, (std::vector<qint32>{0, 1, 2, 3}));
    EXPECT_EQ(grid->AddColumn("e", 500, 4, 0, "", "", 4, false, 1), 1);
    EXPECT_EQ(grid->tables().ColumnOrder, (std::vector<qint32>{0, 4, 1, 2, 3}));
    // Rows that existed get an empty cell in the new columns, with the default look.
    const RowRecord& row = grid->tables().rowAt(0);
    ASSERT_EQ(row.Cells.size(), 5u);
    EXPECT_TRUE(row.Cells[4].Text.isEmpty());
    EXPECT_EQ(row.Cells[4].FormatIndex, 0);
    // All five cells of the row share format entry 0, so its use count is 5.
    EXPECT_EQ(grid->formatPool().entry(0).UseCount, 5);
}

TEST_F(GridTest, addColumnGivesNumberAndDateColumnsTheirFilters) {
    // Types 1 and 2 get default number and date filters, type 0 gets none, and a filter given
    // explicitly replaces the default.
    grid->AddColumn("n", 500, 4, 1);
    grid->AddColumn("d", 500, 4, 2);
    grid->AddColumn("t", 500, 4, 0);
    grid->AddColumn("own", 500, 4, 1, "", "123");
    EXPECT_EQ(grid->tables().column(0).InputFilter, "1234567890.-,");
    EXPECT_EQ(grid->tables().column(1).InputFilter, "1234567890./-");
    EXPECT_EQ(grid->tables().column(2).InputFilter, "");
    EXPECT_EQ(grid->tables().column(3).InputFilter, "123");
}

TEST_F(GridTest, addRowSplitsAtTabsAndInsertsByDisplayRow) {
    // Fields beyond the column count ("c") are dropped, an empty text gives empty cells, and
    // "x\t\ty" leaves column 1 empty.
    fill({0, 0}, {"a\tb\tc", "", "x\t\ty"});
    EXPECT_EQ(shownTexts(0), (QStringList{"a", "", "x"}));
    EXPECT_EQ(shownTexts(1), (QStringList{"b", "", ""}));

    // The new record is stored as record 3 but is shown first. A position past the end (99)
    // appends at display row 4.
    EXPECT_EQ(grid->AddRow("top", 0), 0);
    EXPECT_EQ(rowIndex(), (QList<qint32>{3, 0, 1, 2}));
    EXPECT_EQ(grid->AddRow("end", 99), 4);
    EXPECT_EQ(grid->AddRow("second", 1), 1);
    EXPECT_EQ(shownTexts(0), (QStringList{"top", "second", "a", "", "x", "end"}));
}

TEST_F(GridTest, addRowOnAGridWithoutColumnsAddsOneAsWideAsTheView) {
    grid->AddRow("alone");
    ASSERT_EQ(grid->Cols(), 1);
    // 400 pixels less the 4-pixel border and one pixel: the visible width.
    EXPECT_EQ(grid->tables().column(0).WidthPx, 395);
    EXPECT_EQ(grid->CellText(0, 0), "alone");
}

TEST_F(GridTest, addRowTicksCheckBoxCellsByTheirValue) {
    fill({3}, {});
    struct Case { const char* text; bool checked; };
    // A check box cell is ticked by "1", "-1", "True" and "&H1", and stays clear for "0", "False",
    // an empty text and a non-number.
    const Case cases[] = {{"1", true}, {"-1", true}, {"True", true}, {"&H1", true},
                          {"0", false}, {"False", false}, {"", false}, {"abc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qint32 r = grid->AddRow(c.text);
        EXPECT_EQ(grid->CellChecked(r, 0), c.checked);
    }
}

TEST_F(GridTest, addRowSetsTheRowMarks) {
    fill({0}, {});
    // The flags passed to AddRow set Checked, New and Locked, hide the row and store RowData 42.
    // The New flag makes RowAdded true, while RowChanged stays false.
    grid->AddRow("a", -1, true, true, true, false, 42);
    const RowRecord& row = grid->tables().rowAt(0);
    EXPECT_EQ(row.Flags, RowFlagChecked | RowFlagNew | RowFlagLocked);
    EXPECT_FALSE(row.Visible);
    EXPECT_EQ(row.RowData, 42);
    EXPECT_TRUE(grid->RowAdded(0));
    EXPECT_FALSE(grid->RowChanged(0));
}

TEST_F(GridTest, addRowThatFailsChangesNothing) {
    // An alignment too wide for a cell is refused when the first row needs it.
    grid->AddColumn("a", 500, 70000);
    events.log.clear();
    EXPECT_EQ(errorNumberOf([&] { grid->AddRow("x"); }), 6);
    EXPECT_EQ(grid->Rows(), 0);
    EXPECT_TRUE(events.log.isEmpty());
    EXPECT_EQ(grid->formatPool().entry(0).UseCount, 0);
    EXPECT_EQ(grid->TotalsCol(0), 0.0);
}

TEST_F(GridTest, tablesGrowByTheCacheIncrementAndShrink) {
    fill({0}, {});
    const auto upper = [&] { return grid->tables().RowUpper(); };
    // Growth runs on RowCount, the last used stored index. With increment 10 the second row gives
    // RowCount 1, so the upper index becomes 1 + 10 = 11. The thirteenth row gives RowCount 12 >
    // 11, so it grows to 12 + 10 = 22.
    grid->AddRow("1");
    EXPECT_EQ(upper(), 0);
    grid->AddRow("2");
    EXPECT_EQ(upper(), 11);
    for (int i = 3; i <= 12; ++i)
        grid->AddRow(QString::number(i));
    EXPECT_EQ(upper(), 11);
    grid->AddRow("13");
    EXPECT_EQ(upper(), 22);
    EXPECT_EQ(grid->tables().RowTable.size(), grid->tables().RowIndex.size());

    // Once RowCount + 10 falls below the upper index the spare records go.
    grid->RemoveRow(0);   // RowCount 11: 21 < 22
    EXPECT_EQ(upper(), 11);
    grid->RemoveRow(0);   // RowCount 10: 20 < 11 is false
    EXPECT_EQ(upper(), 11);
    grid->AddRow("14");   // RowCount 11: fits
    EXPECT_EQ(upper(), 11);
    grid->AddRow("15");   // RowCount 12: grows again
    EXPECT_EQ(upper(), 22);
    EXPECT_EQ(shownTexts(), (QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}));
}

TEST_F(GridTest, aNegativeOrZeroCacheIncrementStillAddsRows) {
    grid->setCacheIncrement(-5);
    // A negative increment reads back as 10. Zero is accepted and still adds rows, with the table
    // sized exactly: 3 rows, upper index 2.
    EXPECT_EQ(grid->CacheIncrement(), 10);
    grid->setCacheIncrement(0);
    fill({0}, {"a", "b", "c"});
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->tables().RowUpper(), 2);
}

// Inserts, removals and clears in a seeded mix keep RowIndex and ColumnOrder
// permutations, every row with a cell per column and every spare record empty.
TEST_F(GridTest, indexesStayPermutationsThroughAMixOfChanges) {
    // The fixed seed repeats the same 600 steps. 55% insert at a position from -1 to one past the
    // end, 38% remove, 2% add a column at a random position, 2% clear, and the rest do nothing.
    QRandomGenerator random(20261213);
    fill({0, 1}, {});
    QStringList expected;   // texts of column 0 as shown
    int serial = 0;
    for (int step = 0; step < 600; ++step) {
        const int action = random.bounded(100);
        if (action < 55) {
            const qint32 at = random.bounded(expected.size() + 2) - 1;
            const QString text = QString("r%1").arg(serial++);
            const qint32 shown = grid->AddRow(text + "\t" + QString::number(serial), at);
            // The expected list inserts at the display row AddRow returns, so the insert position
            // rule is checked too.
            expected.insert(shown, text);
        } else if (action < 93 && !expected.isEmpty()) {
            const qint32 at = random.bounded(expected.size());
            grid->RemoveRow(at);
            expected.removeAt(at);
        } else if (action < 95) {
            grid->AddColumn("more", 300, 4, 0, "", "", 4, false, random.bounded(4));
        } else if (action < 97) {
            grid->Clear();
            expected.clear();
        }
        const GridTables& t = grid->tables();
        ASSERT_EQ(shownTexts(), expected) << "step " << step;
        QList<qint32> order = rowIndex();
        std::sort(order.begin(), order.end());
        for (qint32 k = 0; k < order.size(); ++k)
            ASSERT_EQ(order[k], k) << "step " << step;
        std::vector<qint32> columns = t.ColumnOrder;
        std::sort(columns.begin(), columns.end());
        for (qint32 k = 0; k < qint32(columns.size()); ++k)
            ASSERT_EQ(columns[size_t(k)], k);
        // Records 0 through RowCount are in use, with RowCount inclusive, and each needs one cell
        // per column.
        for (qint32 r = 0; r <= t.RowCount; ++r)
            ASSERT_EQ(qint32(t.RowTable[size_t(r)].Cells.size()), t.Cols());
        // Records past RowCount up to the upper index are spares and must carry no cells, flags,
        // tag, image or group header.
        for (qint32 r = t.RowCount + 1; r <= t.RowUpper(); ++r) {
            const RowRecord& spare = t.RowTable[size_t(r)];
            ASSERT_TRUE(spare.Cells.empty() && spare.Flags == 0 && spare.Tag.isEmpty() && spare.Image == 0
                        && !spare.GroupHeader) << "step " << step;
        }
    }
}

TEST_F(GridTest, aNewRowTakesNothingFromRemovedOrMovedRows) {
    fill({0}, {"a", "b", "c"});
    grid->setCellText(1, 0, "changed");
    grid->setCellTag(2, 0, "tag");
    // The new row must not inherit the removed row's change mark or any cell flags. Row "c"'s tag
    // moves up with it to display row 1.
    grid->RemoveRow(1);
    grid->AddRow("new");
    const RowRecord& row = grid->tables().rowAt(2);
    EXPECT_EQ(row.Flags, 0);
    EXPECT_EQ(row.Cells[0].Flags, 0);
    EXPECT_TRUE(row.Cells[0].Tag.isEmpty());
    EXPECT_EQ(grid->CellTag(1, 0), "tag");
}

TEST_F(GridTest, removingTheOnlyRowEmptiesTheGridButKeepsPainting) {
    fill({0}, {"only"});
    grid->setRedraw(true);
    events.log.clear();
    // The emptied grid is painted by the clearing and by the refresh after it.
    grid->RemoveRow(0);
    EXPECT_EQ(grid->Rows(), 0);
    // The emptied grid is painted by the clearing and by the refresh after it.
    EXPECT_EQ(events.take(), (QStringList{"RequestRowData(-1)", "RequestRowData(-1)", "RowCountChanged"}));
    // Rows added next are painted.
    EXPECT_TRUE(grid->Redraw());
    const int passes = grid->repaintCounts().passes;
    grid->AddRow("again");
    EXPECT_EQ(grid->repaintCounts().passes, passes + 1);
    // Clear itself still turns painting off.
    grid->Clear();
    EXPECT_FALSE(grid->Redraw());
}

TEST_F(GridTest, removeRowOutsideTheRowsIsRefusedWithNothingChanged) {
    fill({1}, {"1", "2", "3"});
    // -1 means no current row, 3 is one past the end, and 11 lies inside the spare capacity. All
    // are refused with nothing changed, and the total stays 1 + 2 + 3 = 6.
    for (qint32 row : {-1, 3, 5, 11, -2}) {   // -1: no current row
        SCOPED_TRACE(row);
        EXPECT_EQ(errorNumberOf([&] { grid->RemoveRow(row); }), 9);
        EXPECT_EQ(shownTexts(), (QStringList{"1", "2", "3"}));
        EXPECT_DOUBLE_EQ(grid->TotalsCol(0), 6.0);
        EXPECT_TRUE(events.log.isEmpty());
    }
    grid->Clear();
    // With no rows, RemoveRow returns without an error.
    grid->RemoveRow(0);   // no rows: nothing to do
    EXPECT_EQ(grid->Rows(), 0);
}

TEST_F(GridTest, deleteSelectedWithoutACurrentRowIsRefused) {
    fill({1}, {"1", "2", "3"});
    EXPECT_EQ(errorNumberOf([&] { grid->DeleteSelected(); }), 9);
    EXPECT_EQ(grid->Rows(), 3);
}

TEST_F(GridTest, removeRowKeepsTheCurrentRowNumberOrMovesUpFromTheEnd) {
    fill({1}, {"1", "2", "3", "4"});
    // setMultiSelect(0) makes row 0 current and selected.
    grid->setMultiSelect(0);   // makes row 0 current and selected
    ASSERT_EQ(grid->Row(), 0);
    grid->RemoveRow(0);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(shownTexts(), (QStringList{"2", "3", "4"}));
    // The selection passes to the row that moved up.
    EXPECT_TRUE(HasFlag(grid->tables().rowAt(0).Flags, RowFlagSelected));
    // The total is now 2 + 3 + 4 = 9.
    EXPECT_DOUBLE_EQ(grid->TotalsCol(0), 9.0);

    // Removing the last row shown steps the current row up by one.
    grid->setRow(2);
    events.log.clear();
    grid->RemoveRow(2);
    // Moving the current row is reported before the row count changes.
    EXPECT_EQ(events.take(), (QStringList{"RowColChanged", "RowCountChanged"}));
    EXPECT_EQ(grid->Row(), 1);
    // Another row current stays current, on its own record.
    grid->setRow(0);
    grid->RemoveRow(1);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(shownTexts(), QStringList{"2"});
}

TEST_F(GridTest, deleteSelectedRemovesTheMarkedRowsInMultiSelect) {
    fill({0}, {"a", "b", "c", "d", "e"});
    grid->setMultiSelect(2);
    // The fixture writes the selection flags directly, bypassing the grid's own calls.
    for (qint32 r : {0, 2, 3})
        SetFlag(const_cast<RowRecord&>(grid->tables().rowAt(r)).Flags, RowFlagSelected, true);
    events.log.clear();
    grid->DeleteSelected();
    EXPECT_EQ(shownTexts(), (QStringList{"b", "e"}));
    EXPECT_EQ(events.count("RowCountChanged"), 3);
    // One SelectionChanged per removed row, then one more when row 0 is selected.
    EXPECT_EQ(events.count("SelectionChanged"), 4);   // one per removed row, then row 0 selected
    EXPECT_EQ(grid->Row(), 0);

    for (qint32 r : {0, 1})
        SetFlag(const_cast<RowRecord&>(grid->tables().rowAt(r)).Flags, RowFlagSelected, true);
    grid->setRedraw(true);
    grid->DeleteSelected();
    EXPECT_EQ(grid->Rows(), 0);
    // With no rows left, a third DeleteSelected returns without an error.
    grid->DeleteSelected();   // nothing left: ends at once
}

// After a removal the current row is the nearest row that may be current
// (shown and unlocked: the row that took its place, then below before above),
// a current row elsewhere stays on its record, and none is past the end.
struct RemovalCase {
    const char* name;
    qint32 current;
    std::vector<qint32> locked;
    std::vector<qint32> hidden;
    qint32 removed;
    const char* currentAfter;   // the current row's text; empty: no current row
};

// Runs one removal per RemovalCase; each case's name becomes the test's name suffix.
class GridRemovalTest : public GridTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(GridRemovalTest, currentRowIsTheNearestUsableRowOrNone) {
    const RemovalCase& c = GetParam();
    fill({0}, {"a", "b", "c", "d", "e"});
    grid->setCacheIncrement(0);
    grid->setRow(c.current);
    ASSERT_EQ(grid->Row(), c.current);
    for (qint32 r : c.locked)
        grid->setRowLocked(r, true);
    for (qint32 r : c.hidden)
        grid->setRowVisible(r, false);
    grid->RemoveRow(c.removed);
    ASSERT_EQ(grid->Rows(), 4);
    const qint32 row = grid->Row();
    ASSERT_GE(row, -1);
    // Whatever the case, the current row is -1 or inside the four rows left.
    ASSERT_LT(row, grid->Rows());
    EXPECT_EQ(row == -1 ? QString() : shownTexts()[row], QString::fromLatin1(c.currentAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Removals, GridRemovalTest,
    ::testing::Values(RemovalCase{"aboveTheCurrentRow", 3, {}, {}, 1, "d"},
                      RemovalCase{"belowTheCurrentRow", 1, {}, {}, 3, "b"},
                      RemovalCase{"currentInTheMiddle", 2, {}, {}, 2, "d"},
                      RemovalCase{"currentLast", 4, {}, {}, 4, "d"},
                      RemovalCase{"currentWithTheNextLocked", 2, {3}, {}, 2, "e"},
                      RemovalCase{"currentWithTheNextHidden", 2, {}, {3}, 2, "e"},
                      RemovalCase{"currentLastWithTheOneAboveLocked", 4, {3}, {}, 4, "c"},
                      RemovalCase{"currentWithOnlyLockedRowsLeft", 2, {0, 1, 3, 4}, {}, 2, ""}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, deleteSelectedBelowALockedFirstRowLeavesTheCurrentRowInside) {
    fill({0}, {"locked", "b", "c", "d", "e"});
    grid->setCacheIncrement(0);
    grid->setMultiSelect(2);
    // With rows 3 and 4 deleted, the current row 4 moves to the new last row, 2.
    grid->setRow(4);
    grid->setRowLocked(0, true);
    for (qint32 r : {3, 4})
        SetFlag(const_cast<RowRecord&>(grid->tables().rowAt(r)).Flags, RowFlagSelected, true);
    grid->DeleteSelected();
    EXPECT_EQ(shownTexts(), (QStringList{"locked", "b", "c"}));
    EXPECT_EQ(grid->Row(), 2);

    // RemoveItem(-1) removes the current row.
    grid->RemoveItem(-1);
    EXPECT_EQ(shownTexts(), (QStringList{"locked", "b"}));
    EXPECT_EQ(grid->Row(), 1);
    // Sorting by state 2 puts "b" before "locked", and the current row follows its record to
    // display row 0.
    grid->Sort(0, 2);
    EXPECT_EQ(shownTexts(), (QStringList{"b", "locked"}));
    EXPECT_EQ(grid->Row(), 0) << "the current record is followed";
    grid->RemoveItem(-1);
    EXPECT_EQ(grid->Row(), -1) << "a locked row is never made current";
    grid->Sort(0, 1);
    EXPECT_EQ(shownTexts(), QStringList{"locked"});
}

TEST_F(GridTest, clearKeepsColumnsAndCaptionsClearAllDropsThem) {
    fill({1, 0}, {"3\ta", "4\tb"});
    grid->setTotalsLineCaption(1, "Total");
    grid->setCellText(0, 1, "changed");
    grid->setRedraw(true);
    // Clear resets totals, change marks and format uses down to entry 0, keeps column captions and
    // turns Redraw off.
    grid->Clear();
    EXPECT_EQ(grid->Rows(), 0);
    EXPECT_EQ(grid->Cols(), 2);
    EXPECT_EQ(grid->TotalsLineCaption(1), "Total");
    EXPECT_EQ(grid->TotalsCol(0), 0.0);
    EXPECT_FALSE(grid->CellsChanged());
    EXPECT_FALSE(grid->Redraw());
    EXPECT_EQ(grid->formatPool().upperIndex(), 0);
    EXPECT_EQ(grid->formatPool().entry(0).UseCount, 0);

    // ClearAll leaves a single ColumnOrder entry and one totals slot, so column 1's caption is out
    // of range.
    grid->ClearAll();
    EXPECT_EQ(grid->Cols(), 0);
    EXPECT_EQ(grid->tables().ColumnOrder, std::vector<qint32>{0});
    EXPECT_EQ(grid->tables().ColumnTotals.size(), 1u);
    EXPECT_EQ(errorNumberOf([&] { grid->TotalsLineCaption(1); }), 9);
}

TEST_F(GridTest, fixRefMovesRowsIntoTheTableAndRefusesUnknownColumns) {
    fill({0, 0}, {"a\t1", "b\t2", "c\t3"});
    // -1, -1 maps to row 0, column 0, and a row past the end maps to the last row. An unknown
    // column reads as empty without an error.
    EXPECT_EQ(grid->CellText(-1, -1), "a");      // no current cell: row 0, column 0
    EXPECT_EQ(grid->CellText(8, 1), "3");        // beyond the last row: the last row
    EXPECT_EQ(grid->CellText(0, 2), "");         // no such column
    grid->setMultiSelect(0);                     // row 0 current
    grid->RemoveRow(0);
    EXPECT_EQ(grid->CellText(-1, 1), "2");
    grid->Clear();
    EXPECT_EQ(grid->CellText(0, 0), "");         // no rows
}

TEST_F(GridTest, countsAndRowQueries) {
    EXPECT_EQ(grid->Cols(), 0);
    EXPECT_EQ(grid->Rows(), 0);
    fill({0}, {"a", "b"});
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->ItemCount(), 2);
    EXPECT_FALSE(grid->RowAdded(1));
    grid->setCellText(1, 0, "x");
    EXPECT_TRUE(grid->RowChanged(1));
    EXPECT_FALSE(grid->RowChanged(0));
    // Row 5 is past the two rows but inside the spare records (upper index 1 + 10 = 11), so it
    // reads as unchanged. Row 500 is beyond the table and is refused.
    EXPECT_FALSE(grid->RowChanged(5));   // spare storage reads as an empty row
    EXPECT_EQ(errorNumberOf([&] { grid->RowChanged(500); }), 9);
}

}
