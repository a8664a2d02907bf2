/*
 * Exercises the grid's per-cell and per-row formatting, its column and row attributes, and the
 * navigation helpers, each test starting from the GridTest fixture's grid. Cell looks are checked
 * through the shared CellFormatPool, where equal looks share one entry and a use count tracks how
 * many cells point at it. Other tests call setters, read back getters, compare raised events and
 * repaint counters, and turn failing calls into error numbers through errorNumberOf. Several tests
 * build case tables whose entries run in order against one grid, so later cases depend on what
 * earlier ones set.
 */
#include "GridFixture.h"

#include "grid/GridNavigation.h"

#include "support/Errors.h"

#include <functional>

using namespace grid;

namespace {

// Builds an expected pool entry from the four fields these tests vary. HandPointer and Image keep
// a default CellFormatRecord's values, so expectEntry also checks those fields against the
// defaults.
CellFormatRecord look(qint32 back, qint32 fore, const QString& font, qint32 uses) {
    CellFormatRecord r;
    r.BackColor = back;
    r.ForeColor = fore;
    r.FontName = font;
    r.UseCount = uses;
    return r;
}

void expectEntry(const CellFormatPool& pool, qint32 index, const CellFormatRecord& want) {
    // Tags any failing field with the pool index, because one test checks several entries one
    // after another.
    SCOPED_TRACE(index);
    const CellFormatRecord& e = pool.entry(index);
    EXPECT_EQ(e.BackColor, want.BackColor);
    EXPECT_EQ(e.ForeColor, want.ForeColor);
    EXPECT_EQ(e.FontName, want.FontName);
    EXPECT_EQ(e.HandPointer, want.HandPointer);
    EXPECT_EQ(e.UseCount, want.UseCount);
    EXPECT_EQ(e.Image, want.Image);
}

TEST_F(GridTest, cellLooksShareTheFormatPool) {
    grid->ClearAll();
    grid->AddColumn("a");
    grid->AddColumn("b");
    for (int i = 0; i < 3; ++i)
        grid->AddRow("x\ty");
    const CellFormatPool& pool = grid->formatPool();
    const qint32 back = grid->BackColor(), fore = grid->ForeColor();
    const QString font = grid->Font()->family();
    // Three rows of two cells give six cells, all sharing entry 0 with the grid's own colours and
    // font. That makes entry 0's use count 6, and no other entry exists yet.
    EXPECT_EQ(pool.upperIndex(), 0);
    expectEntry(pool, 0, look(back, fore, font, 6));

    // One cell with a new look moves out of entry 0 (6 down to 5) into a new entry 1 with count 1.
    // The upper index jumps from 0 to 10 and stays there for later new looks, so it is not the
    // number of entries in use.
    grid->setCellBackColor(0, 0, 255);
    EXPECT_EQ(pool.upperIndex(), 10);
    expectEntry(pool, 1, look(255, fore, font, 1));
    expectEntry(pool, 0, look(back, fore, font, 5));
    // An equal look is found and shared: entry 1 rises to 2 and entry 0 falls to 4.
    grid->setCellBackColor(1, 1, 255);
    EXPECT_EQ(pool.upperIndex(), 10);
    expectEntry(pool, 1, look(255, fore, font, 2));
    expectEntry(pool, 0, look(back, fore, font, 4));

    // Back to the grid's colour: entry 1 is free but keeps its values, and the
    // next new look is written into it.
    grid->setCellBackColor(0, 0, back);
    grid->setCellBackColor(1, 1, back);
    // With both cells back, all six cells count against entry 0 again.
    expectEntry(pool, 0, look(back, fore, font, 6));
    expectEntry(pool, 1, look(255, fore, font, 0));
    // This foreground look differs from entry 1's stale values, yet it is written into entry 1
    // because that is the first free slot. The upper index stays 10.
    grid->setCellForeColor(2, 0, 16711680);
    expectEntry(pool, 1, look(back, 16711680, font, 1));
    EXPECT_EQ(pool.upperIndex(), 10);

    // Entries 0 used, 1 free with other values, 2 used: an equal look beyond
    // the free entry is not found, so a second copy goes into entry 1.
    grid->Clear();
    for (int i = 0; i < 3; ++i)
        grid->AddRow("x\ty");
    grid->setCellBackColor(0, 0, 255);        // entry 1
    grid->setCellForeColor(0, 1, 16711680);   // entry 2
    grid->setCellBackColor(0, 0, back);       // entry 1 free again
    // Cell (1,0) gets the same look that cell (0,1) holds in entry 2. The scan reaches free entry
    // 1 first and writes a duplicate there, so both entries end with count 1.
    grid->setCellForeColor(1, 0, 16711680);
    expectEntry(pool, 1, look(back, 16711680, font, 1));
    expectEntry(pool, 2, look(back, 16711680, font, 1));

    // Font names are kept as given and compared case-sensitively, so "Arial" and "arial" make two
    // looks and the getter returns the exact spelling.
    grid->setCellFontName(2, 0, "Arial");
    grid->setCellFontName(2, 1, "arial");
    EXPECT_NE(grid->CellFontName(2, 0), grid->CellFontName(2, 1));
    EXPECT_EQ(grid->CellFontName(2, 1), "arial");
}

TEST_F(GridTest, aPoolWrittenCopyBeyondAFreeEntry) {
    // The scan stops at the first free entry even when an equal one follows.
    CellFormatPool pool;
    // A pool of its own. Interning with -1 as the second argument hands out entries 0, 1 and 2 in
    // order, each ending with use count 1 although the records passed in carry 0.
    const CellFormatRecord plain = look(1, 2, "f", 0);
    const CellFormatRecord other = look(9, 9, "f", 0);
    const CellFormatRecord blue = look(1, 16711680, "f", 0);
    EXPECT_EQ(pool.intern(plain, -1), 0);
    EXPECT_EQ(pool.intern(other, -1), 1);
    EXPECT_EQ(pool.intern(blue, -1), 2);
    // Releasing entry 1's only user makes it free. Interning blue again then returns 1, not the
    // equal entry 2.
    pool.release(1);
    EXPECT_EQ(pool.intern(blue, -1), 1);
    EXPECT_EQ(pool.entry(1).UseCount, 1);
    EXPECT_EQ(pool.entry(2).UseCount, 1);
}

TEST_F(GridTest, aFullPoolRefusesANewLookAndTheCellKeepsItsOwn) {
    CellFormatPool pool;
    qint32 index = -1;
    // Interns 32761 distinct looks (back colours 0 to 32760), filling indexes 0 through 32760.
    for (qint32 i = 0; i <= 32760; ++i)
        index = pool.intern(look(i, 0, "f", 0), -1);
    EXPECT_EQ(index, 32760);
    EXPECT_EQ(pool.upperIndex(), 32760);
    // One more distinct look fails with error number 6. The second argument names entry 7 as the
    // cell's current entry; its count stays 1, so the refused cell keeps its old look.
    EXPECT_EQ(errorNumberOf([&] { pool.intern(look(-5, 0, "f", 0), 7); }), 6);
    EXPECT_EQ(pool.entry(7).UseCount, 1);
}

// Setters take a column index, most getters a display position.
TEST_F(GridTest, movedColumnsAreSetByIndexAndReadByPosition) {
    fill({0, 0, 0}, {"a\tb\tc"});
    grid->AddColumn("d", 500, 4, 0, "", "", 4, false, 1);   // shown as 0, 3, 1, 2
    // Case values are built before any case runs, so the first case's expected value is the grid's
    // back colour read up front. The cases share one grid: those with an empty set step only read
    // what an earlier case wrote.
    struct Case { const char* what; std::function<void()> set; std::function<QVariant()> get; QVariant want; };
    const Case cases[] = {
        {"back colour set on index 1, read at position 1 (index 3)", [&] { grid->setCellBackColor(0, 1, 255); },
         [&] { return grid->CellBackColor(0, 1); }, grid->BackColor()},
        {"back colour read at position 2 (index 1)", [] {}, [&] { return grid->CellBackColor(0, 2); }, 255},
        {"bold set and read by index", [&] { grid->setCellFontBold(0, 1, true); },
         [&] { return grid->CellFontBold(0, 1); }, true},
        {"bold of index 3 untouched", [] {}, [&] { return grid->CellFontBold(0, 3); }, false},
        {"alignment set on index 3, read at position 1", [&] { grid->setCellAlignment(0, 3, 1); },
         [&] { return grid->CellAlignment(0, 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_EQ(c.get(), c.want);
    }
}

TEST_F(GridTest, formatCellsGoesThroughEachCellsMember) {
    fill({0}, {"0", "1", "2", "3", "4", "5", "6"});
    grid->setRedraw(true);
    // Redraw is on, so formatting repaints. The difference in passes afterwards gives the number
    // of cells formatted.
    const int passes = grid->repaintCounts().passes;
    grid->FormatCells(5, 9, 0, 0, 1, "255");
    // Rows 7 to 9 would be the last row again: each cell is formatted once, rows 5 and 6.
    EXPECT_EQ(grid->repaintCounts().passes - passes, 2);
    // Rows 0 to 4 keep the grid's back colour; only rows 5 and 6 took 255.
    for (qint32 r = 0; r < 7; ++r)
        EXPECT_EQ(grid->CellBackColor(r, 0), r >= 5 ? 255 : grid->BackColor()) << r;

    // An end row of -1 reaches the last row, as the later bold pass over the same range shows on
    // row 6. Blank text with flag 16 leaves the cell's font name equal to the grid's font family.
    grid->FormatCells(0, -1, 0, 0, 16, "   ");
    EXPECT_EQ(grid->CellFontName(0, 0), grid->Font()->family());
    grid->FormatCells(0, -1, 0, 0, 32, "1");
    EXPECT_TRUE(grid->CellFontBold(6, 0));
    grid->setCellImage(0, 0, 4);
    grid->FormatCells();   // every cell's image back to 0
    EXPECT_EQ(grid->CellImage(0, 0), QVariant(qint16(0)));
}

TEST_F(GridTest, formatCellsAlignmentAddressesStoredRows) {
    fill({0, 0}, {"a\t1", "b\t2"});
    // Inserting at 0 shows "top" first and pushes the first-added row down to display row 1.
    grid->AddRow("top", 0);
    // Stored row 0 across column -1 changes both columns to alignment 1. Display row 0, the
    // later-inserted "top", keeps the default 4.
    grid->FormatCellsAlignment(0, 0, 0, -1, 1);
    EXPECT_EQ(grid->CellAlignment(1, 0), 1);   // "a", the first row added
    EXPECT_EQ(grid->CellAlignment(1, 1), 1);
    EXPECT_EQ(grid->CellAlignment(0, 0), 4);
    // A start row beyond the three rows fails with 9; an alignment of 70000 fails with 6.
    EXPECT_EQ(errorNumberOf([&] { grid->FormatCellsAlignment(5, 5); }), 9);
    EXPECT_EQ(errorNumberOf([&] { grid->FormatCellsAlignment(0, 0, 0, 0, 70000); }), 6);
}

TEST_F(GridTest, cellFormatEdgeValues) {
    fill({0}, {"a"});
    // 40000 lies outside the signed 16-bit range: the call fails with error 6 and the cell keeps
    // alignment 4.
    EXPECT_EQ(errorNumberOf([&] { grid->setCellAlignment(0, 0, 40000); }), 6);
    EXPECT_EQ(grid->CellAlignment(0, 0), 4);
    auto images = std::make_shared<ImageList>();
    QPixmap pixmap(8, 8);
    for (const char* key : {"pen", "ink", "book"})
        images->add(pixmap, key);
    struct Case { QVariant value; qint16 want; };
    // With no image list: a key text reads as 0, 2.5 rounds half to even to 2, 70000 gives 0 with
    // no error, unknown text gives 0, and numeric text "3" gives 3.
    const Case cases[] = {{QString("book"), 0}, {2.5, 2}, {70000, 0}, {QString("nothing"), 0}, {QString("3"), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        grid->setCellImage(0, 0, c.value);
        EXPECT_EQ(grid->CellImage(0, 0), QVariant(c.want));
    }
    // Once the list is attached, the key "book" resolves to 3, its place among the three keys
    // counted from 1. Cell images store the number, where row images keep the key text.
    grid->setImageList(images);
    grid->setCellImage(0, 0, QString("book"));
    EXPECT_EQ(grid->CellImage(0, 0), QVariant(qint16(3)));

    auto picture = std::make_shared<const QPixmap>(pixmap);
    grid->CellPicture(picture, 0, 0);
    // The getter hands back the very shared pointer that was set.
    EXPECT_EQ(grid->CellPictureGet(0, 0), picture);
    grid->CellPicture(nullptr);
    EXPECT_EQ(grid->CellPictureGet(), nullptr);
    grid->Clear();
    grid->setCellBackColor(-1, -1, 255);   // no rows: nothing, no error
    // Reading a cell with no rows, however, fails with 9.
    EXPECT_EQ(errorNumberOf([&] { grid->CellBackColor(0, 0); }), 9);
}

TEST_F(GridTest, columnAttributes) {
    fill({0, 1}, {"a\t1"});
    grid->setColWidth(0, 3000);
    EXPECT_FLOAT_EQ(grid->ColWidth(0), 3000);
    // 3000 twips become 200 pixels, at 15 twips to the pixel.
    EXPECT_EQ(grid->tables().column(0).WidthPx, 200);
    grid->setColWidth(9, 100);   // ignored
    // Column alignment only seeds rows added later: row 0 keeps 4, while row 1, added afterwards,
    // gets 1.
    grid->setColAlignment(0, 1);
    EXPECT_EQ(grid->CellAlignment(0, 0), 4);   // cells keep theirs
    grid->AddRow("b\t2");
    EXPECT_EQ(grid->CellAlignment(1, 0), 1);
    // Column word wrap likewise leaves the existing cell's own setting false.
    grid->setColWordWrap(1, true);
    EXPECT_TRUE(grid->ColWordWrap(1));
    EXPECT_FALSE(grid->CellWordWrap(0, 1));
    // Column -1 reads as locked, while the real column 0 is not.
    EXPECT_TRUE(grid->ColLocked(-1));
    EXPECT_FALSE(grid->ColLocked(0));
    struct Case { const char* what; std::function<void()> action; qint64 error; };
    const Case cases[] = {
        {"ColHeading of a missing column", [&] { grid->ColHeading(2); }, 9},
        {"ColType write of a missing column", [&] { grid->setColType(5, 1); }, 9},
        {"ColType beyond 16 bits", [&] { grid->setColType(0, 40000); }, 6},
        {"ColLocked of a missing column", [&] { grid->ColLocked(2); }, 9},
        {"ColVisible of a negative column", [&] { grid->setColVisible(-2, true); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorNumberOf(c.action), c.error);
    }
    // The refused write of 40000 left column 0's type at 0.
    EXPECT_EQ(grid->ColType(0), 0);
}

TEST_F(GridTest, rowAttributes) {
    grid->Clear();
    // With no rows, RowLocked reads true and RowChecked false for row 0, and setRowChecked does
    // nothing and raises no error.
    EXPECT_TRUE(grid->RowLocked(0));
    EXPECT_FALSE(grid->RowChecked(0));
    grid->setRowChecked(0, true);   // no rows: nothing
    fill({0, 0}, {"a\tb", "c\td", "e\tf"});
    // Row heights round half to even: 20.5 becomes 20 and 21.5 becomes 22.
    grid->setRowHeight(0, 20.5f);
    EXPECT_FLOAT_EQ(grid->RowHeight(0), 20);
    grid->setRowHeight(0, 21.5f);
    EXPECT_FLOAT_EQ(grid->RowHeight(0), 22);
    grid->setRowChecked(1, true);
    grid->setRowChecked(2, true);
    grid->setRowVisible(2, false);
    EXPECT_EQ(grid->CheckedCount(), 2);   // hidden rows count
    // A row colour or bold setting reaches every cell of that row, which is checked on both
    // columns.
    grid->setRowBackColor(1, 255);
    EXPECT_EQ(grid->CellBackColor(1, 0), 255);
    EXPECT_EQ(grid->CellBackColor(1, 1), 255);
    grid->setRowFontBold(1, true);
    EXPECT_TRUE(grid->CellFontBold(1, 1));
    grid->setRowData(7, 42);   // beyond the last: the last row
    EXPECT_EQ(grid->RowData(2), 42);
    grid->setRowTag(-1, "first");   // no current row: row 0
    EXPECT_EQ(grid->RowTag(0), "first");

    auto images = std::make_shared<ImageList>();
    QPixmap pixmap(8, 8);
    images->add(pixmap, "pen");
    images->add(pixmap, "ink");
    // A numeric row image is kept without an image list; key text without a list becomes 0.
    grid->setRowImage(0, 3);
    EXPECT_EQ(grid->RowImage(0), QVariant(3));
    grid->setRowImage(0, QString("ink"));   // no image list yet
    EXPECT_EQ(grid->RowImage(0), QVariant(0));
    grid->setImageList(images);
    // With the list attached, a known key stays as text in RowImage, and an unknown key becomes 0.
    grid->setRowImage(0, QString("ink"));
    EXPECT_EQ(grid->RowImage(0), QVariant(QString("ink")));
    grid->setRowImage(0, QString("missing"));
    EXPECT_EQ(grid->RowImage(0), QVariant(0));

    // Setting a visible row visible again causes no scroll bar update.
    const int updates = grid->repaintCounts().scrollBarUpdates;
    grid->setRowVisible(0, true);   // unchanged
    EXPECT_EQ(grid->repaintCounts().scrollBarUpdates, updates);
    grid->setRowSelected(0, true);
    EXPECT_EQ(grid->SelectedCount(), 1);
    grid->SelectedClearAll();
    EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST_F(GridTest, rowAndColMoveTheCurrentCellWithTheirEvents) {
    QStringList rows;
    for (int i = 0; i < 10; ++i)
        rows << QString("r%1\tx\ty").arg(i);
    fill({0, 0, 0}, rows);
    // Entering a row raises RowColChanged then SelectionChanged, selects that row and leaves no
    // column current.
    grid->setRow(4);
    EXPECT_EQ(events.take(), (QStringList{"RowColChanged", "SelectionChanged"}));
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_TRUE(grid->RowSelected(4));
    EXPECT_EQ(grid->Col(), -1);

    grid->setCol(2);
    EXPECT_TRUE(events.take().isEmpty());   // the column is set before the cell is asked to move
    EXPECT_EQ(grid->Col(), 2);
    // A column beyond the three is ignored and raises no event.
    grid->setCol(99);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_TRUE(events.log.isEmpty());

    // Row moves to column -1: no column is current afterwards.
    grid->setRow(7);
    EXPECT_EQ(events.take(), (QStringList{"RowColChanged", "SelectionChanged"}));
    // Single selection moves with the row: row 4 loses its mark and only row 7 counts.
    EXPECT_FALSE(grid->RowSelected(4));
    EXPECT_EQ(grid->SelectedCount(), 1);
    EXPECT_EQ(grid->Col(), -1);
    grid->setCol(2);

    // A hidden row is not entered; a hidden column is not made current.
    grid->setRowVisible(8, false);
    grid->setRow(8);
    EXPECT_EQ(grid->Row(), 7);
    grid->setColVisible(1, false);
    grid->setCol(1);
    EXPECT_EQ(grid->Col(), 2);
    grid->setMultiSelect(0);   // clears the marks, then selects the current row again
    EXPECT_EQ(grid->SelectedCount(), 1);
}

TEST_F(GridTest, refusalsLastUntilTheNextKeyOrPress) {
    fill({0, 0}, {"a\t1", "b\t2", "c\t3", "d\t4"});
    grid->setRowVisible(2, false);
    grid->setRow(3);
    events.log.clear();
    // Removing the current last row passes over the hidden row to the next
    // row shown; nothing is refused.
    grid->RemoveRow(3);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_FALSE(grid->RowLocked(0));

    // A column that became hidden under the current cell locks every column.
    grid->Clear();
    fill({0, 0, 0}, {"a\t1\tx", "b\t2\ty", "c\t3\tz"});
    grid->setRow(2);
    grid->setCol(1);
    // Column 1 is hidden while current. Removing the current row then lands on row 1 and makes
    // ColLocked true for both other columns.
    grid->setColVisible(1, false);
    EXPECT_FALSE(grid->ColLocked(0));
    grid->RemoveRow(2);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_TRUE(grid->ColLocked(0));
    EXPECT_TRUE(grid->ColLocked(2));
}

TEST_F(GridTest, steppersFindTheNextRowAndColumn) {
    fill({0, 0, 0, 0}, {"0", "1", "2", "3", "4", "5"});
    grid->setRowVisible(2, false);
    grid->setRowLocked(4, true);
    grid->setColVisible(1, false);
    grid->setColLocked(2, true);
    // The steppers run while the array is built, after all the hiding and locking above and before
    // any check. A last argument of 0 skips locked rows and -1 lets a step land on one, so down
    // from 3 gives 5 or 4.
    const GridTables& t = grid->tables();
    struct Case { const char* what; qint32 got; qint32 want; };
    const Case cases[] = {
        {"down from 1 skips the hidden row", nav::StepRowDown(t, 1, 1, 0), 3},
        {"down from 3 skips the locked row", nav::StepRowDown(t, 3, 1, 0), 5},
        {"down from 3 may enter a locked row", nav::StepRowDown(t, 3, 1, -1), 4},
        {"down 3 from the last but one", nav::StepRowDown(t, 4, 3, -1), 5},
        {"down from the last", nav::StepRowDown(t, 5, 1, 0), 5},
        {"up from 3 skips the hidden row", nav::StepRowUp(t, 3, 1, 0), 1},
        {"up from 0", nav::StepRowUp(t, 0, 1, 0), 0},
        {"up with no current row", nav::StepRowUp(t, -1, 1, 0), 0},
        {"next unlocked upwards from 0", nav::NextUnlockedRow(t, 0, true, false), 0},
        {"next unlocked downwards from 3", nav::NextUnlockedRow(t, 3, false, false), 5},
        {"next column after 0 wraps past hidden and locked", nav::NextVisibleCol(t, 0, false), 3},
        {"next column from the last starts at 0", nav::NextVisibleCol(t, 3, false), 0},
        {"previous column from 3", nav::PrevVisibleCol(t, 3, false), 0},
        {"previous column from 0 wraps", nav::PrevVisibleCol(t, 0, false), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
    grid->setColVisible(0, false);
    grid->setColVisible(3, false);
    EXPECT_EQ(nav::NextVisibleCol(t, 1, false), 2);   // nothing usable: the start
}

TEST_F(GridTest, selectRangeOverwritesOpenEnds) {
    fill({0}, {"a", "b", "c", "d"});
    // SelectRange needs writable tables, so the fixture's const view is cast.
    GridTables& t = const_cast<GridTables&>(grid->tables());
    qint32 first = -1, last = -1;
    // Both ends at -1 are overwritten with the first and last rows, 0 and 3 for four rows.
    EXPECT_TRUE(nav::SelectRange(t, true, first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    first = -1, last = -1;
    EXPECT_FALSE(nav::SelectRange(t, true, first, last));
    first = 2, last = 1;
    EXPECT_TRUE(nav::SelectRange(t, false, first, last));
    EXPECT_EQ(grid->SelectedCount(), 2);
}

}

namespace {

// Col and RowColSet name columns by index, also after a column moved.
TEST_F(GridTest, colNamesAColumnIndexAfterColumnsMoved) {
    fill({0, 0, 0}, {"a\tb\tc", "d\te\tf"});
    grid->AddColumn("moved", 500, 4, 0, "", "", 4, false, 1);   // shown as 0, 3, 1, 2
    grid->setColVisible(2, false);                                // shown at position 3
    grid->setRow(0);
    grid->setCol(3);
    EXPECT_EQ(grid->Col(), 3);
    grid->setCol(2);   // hidden: refused
    EXPECT_EQ(grid->Col(), 3);
    // RowColSet takes a column index too. Column 1 sits at position 2, and the current cell read
    // through -1, -1 is "e", row 1's second field.
    grid->RowColSet(1, 1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->CellText(-1, -1), "e");
}

}
