/*
 * Drives the grid's in-cell editor through keys, mouse events and direct calls, and checks several
 * things: when it opens, where it sits and how it is styled, how typed text is filtered, and what
 * a commit or cancel does to the cell, totals, change marks and current cell. Every case runs on
 * an EditTest fixture that installs a ReplacingEvents sink on the grid. The grid's BeforeEdit,
 * EditKeyPress and AfterEdit calls are therefore logged and may be rewritten or refused from the
 * test. editEvents reads back only those three kinds of event, and box finds the editor by its
 * object name inside the viewport.
 */
#include "GridFixture.h"

#include "support/Errors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

using namespace grid;

namespace {

// Records like the others, and may put its own text into AfterEdit's value.
class ReplacingEvents : public RecordingEvents {
public:
    // A null string leaves AfterEdit's value alone; any other string, even an empty one, replaces
    // what was committed.
    QString replaceWith;
    // An editKeyFrom of 0 turns the key swap off; with it set, a matching key becomes editKeyTo,
    // and an editKeyTo of 0 makes the grid drop the character, as the filter test expects.
    qint16 editKeyFrom = 0, editKeyTo = 0;
    void EditKeyPress(qint32 Col, qint16& KeyAscii) override {
        // The base records first, so the log shows the key as it arrived, before any swap made
        // here.
        RecordingEvents::EditKeyPress(Col, KeyAscii);
        if (editKeyFrom != 0 && KeyAscii == editKeyFrom)
            KeyAscii = editKeyTo;
    }
    void AfterEdit(qint32 Row, qint32 Col, QString& vNewValue, bool& Cancel) override {
        // Logged before the replacement, so the log keeps the committed value rather than
        // replaceWith.
        RecordingEvents::AfterEdit(Row, Col, vNewValue, Cancel);
        if (!replaceWith.isNull())
            vNewValue = replaceWith;
    }
};

// Gives each test a shown, editable grid with a fixed font, so editor sizes and the font the
// editor reports do not depend on the desktop's fonts.
class EditTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        // The sink must be in place before any fill so every edit event the test causes lands in
        // replacing's log.
        grid->setEvents(&replacing);
        useFixedFont();
        grid->setAllowEdit(true);
        grid->show();
    }
    // Detaches the sink so the grid keeps no pointer to the replacing member once the fixture is
    // torn down.
    void TearDown() override { grid->setEvents(nullptr); }

    void fillEdit(const std::vector<qint32>& types, const QStringList& rows) {
        fill(types, rows);
        // Redraw is turned back on after filling and the log emptied, so a test starts with
        // nothing but its own edit events.
        grid->setRedraw(true);
        replacing.log.clear();
    }
    QLineEdit* box() const {
        auto* edit = grid->viewport()->findChild<QLineEdit*>("txtEdit");
        // A missing editor fails the test here but the null still goes back to the caller.
        EXPECT_NE(edit, nullptr);
        return edit;
    }
    // Sends keys to the grid itself, as when no editor has focus; keyInBox sends them to the
    // editor instead.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(grid.get(), k, mods); }
    void keyInBox(Qt::Key k) { QTest::keyClick(box(), k); }
    // The rectangle an editor must cover: the cell's, from ColumnLeft and RowTop.
    QRect cellRect(qint32 row, qint32 pos, bool indented = false) const {
        RecordGrid::ColumnSpan span;
        grid->ColumnLeft(pos, span);
        const qint32 line = grid->GridLineWidth();
        // The indented first column, beside row check boxes or numbers, starts its editor at the
        // span's left edge; other columns skip the grid line on their left.
        const qint32 left = indented ? span.Left : span.Left + line;
        // Worked example: span 40 to 140, line width 1, row top 20 and height 18 give QRect(41,
        // 21, 99, 17) unindented and QRect(40, 21, 100, 17) indented.
        return QRect(left, grid->RowTop(row) + line, span.Right - left, qint32(grid->RowHeight(row)) - line);
    }
    QStringList editEvents() {
        QStringList out;
        // Keeps only the three edit events, so selection and other logged events between them do
        // not upset the comparisons.
        for (const QString& e : replacing.take())
            if (e.startsWith("BeforeEdit") || e.startsWith("AfterEdit") || e.startsWith("EditKeyPress"))
                out << e;
        return out;
    }

    ReplacingEvents replacing;
};

