/*
 * Checks how the grid stores, marks and reads cell values: column totals, change marks, check-box
 * text, typed values, progress values, word wrap and the totals line. Each test fills a fresh grid
 * with column types and tab-separated rows. It then reads values back, sometimes by display
 * position after a column has been inserted. Failures that surface as numbered errors are compared
 * by their number alone.
 */
#include "GridFixture.h"

#include "support/Errors.h"

using namespace grid;

namespace {

// Totals follow every text edit: 3 + 10 = 13, replacing 3 by 5 gives 15, and "abc" counts as 0,
// leaving 10. Columns out of range read 0 rather than raising an error.
TEST_F(GridTest, cellTextKeepsTheColumnTotal) {
    fill({1}, {"3", "10"});
    EXPECT_DOUBLE_EQ(grid->TotalsCol(0), 13);
    grid->setCellText(0, 0, "5");
    EXPECT_DOUBLE_EQ(grid->TotalsCol(0), 15);
    grid->setCellText(0, 0, "abc");
    EXPECT_DOUBLE_EQ(grid->TotalsCol(0), 10);
    grid->RemoveRow(1);
    EXPECT_DOUBLE_EQ(grid->TotalsCol(0), 0);
    EXPECT_DOUBLE_EQ(grid->TotalsCol(99), 0);
    EXPECT_DOUBLE_EQ(grid->TotalsCol(-1), 0);
}

// The edited cell, its row and the grid are marked while neighbours stay clear; a tag change marks
// nothing, and Clear drops the grid's mark.
TEST_F(GridTest, cellTextMarksTheCellItsRowAndTheGrid) {
    fill({0, 0}, {"a\tb", "c\td"});
    EXPECT_FALSE(grid->CellsChanged());
    grid->setCellText(1, 1, "x");
    EXPECT_TRUE(grid->CellChanged(1, 1));
    EXPECT_FALSE(grid->CellChanged(1, 0));
    EXPECT_TRUE(grid->RowChanged(1));
    EXPECT_FALSE(grid->RowChanged(0));
    EXPECT_TRUE(grid->CellsChanged());
    grid->setCellTag(0, 0, "no mark");
    EXPECT_FALSE(grid->RowChanged(0));
    grid->Clear();
    EXPECT_FALSE(grid->CellsChanged());
}

// Column type 3 is read as check boxes here: "True" and "-1" read as checked, "0", "yes" and "abc"
// do not, and the text stays as typed.
TEST_F(GridTest, checkBoxCellsFollowTheirText) {
    fill({3, 0}, {"1\ta"});
    struct Case { const char* text; bool checked; };
    const Case cases[] = {{"0", false}, {"yes", false}, {"True", true}, {"abc", false}, {"-1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        grid->setCellText(0, 0, c.text);
        EXPECT_EQ(grid->CellChecked(0, 0), c.checked);
        EXPECT_EQ(grid->CellText(0, 0), c.text);
    }
    // CellChecked writes the text in a check-box column, and only the mark elsewhere.
    grid->setCellChecked(0, 0, false);
    EXPECT_EQ(grid->CellText(0, 0), "False");
    grid->setCellChecked(0, 1, true);
    EXPECT_TRUE(grid->CellChecked(0, 1));
    EXPECT_EQ(grid->CellText(0, 1), "a");
}

// setCellValue rewrites the text by column type: "1,234.50" becomes "1234.5" and "abc" becomes
// "0"; true and false become "-1" and "0"; the integer 7 reads back as the double 7.0.
TEST_F(GridTest, cellValueStoresNumbersOnly) {
    fill({0, 3, 1}, {"x\t0\t1"});
    struct Case { qint32 col; QVariant value; const char* text; QVariant read; };
    const Case cases[] = {
        {0, QString("1,234.50"), "1234.5", 1234.5},
        {0, QString("abc"), "0", 0.0},
        {1, true, "-1", true},
        {1, false, "0", false},
        {2, 2.5, "2.5", 2.5},
        {2, 7, "7", 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        grid->setCellValue(0, c.col, c.value);
        EXPECT_EQ(grid->CellText(0, c.col), c.text);
        EXPECT_EQ(grid->CellValue(0, c.col), c.read);
    }
    EXPECT_FALSE(grid->CellChecked(0, 1));
    grid->setCellValue(0, 1, true);
    EXPECT_TRUE(grid->CellChecked(0, 1));
    // Column 2's one cell last received 7, so its total is 7.
    EXPECT_DOUBLE_EQ(grid->TotalsCol(2), 7);
}

TEST_F(GridTest, cellValueRefusesNullAndValuesWithoutText) {
    fill({1}, {"5"});
    // A null value and a list raise errors 94 and 13, and neither touches the text or the change
    // marks.
    EXPECT_EQ(errorNumberOf([&] { grid->setCellValue(0, 0, QVariant()); }), 94);
    EXPECT_EQ(errorNumberOf([&] { grid->setCellValue(0, 0, QVariantList{1}); }), 13);
    EXPECT_EQ(grid->CellText(0, 0), "5");
    EXPECT_FALSE(grid->CellsChanged());
}

TEST_F(GridTest, cellValueReadsCheckBoxesAsBooleans) {
    fill({3, 0}, {"\t12 kg", "maybe"});
    EXPECT_EQ(grid->CellValue(0, 0), QVariant(false));   // empty text
    EXPECT_EQ(grid->CellValue(1, 0), QVariant());        // neither boolean nor number
    // A plain column reads the leading number of "12 kg" as 12; after Clear the same read gives a
    // null value, not an error.
    EXPECT_EQ(grid->CellValue(0, 1), QVariant(12.0));
    grid->Clear();
    EXPECT_EQ(grid->CellValue(0, 0), QVariant());
}

TEST_F(GridTest, progressValueIsItsOwnField) {
    fill({4, 0}, {"a\tb"});
    // Values are clamped to 0..100, so 150 reads 100 and -5 reads 0.
    grid->setCellProgressValue(0, 0, 150);
    EXPECT_EQ(grid->CellProgressValue(0, 0), 100);
    grid->setCellProgressValue(0, 0, -5);
    EXPECT_EQ(grid->CellProgressValue(0, 0), 0);
    grid->setCellProgressValue(0, 0, 50);
    // Marks and styles of the cell leave the value alone.
    grid->setCellChecked(0, 0, true);
    grid->setCellText(0, 0, "changed");
    grid->setCellWordWrap(0, 0, true);
    EXPECT_EQ(grid->CellProgressValue(0, 0), 50);
    EXPECT_TRUE(grid->CellChanged(0, 0));
    // Other column types have no progress value.
    grid->setCellProgressValue(0, 1, 30);
    EXPECT_EQ(grid->CellProgressValue(0, 1), 0);
    // 40000 is not clamped like 150 but raises error 6; a column past the end raises error 9.
    EXPECT_EQ(errorNumberOf([&] { grid->setCellProgressValue(0, 0, 40000); }), 6);
    EXPECT_EQ(errorNumberOf([&] { grid->CellProgressValue(0, 5); }), 9);
}

// After the new column is shown at position 1, the value set on column 1 is read at position 2,
// and position 1 shows the new column's zero.
TEST_F(GridTest, progressValueReadsTheColumnShownAtThePosition) {
    fill({0, 4}, {"a\tb"});
    grid->setCellProgressValue(0, 1, 70);
    grid->AddColumn("moved", 500, 4, 0, "", "", 4, false, 1);   // order 0, 2, 1
    EXPECT_EQ(grid->CellProgressValue(0, 2), 70);
    EXPECT_EQ(grid->CellProgressValue(0, 1), 0);
}

TEST_F(GridTest, wordWrapAndChangeMarksReadByDisplayPosition) {
    fill({0, 0}, {"a\tb"});
    grid->AddColumn("c", 500, 4, 0, "", "", 4, true, 1);   // order 0, 2, 1
    grid->AddRow("x\ty\tz");
    // The new row's cells copy their column's word-wrap flag; cells that
    // existed before the column did not get it.
    EXPECT_TRUE(grid->CellWordWrap(1, 1));
    EXPECT_FALSE(grid->CellWordWrap(0, 1));
    grid->setCellWordWrap(0, 0, true);
    EXPECT_TRUE(grid->CellWordWrap(0, 0));
    EXPECT_FALSE(grid->CellChanged(0, 0));   // wrapping is no change
    // setCellText takes column index 2, the new column, while CellChanged reads display position
    // 1, where that column is shown.
    grid->setCellText(0, 2, "z2");
    EXPECT_TRUE(grid->CellChanged(0, 1));
    EXPECT_EQ(errorNumberOf([&] { grid->CellChanged(0, 3); }), 9);
}

TEST_F(GridTest, totalsLineShowsTheTotalOrTheAverage) {
    fill({1}, {"1", "2", "3", "4"});
    EXPECT_DOUBLE_EQ(grid->TotalsLineValue(0), 10);
    // Averaging the rows 1 to 4 gives 10 / 4 = 2.5; setters ignore an unknown column while getters
    // raise error 9.
    grid->setTotalsLineColAvg(0, true);
    EXPECT_TRUE(grid->TotalsLineColAvg(0));
    EXPECT_DOUBLE_EQ(grid->TotalsLineValue(0), 2.5);
    grid->Clear();
    grid->AddRow("7");
    EXPECT_DOUBLE_EQ(grid->TotalsLineValue(0), 7);

    grid->setTotalsLineCaption(99, "ignored");
    grid->setTotalsLineColAvg(99, true);
    EXPECT_EQ(errorNumberOf([&] { grid->TotalsLineCaption(99); }), 9);
    EXPECT_EQ(errorNumberOf([&] { grid->TotalsLineColAvg(99); }), 9);
}

TEST_F(GridTest, rValIsAMemberToo) {
    EXPECT_DOUBLE_EQ(grid->rVal("$1,234.50"), 1234.5);
}

}