TEST_F(EditTest, f2OpensTheEditorOverTheCellWithTheWholeTextSelected) {
    fillEdit({0, 0}, {"alpha\tbeta", "gamma\tdelta", "eps\tzeta"});
    grid->RowColSet(1, 1);
    // Clearing after RowColSet keeps the selection's events out of the comparison.
    replacing.log.clear();
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditPending());
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->text(), "delta");
    EXPECT_EQ(box()->selectedText(), "delta");
    EXPECT_EQ(box()->geometry(), cellRect(1, 1));
    EXPECT_EQ(grid->focusWidget(), box());
    // Opening logs BeforeEdit alone, and EditRow and EditCol then name the cell being edited.
    EXPECT_EQ(editEvents(), QStringList{"BeforeEdit(1,1)"});
    EXPECT_EQ(grid->EditRow(), 1);
    EXPECT_EQ(grid->EditCol(), 1);

    // Committed unchanged: no AfterEdit, the cell keeps its marks.
    key(Qt::Key_F2);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_FALSE(box()->isVisible());
    // Focus goes back to the grid itself, so later keys reach the grid's own handler again.
    EXPECT_EQ(grid->focusWidget(), grid.get());
    EXPECT_TRUE(editEvents().isEmpty());
    EXPECT_FALSE(grid->CellChanged(1, 1));
}

TEST_F(EditTest, theEditorTakesTheCellsAlignmentColoursAndFont) {
    fillEdit({0, 0, 0, 4}, {"a\tb\tc\t50"});
    struct Case { qint32 cellAlignment; Qt::Alignment want; };
    // Ten alignment codes fall into three editor alignments, as the table lists them; the editor
    // is checked on its horizontal part only.
    const Case cases[] = {{0, Qt::AlignLeft}, {4, Qt::AlignLeft}, {8, Qt::AlignLeft}, {1, Qt::AlignHCenter},
                          {5, Qt::AlignHCenter}, {9, Qt::AlignHCenter}, {2, Qt::AlignRight}, {6, Qt::AlignRight},
                          {3, Qt::AlignRight}, {10, Qt::AlignRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellAlignment);
        grid->setCellAlignment(0, 1, c.cellAlignment);
        // ForceCellEdit opens the editor without a key; UpdateCell after each case commits, so the
        // next case opens afresh.
        grid->ForceCellEdit(0, 1);
        EXPECT_EQ(box()->alignment() & Qt::AlignHorizontal_Mask, c.want);
        grid->UpdateCell();
    }

    grid->setForeColorEdit(0x0000FF);   // red, as 0x00BBGGRR
    grid->setBackColorEdit(0xFFFF00);   // cyan
    grid->setCellFontBold(0, 2, true);
    grid->setCellFontName(0, 2, "Liberation Mono");
    // The bold font and family are set on the cell before opening, so the editor must copy the
    // cell's font rather than the grid's.
    grid->ForceCellEdit(0, 2);
    EXPECT_EQ(grid->CellFontName(0, 2), "Liberation Mono");
    EXPECT_EQ(grid->EditCol(), 2);
    EXPECT_EQ(box()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(box()->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_TRUE(box()->font().bold());
    EXPECT_EQ(box()->font().family(), "Liberation Mono");
    EXPECT_EQ(box()->font().pixelSize(), 13);
    grid->UpdateCell();

    // A progress-bar cell leaves the styles as the last edit set them.
    grid->ForceCellEdit(0, 3);
    EXPECT_EQ(box()->font().family(), "Liberation Sans");
    EXPECT_TRUE(box()->font().bold());
    grid->UpdateCell();
    // Opening a plain column after the progress-bar cell takes that cell's own font again, so bold
    // is gone.
    grid->ForceCellEdit(0, 0);
    EXPECT_FALSE(box()->font().bold());
}

TEST_F(EditTest, typingOpensTheEditorAndTheFilterDropsWhatItDoesNotList) {
    fillEdit({0, 1}, {"x\t5"});
    // The filter lists only digits; per the expected text a letter is dropped while the period
    // still goes through.
    grid->setColInputFilter(1, "0123456789");
    grid->RowColSet(0, 1);
    replacing.log.clear();
    // A printable key on the grid both opens the editor and becomes its first character, with the
    // caret after it.
    QTest::keyClicks(grid.get(), "7");
    ASSERT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->text(), "7");
    EXPECT_EQ(box()->cursorPosition(), 1);
    QTest::keyClicks(box(), "a.5");
    EXPECT_EQ(box()->text(), "7.5");
    keyInBox(Qt::Key_Backspace);
    EXPECT_EQ(box()->text(), "7.");
    // Each key is logged with the code left after filtering: the dropped letter shows as 0, the
    // others as their ASCII codes, Backspace as 8.
    EXPECT_EQ(editEvents(), (QStringList{"BeforeEdit(0,1)", "EditKeyPress(1,55)", "EditKeyPress(1,0)",
                                         "EditKeyPress(1,46)", "EditKeyPress(1,53)", "EditKeyPress(1,8)"}));

    // The form may turn a character into another one, or drop it.
    replacing.editKeyFrom = '1';
    replacing.editKeyTo = '4';
    QTest::keyClicks(box(), "1");
    EXPECT_EQ(box()->text(), "7.4");
    // An editKeyTo of 0 drops the key, so the second '1' leaves the text unchanged.
    replacing.editKeyTo = 0;
    QTest::keyClicks(box(), "1");
    EXPECT_EQ(box()->text(), "7.4");

    // A letter that opens the editor but fails the filter leaves the cell's text.
    keyInBox(Qt::Key_Escape);
    // 'q' fails the digit filter, so the editor opens on the stored text, all selected, as F2
    // would open it.
    QTest::keyClicks(grid.get(), "q");
    EXPECT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->text(), "5");
    EXPECT_EQ(box()->selectedText(), "5");
}

TEST_F(EditTest, angleFiltersForceTheCaseOfTypedLetters) {
    fillEdit({0}, {"Mixed"});
    struct Case { const char* filter; const char* typed; const char* want; };
    // ">" upper-cases and "<" lower-cases what is typed; ">" placed after another character, as in
    // "x>", and an empty filter change nothing.
    for (const Case& c : {Case{">", "abC", "ABC"}, Case{"<", "AbC", "abc"}, Case{"x>", "x", "x"},
                          Case{"", "AbC", "AbC"}}) {
        SCOPED_TRACE(c.filter);
        grid->setColInputFilter(0, c.filter);
        grid->RowColSet(0, 0);
        // The first character goes to the grid to open the editor, the rest into the editor
        // itself.
        QTest::keyClicks(grid.get(), QString(c.typed).left(1));
        QTest::keyClicks(box(), QString(c.typed).mid(1));
        EXPECT_EQ(box()->text(), c.want);
        // Escape discards each case's text, so the cell still holds "Mixed" for the next case.
        keyInBox(Qt::Key_Escape);
    }
}

// The forced case is for what the user types or pastes: a cell opened and
// committed as it was keeps its stored text.
TEST_F(EditTest, anAngleFilterLeavesTheTextTheEditorOpensWith) {
    fillEdit({0}, {"alpha"});
    grid->setColInputFilter(0, ">");
    grid->RowColSet(0, 0);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->text(), "alpha");
    key(Qt::Key_F2);
    EXPECT_EQ(grid->CellText(0, 0), "alpha");
    EXPECT_FALSE(grid->CellChanged(0, 0));

    key(Qt::Key_F2);
    keyInBox(Qt::Key_End);
    QTest::keyClicks(box(), "b c");
    EXPECT_EQ(box()->text(), "alphaB C");
    box()->setSelection(0, 1);
    // insert goes through the same forcing as typing, so a "z" put over the selected first letter
    // becomes "Z".
    box()->insert("z");
    EXPECT_EQ(box()->text(), "ZlphaB C");
    key(Qt::Key_F2);
    EXPECT_EQ(grid->CellText(0, 0), "ZlphaB C");
}

TEST_F(EditTest, aCommitWritesTheTextKeepsTheTotalAndMarksCellRowAndGrid) {
    fillEdit({0, 1}, {"a\t5", "b\t7"});
    // The totals start at 5 + 7 = 12; committing 7 over the 5 gives 14.
    EXPECT_EQ(grid->TotalsCol(1), 12);
    grid->ForceCellEdit(0, 1);
    // Setting the text directly and committing with UpdateCell skips the key path; UpdateCell
    // returns true when the commit went through.
    box()->setText("7");
    EXPECT_TRUE(grid->UpdateCell());
    EXPECT_EQ(grid->CellText(0, 1), "7");
    EXPECT_EQ(grid->TotalsCol(1), 14);
    EXPECT_TRUE(grid->CellChanged(0, 1));
    EXPECT_TRUE(grid->RowChanged(0));
    EXPECT_TRUE(grid->CellsChanged());
    EXPECT_FALSE(grid->RowChanged(1));
    EXPECT_EQ(editEvents(), (QStringList{"BeforeEdit(0,1)", "AfterEdit(0,1,7)"}));

    // Spaces only become an empty text; other spaces are kept.
    struct Case { const char* typed; const char* stored; };
    // A text of spaces only is stored empty, while " b " keeps its spaces.
    for (const Case& c : {Case{"   ", ""}, Case{" b ", " b "}}) {
        SCOPED_TRACE(c.typed);
        grid->ForceCellEdit(1, 0);
        box()->setText(c.typed);
        grid->UpdateCell();
        EXPECT_EQ(grid->CellText(1, 0), c.stored);
    }
}

TEST_F(EditTest, afterEditMayChangeTheValueOrRefuseTheCommit) {
    fillEdit({0, 0}, {"a\tb", "c\td"});
    grid->RowColSet(0, 0);
    key(Qt::Key_F2);
    box()->setText("typed");
    // AfterEdit hands back "changed", and that is what the cell stores instead of the typed text.
    replacing.replaceWith = "changed";
    key(Qt::Key_F2);
    EXPECT_EQ(grid->CellText(0, 0), "changed");

    replacing.replaceWith = QString();
    // A refused AfterEdit makes UpdateCell return false and leaves the editor open with its text
    // and the cell as it was.
    replacing.cancelAfterEdit = true;
    key(Qt::Key_F2);
    box()->setText("refused");
    replacing.log.clear();
    EXPECT_FALSE(grid->UpdateCell());
    EXPECT_TRUE(grid->EditPending());
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(grid->CellText(0, 0), "changed");
    EXPECT_FALSE(grid->CellChanged(0, 1));

    // A refused commit stops the move, the sort and the new edit that asked for it.
    key(Qt::Key_Down);
    // Down first asks for a commit; its refusal keeps the row at 0.
    EXPECT_EQ(grid->Row(), 0);
    grid->Sort(1, 1);
    // The order is unchanged because the sort was stopped by the refused commit.
    EXPECT_EQ(shownTexts(1), (QStringList{"b", "d"}));
    grid->ForceCellEdit(1, 1);
    // ForceCellEdit on another cell leaves the open edit on row 0, column 0.
    EXPECT_EQ(grid->EditRow(), 0);
    EXPECT_EQ(grid->EditCol(), 0);
    EXPECT_TRUE(grid->EditPending());

    replacing.cancelAfterEdit = false;
    // With refusals off, the same Down commits "refused" and then moves, and the sort now runs,
    // putting d before b.
    key(Qt::Key_Down);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->CellText(0, 0), "refused");
    grid->Sort(1, 1);
    EXPECT_EQ(shownTexts(1), (QStringList{"d", "b"}));
}

TEST_F(EditTest, enterCommitsAndMovesAsEditMoveSays) {
    fillEdit({0, 0, 0}, {"a\tb\tc", "d\te\tf", "g\th\ti"});
    grid->setColLocked(2, true);
    struct Case { qint32 editMove; qint32 row, col; qint32 wantRow, wantCol; };
    // Per the table, EditMove 0 keeps the cell, 1 moves one column right, 2 moves one row down,
    // and 7 keeps the cell like 0. Column 2 is locked, so a right move from column 1 wraps to
    // column 0 of the same row.
    const Case cases[] = {
        {0, 1, 1, 1, 1},
        {1, 1, 0, 1, 1},
        {1, 1, 1, 1, 0},   // past the last unlocked column: back to the first
        {2, 0, 1, 1, 1},
        {2, 2, 1, 2, 1},   // on the last row the row stays
        {7, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("EditMove %1 from %2,%3").arg(c.editMove).arg(c.row).arg(c.col).toStdString());
        grid->setEditMove(c.editMove);
        grid->RowColSet(c.row, c.col);
        key(Qt::Key_F2);
        ASSERT_TRUE(grid->EditPending());
        keyInBox(Qt::Key_Return);
        EXPECT_FALSE(grid->EditPending());
        EXPECT_EQ(grid->Row(), c.wantRow);
        EXPECT_EQ(grid->Col(), c.wantCol);
    }

    // Several rows selected: a commit with moving leaves only the current row.
    grid->setEditMove(0);
    // More than one row is selected when Return commits, so the commit's effect on the selection
    // can be seen.
    grid->setMultiSelect(1);
    grid->setRowSelected(0, true);
    grid->setRowSelected(1, true);
    grid->RowColSet(2, 0);
    grid->setRowSelected(0, true);
    key(Qt::Key_F2);
    keyInBox(Qt::Key_Return);
    EXPECT_EQ(grid->SelectedCount(), 1);
    EXPECT_TRUE(grid->RowSelected(2));
}

TEST_F(EditTest, escLeavesTheCellAlone) {
    fillEdit({0}, {"keep"});
    grid->RowColSet(0, 0);
    // Typing opens the edit; Escape must then drop the typed "new".
    QTest::keyClicks(grid.get(), "n");
    QTest::keyClicks(box(), "ew");
    EXPECT_EQ(box()->text(), "new");
    replacing.log.clear();
    keyInBox(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_FALSE(box()->isVisible());
    EXPECT_EQ(grid->CellText(0, 0), "keep");
    EXPECT_FALSE(grid->CellChanged(0, 0));
    // Escape never raises AfterEdit with the typed text.
    EXPECT_EQ(replacing.count("AfterEdit(0,0,new)"), 0);
}

TEST_F(EditTest, clearingTheGridCancelsAnOpenEditAndKeepsTheKeyboard) {
    // The form holds a second focusable box, so a lost focus would have somewhere to go; the test
    // checks it stays on the grid.
    QWidget form;
    form.resize(600, 400);
    grid->setParent(&form);
    QLineEdit next(&form);
    next.setObjectName("next");
    next.move(20, 350);
    form.show();
    form.activateWindow();
    // Focus checks need an active window, so the test stops if the form never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    fillEdit({0}, {"keep"});
    grid->RowColSet(0, 0);
    QTest::keyClicks(grid.get(), "n");
    QTest::keyClicks(box(), "ew");
    ASSERT_EQ(QApplication::focusWidget(), box());
    replacing.log.clear();

    // Clear drops the open edit without a commit.
    grid->Clear();
    EXPECT_FALSE(grid->EditPending());
    EXPECT_FALSE(box()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), grid.get());
    EXPECT_EQ(replacing.count("AfterEdit(0,0,new)"), 0);
    // Typing goes to the grid, not to the form's next box.
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_EQ(next.text(), "");
    // Taken out of the stack form, which would otherwise delete its child grid when it goes out of
    // scope, while the fixture still owns the grid.
    grid->setParent(nullptr);
}

TEST_F(EditTest, checkBoxColumnsAndClosedGridsOpenNothing) {
    // Column 0 is a check box column here: neither F2 nor ForceCellEdit opens an editor on it, and
    // no BeforeEdit is raised.
    fillEdit({3, 0}, {"True\ta"});
    grid->RowColSet(0, 0);
    replacing.log.clear();
    key(Qt::Key_F2);
    EXPECT_FALSE(grid->EditPending());
    grid->ForceCellEdit(0, 0);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_TRUE(editEvents().isEmpty());

    grid->setAllowEdit(false);
    grid->RowColSet(0, 1);
    key(Qt::Key_F2);
    QTest::keyClicks(grid.get(), "z");
    EXPECT_FALSE(grid->EditPending());
    // With its third argument set, ForceCellEdit opens an editor although AllowEdit is off, and
    // AllowEdit stays off afterwards.
    grid->ForceCellEdit(-1, -1, true);
    EXPECT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->text(), "");
    EXPECT_FALSE(grid->AllowEdit());

    // BeforeEdit may say no.
    keyInBox(Qt::Key_Escape);
    replacing.cancelBeforeEdit = true;
    // A refusal in BeforeEdit keeps the editor closed.
    grid->ForceCellEdit(0, 1);
    EXPECT_FALSE(grid->EditPending());
}

TEST_F(EditTest, forceCellEditWithoutACellFailsAndGivesAllowEditBack) {
    fillEdit({0}, {"a"});
    grid->setAllowEdit(false);
    // Row 0 becomes current, but there is still no current column.
    EXPECT_EQ(errorNumberOf([&] { grid->ForceCellEdit(); }), 9);
    EXPECT_FALSE(grid->AllowEdit());
    EXPECT_FALSE(grid->EditPending());
    grid->Clear();
    fillEdit({0}, {});
    // Column 3 on a one-column grid gives error 9, and a move code of 70000 gives error 6.
    EXPECT_EQ(errorNumberOf([&] { grid->BindControl(3, nullptr); }), 9);
    QLineEdit other;
    EXPECT_EQ(errorNumberOf([&] { grid->BindControl(0, &other, 70000); }), 6);
    grid->BindControl(0, nullptr);
    grid->ForceCellEdit();   // no rows: nothing
    EXPECT_FALSE(grid->EditPending());
}

TEST_F(EditTest, aBoundComboOpensItsListOverTheCell) {
    QWidget form;
    form.resize(600, 400);
    grid->setParent(&form);
    grid->move(20, 30);
    form.show();
    QComboBox combo(&form);
    combo.addItems({"Fiction", "Science"});
    // The combo starts hidden; opening the edit shows it over the cell and drops its list down.
    combo.hide();
    fillEdit({0, 0}, {"a\tFiction", "b\tScience"});
    grid->BindControl(1, &combo);
    grid->RowColSet(1, 1);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->EditPending());
    EXPECT_TRUE(combo.isVisible());
    EXPECT_TRUE(combo.view()->isVisible());
    EXPECT_FALSE(box()->isVisible());
    const QRect cell = cellRect(1, 1);
    // The combo is a child of the form, so the expected rectangle is the cell's, mapped from
    // viewport to form coordinates, one grid line higher and one line shorter than the text
    // editor's.
    const QPoint origin = grid->viewport()->mapTo(&form, QPoint());
    const qint32 line = grid->GridLineWidth();
    EXPECT_EQ(combo.geometry(),
              QRect(origin.x() + cell.left(), origin.y() + cell.top() - line, cell.width(), cell.height() - line));
    combo.hidePopup();

    // The grid reads nothing from the control: the form's AfterEdit does.
    replacing.log.clear();
    EXPECT_TRUE(grid->UpdateCell());
    // With nothing supplied by AfterEdit the logged value is empty and the cell is emptied.
    EXPECT_EQ(grid->CellText(1, 1), "");
    EXPECT_FALSE(combo.isVisible());
    EXPECT_EQ(replacing.count("AfterEdit(1,1,)"), 1);
    key(Qt::Key_F2);
    combo.hidePopup();
    // Once AfterEdit hands back "Fiction", the cell stores it.
    replacing.replaceWith = "Fiction";
    grid->UpdateCell();
    EXPECT_EQ(grid->CellText(1, 1), "Fiction");
    grid->setParent(nullptr);
}

TEST_F(EditTest, moveControlFiveSetsOnlyHeightAndLeft) {
    QWidget form;
    form.resize(600, 400);
    grid->setParent(&form);
    grid->move(10, 10);
    QWidget elsewhere;
    QLineEdit bound(&elsewhere);
    bound.setGeometry(3, 4, 77, 19);
    form.show();
    fillEdit({0, 0}, {"a\tb", "c\td"});
    // With move code 5 the bound control, though parented elsewhere, is moved into the grid's
    // parent form and takes the cell's left and height, while its own top 4 and width 77 stay.
    grid->BindControl(0, &bound, 5);
    grid->ForceCellEdit(1, 0);
    EXPECT_EQ(bound.parentWidget(), &form);
    const QRect cell = cellRect(1, 0);
    const QPoint origin = grid->viewport()->mapTo(&form, QPoint());
    EXPECT_EQ(bound.geometry(), QRect(origin.x() + cell.left(), 4, 77, cell.height()));
    EXPECT_TRUE(bound.isVisible());
    // Focus goes to the bound control while editing and back to the grid on commit.
    EXPECT_EQ(form.focusWidget(), &bound);
    EXPECT_TRUE(grid->UpdateCell());
    EXPECT_FALSE(bound.isVisible());
    EXPECT_EQ(form.focusWidget(), grid.get());
    grid->setParent(nullptr);
}

TEST_F(EditTest, aDoubleClickOnACellOpensTheEditorAndLeavesLeftAndRightToIt) {
    fillEdit({0, 0}, {"one\ttwo", "three\tfour"});
    const QRect cell = cellRect(1, 1);
    move(cell.center());
    // A single press and release only selects the cell.
    press(cell.center());
    release(cell.center());
    EXPECT_FALSE(grid->EditPending());   // a single click does not open it by default
    // Built with both viewport and global positions so the grid handles it as a real double-click
    // on the cell.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cell.center(), grid->viewport()->mapToGlobal(cell.center()),
                    Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(grid->viewport(), &dbl);
    release(cell.center());
    ASSERT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->text(), "four");
    // In an editor opened by double-click, Left and Right move the caret instead of committing.
    keyInBox(Qt::Key_Left);
    keyInBox(Qt::Key_Right);
    EXPECT_TRUE(grid->EditPending());

    // With the click trigger a single click opens it.
    keyInBox(Qt::Key_Escape);
    // With edit trigger 8, one click on another cell opens the editor there.
    grid->setEditTrigger(8);
    const QRect other = cellRect(0, 0);
    move(other.center());
    press(other.center());
    release(other.center());
    EXPECT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->text(), "one");
}

TEST_F(EditTest, aPressOnAnotherRowCommitsFirstAndARefusalKeepsTheCell) {
    fillEdit({0}, {"one", "two", "three"});
    grid->RowColSet(0, 0);
    QTest::keyClicks(grid.get(), "n");
    // The typed "n" leaves an open edit; with refusals on, a press on row 2 tries to commit first,
    // is refused, and leaves the current row and selection alone.
    replacing.cancelAfterEdit = true;
    const QPoint third = cellRect(2, 0).center();
    move(third);
    press(third);
    release(third);
    EXPECT_TRUE(grid->EditPending());
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_FALSE(grid->RowSelected(2));

    replacing.cancelAfterEdit = false;
    // Pressed again without refusals, the edit commits "n" and the current row moves to the
    // clicked one.
    press(third);
    release(third);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_EQ(grid->CellText(0, 0), "n");
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(EditTest, aDoubleClickInTheEditorCommitsWithoutMoving) {
    fillEdit({0}, {"one", "two"});
    // EditMove 2 would move down on Return; the double-click commits but keeps row 0.
    grid->setEditMove(2);
    grid->RowColSet(0, 0);
    move(cellRect(0, 0).center());
    QTest::keyClicks(grid.get(), "x");
    QTest::mouseDClick(box(), Qt::LeftButton);
    EXPECT_EQ(grid->CellText(0, 0), "x");
    EXPECT_EQ(grid->Row(), 0);
}

TEST_F(EditTest, leftAndRightAtTheEdgesCommitUnlessF2OpenedTheEditor) {
    fillEdit({0, 0}, {"ab\tcd"});
    grid->RowColSet(0, 1);
    QTest::keyClicks(grid.get(), "z");   // caret after the z, at the end
    keyInBox(Qt::Key_Left);
    EXPECT_TRUE(grid->EditPending());
    EXPECT_EQ(box()->cursorPosition(), 0);
    // A second Left at caret position 0 commits the typed text and keeps column 1 current.
    keyInBox(Qt::Key_Left);
    EXPECT_FALSE(grid->EditPending());
    EXPECT_EQ(grid->CellText(0, 1), "z");
    EXPECT_EQ(grid->Col(), 1);

    // An editor opened by F2 keeps Left at its edge instead of committing.
    key(Qt::Key_F2);
    keyInBox(Qt::Key_Left);
    keyInBox(Qt::Key_Left);
    EXPECT_TRUE(grid->EditPending());
}

TEST_F(EditTest, aSpaceTypedIntoTheEditorIsText) {
    fillEdit({0}, {"a"});
    // With row check boxes on, a space typed in the editor is text and does not tick row 0.
    grid->setRowCheckBoxes(true);
    grid->RowColSet(0, 0);
    QTest::keyClicks(grid.get(), "x");
    QTest::keyClicks(box(), " y");
    EXPECT_EQ(box()->text(), "x y");
    EXPECT_FALSE(grid->RowChecked(0));
}

TEST_F(EditTest, committingATextAsAnEditHonoursLocksAndTheForm) {
    fillEdit({0, 1}, {"a\t5", "b\t7"});
    // A locked row or column refuses CommitCellText before any edit event is raised.
    grid->setRowLocked(1, true);
    EXPECT_FALSE(grid->CommitCellText(1, 1, "9"));
    grid->setColLocked(0, true);
    EXPECT_FALSE(grid->CommitCellText(0, 0, "z"));
    EXPECT_TRUE(editEvents().isEmpty());

    // Refusals in BeforeEdit and in AfterEdit both return false and leave the value and the change
    // marks untouched.
    replacing.cancelBeforeEdit = true;
    EXPECT_FALSE(grid->CommitCellText(0, 1, "9"));
    replacing.cancelBeforeEdit = false;
    replacing.cancelAfterEdit = true;
    EXPECT_FALSE(grid->CommitCellText(0, 1, "9"));
    EXPECT_EQ(grid->CellText(0, 1), "5");
    EXPECT_FALSE(grid->CellsChanged());

    replacing.cancelAfterEdit = false;
    replacing.log.clear();
    EXPECT_TRUE(grid->CommitCellText(0, 1, "12"));
    EXPECT_EQ(editEvents(), (QStringList{"BeforeEdit(0,1)", "AfterEdit(0,1,12)"}));
    // The 12 replaces 5, so the total becomes 12 + 7 = 19.
    EXPECT_EQ(grid->TotalsCol(1), 19);
    EXPECT_TRUE(grid->CellChanged(0, 1));
    EXPECT_TRUE(grid->RowChanged(0));
    EXPECT_TRUE(grid->CellsChanged());
    // Row 5 does not exist in this two-row grid, so the commit is refused.
    EXPECT_FALSE(grid->CommitCellText(5, 1, "1"));
}

TEST_F(EditTest, theOpenEditorCoversItsCellInEveryColumn) {
    fillEdit({0, 0, 0, 1}, {"left\tcentre\tright\t12", "one\ttwo\tthree\t34", "x\ty\tz\t56"});
    for (qint32 c = 0; c < 3; ++c)
        for (qint32 r = 0; r < 3; ++r)
            grid->setCellAlignment(r, c, 4 + c);
    grid->setRowCheckBoxes(true);
    grid->setShowRowNumbers(true);
    for (qint32 pos = 0; pos < 4; ++pos) {
        SCOPED_TRACE(pos);
        grid->ForceCellEdit(1, pos);
        // Only the first column is indented, beside the row check box and number.
        EXPECT_EQ(box()->geometry(), cellRect(1, pos, pos == 0));
        // Grabs the grid with the editor open and hands the image to savePicture under a
        // per-column name.
        savePicture(grid->grab().toImage(), QString("edit-open-col%1").arg(pos));
        grid->UpdateCell();
    }
    // The first column's editor starts right of the row's check box.
    RecordGrid::ColumnSpan first;
    grid->ColumnLeft(0, first);
    // The first column's left edge is at least RowTextX, past the row's check box.
    EXPECT_GE(first.Left, grid->layoutMetrics().RowTextX);
}

}  // namespace
