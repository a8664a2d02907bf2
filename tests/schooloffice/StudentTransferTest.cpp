#include "OfficeScreenTest.h"
#include "StudentRows.h"

#include "core/Globals.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "schooloffice/SchoolofficeScreens.h"
#include "schooloffice/StudentRecords.h"
#include "schooloffice/frmSession.h"
#include "schooloffice/frmSessionTransfer.h"

#include <QCheckBox>

using namespace schooloffice;

namespace {

class StudentTransferTest : public OfficeScreenTest {
protected:
    void SetUp() override {
        OfficeScreenTest::SetUp();
        db().execute("INSERT INTO Session VALUES (1, '2024-25', '2024-04-01', '2025-03-31', 'N'), "
                     "(2, '2025-26', '2025-04-01', '2026-03-31', 'Y')");
        db().execute("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'Class I'), (2, 'Class II'), (3, 'Nursery')");
        // Asha is the pupil whose copy is later checked for NULL LastName and Photo; her name is
        // listed as "Asha " with nothing after the space.
        addStudent(db(), 38, "Asha", "Rao", 1, "Class I", 1, {"LastName", "Photo", "Remarks2"});
        addStudent(db(), 40, "Ben", "Joy", 1, "Class I", 1);
        addStudent(db(), 39, "Cyra", "Dsouza", 1, "Class I", 1, {"DOR"});
        addStudent(db(), 12, "Dev", "Elder", 2, "Class II", 1);
        // Session 1 is current, so the screen opens on "2024-25" as its source session.
        core::CurrentSessionID = 1;
    }
    void openScreen() { screen = showClosingScreen<frmSessionTransfer>(); }
    QTreeWidget* list(const char* name) { return find<QTreeWidget>(name); }
    QTreeView* suggestions() { return find<QTreeView>("lvwTemp"); }
    QStringList names(const char* name) {
        QStringList out;
        for (int i = 0; i < list(name)->topLevelItemCount(); ++i)
            out << list(name)->topLevelItem(i)->text(0);
        return out;
    }
    // Types into a name box and takes the suggestion of that name from the list.
    void choose(const char* box, const QString& name) {
        find(box)->setFocus();
        find(box)->clear();
        QTest::keyClicks(find(box), name);
        auto* temp = suggestions();
        const qsizetype found = shownTexts(temp).indexOf(name);
        ASSERT_GE(found, 0) << name.toStdString();
        ASSERT_EQ(shownTexts(temp).count(name), 1) << name.toStdString();
        temp->setCurrentIndex(temp->model()->index(int(found), 0));
        temp->setFocus();
        // Right on the suggestion list is the key that takes the current line into the box and
        // fills its hidden ID.
        QTest::keyClick(temp, Qt::Key_Right);
    }
    void tick(int row) { list("lvClass")->topLevelItem(row)->setCheckState(0, Qt::Checked); }
    // Columns in `skip` are left out of the query, so two rows that differ only there still
    // compare equal.
    QStringList studentRow(qint64 id, const QStringList& skip = {}) {
        QStringList cols = schema::tableColumns("Student");
        for (const QString& s : skip)
            cols.removeAll(s);
        QStringList quoted;
        for (const QString& c : cols)
            quoted << "quote(\"" + c + "\")";
        return rows(QStringLiteral("SELECT %1 FROM Student WHERE StudentID = %2").arg(quoted.join(", ")).arg(id));
    }
};

TEST_F(StudentTransferTest, NumbersAreTheLargestPlusOneAndACopyKeepsEveryOtherColumn) {
    const QStringList five{"StudentID", "ClassID", "ClassName", "SessionID", "SessionName", "VchNo"};
    // The largest stored number is 40, so the copies get 41, 42 and 43 in the order the pupils are
    // passed (38, 40, 39), not sorted.
    const QVector<qint64> added = transferStudents(db(), {38, 40, 39}, {2, "Class II", 2, "2025-26"});
    EXPECT_EQ(added, (QVector<qint64>{41, 42, 43}));
    struct Case { qint64 old, copy; };
    for (const Case& c : {Case{38, 41}, Case{40, 42}, Case{39, 43}}) {
        SCOPED_TRACE(c.old);
        // Apart from the skipped columns, a copy must match its source exactly, NULLs included.
        EXPECT_EQ(studentRow(c.copy, five), studentRow(c.old, five));
        // Each copy moves to the target class and session, and its VchNo is NULL rather than
        // copied.
        EXPECT_EQ(rows(QString("SELECT ClassID, ClassName, SessionID, SessionName, quote(VchNo) FROM Student "
                               "WHERE StudentID = %1").arg(c.copy)),
                  QStringList{"2|Class II|2|2025-26|NULL"});
        // The source row is left untouched, e.g. pupil 38 still has class 1, session 1 and VchNo
        // 3800.
        EXPECT_EQ(rows(QString("SELECT ClassID, SessionID, VchNo FROM Student WHERE StudentID = %1").arg(c.old)),
                  QStringList{QString("1|1|%1").arg(c.old * 100)});
    }
    EXPECT_EQ(value("SELECT quote(LastName) || quote(Photo) FROM Student WHERE StudentID = 41").toString(), "NULLNULL");
    // The column count is pinned so that a new Student column makes this test fail until the copy
    // rule is checked for it.
    EXPECT_EQ(schema::tableColumns("Student").size(), 71);
}

TEST_F(StudentTransferTest, AnEmptyTableNumbersFromOne) {
    db().execute("DELETE FROM Student");
    // With no rows to take a largest number from, numbering starts at 1.
    EXPECT_EQ(NextStudentID(db()), 1);
}

TEST_F(StudentTransferTest, AFailureAtTheSecondPupilStoresNoRow) {
    // The second INSERT into Student fails; the first pupil's row must also be gone afterwards, so
    // the copy runs as one unit.
    db::failStatementForTesting(2, "INSERT INTO Student");
    EXPECT_THROW(transferStudents(db(), {38, 40, 39}, {2, "Class II", 2, "2025-26"}), AppError);
    // Passing 0 turns the injected failure off again.
    db::failStatementForTesting(0);
    // Only the four seeded pupils remain.
    EXPECT_EQ(value("SELECT count(*) FROM Student").toInt(), 4);
}

TEST_F(StudentTransferTest, APersonMovesAClassUpTwice) {
    // This path goes through the screen registry, as the program does, not through the fixture
    // helper.
    registerScreens();
    screen = ui::showScreen("frmSessionTransfer");
    ASSERT_NE(screen, nullptr);
    QApplication::setActiveWindow(screen->window());
    EXPECT_EQ(find("txtSessionName")->text(), "2024-25");
    EXPECT_EQ(find("txtSessionID")->text(), "1");
    // The suggestion list is already showing when the screen opens.
    EXPECT_TRUE(suggestions()->isVisible());
    choose("txtClassName", "Class I");
    EXPECT_EQ(find("txtClassID")->text(), "1");
    click("cmdGo");
    // In stored order, which for this table is the order of the numbers.
    EXPECT_EQ(names("lvClass"), (QStringList{"Asha ", "Cyra Dsouza", "Ben Joy"}));
    choose("txtSessionName1", "2025-26");
    choose("txtClassName1", "Class II");
    // Rows 0 and 1 are Asha (38) and Cyra (39); Ben is left unticked.
    tick(0);
    tick(1);
    click("txtTransfer");
    // A successful transfer shows no message box.
    EXPECT_TRUE(responder->boxes.isEmpty());
    EXPECT_EQ(names("lvCategory"), (QStringList{"Asha ", "Cyra Dsouza"}));
    // The second column holds the source pupil's number.
    EXPECT_EQ(list("lvCategory")->topLevelItem(1)->text(1), "39");
    // A second click transfers the same ticked pupils again and gives them the next numbers, 43
    // and 44.
    click("txtTransfer");
    EXPECT_EQ(rows("SELECT StudentID, FirstName, ClassID, ClassName, SessionID, SessionName FROM Student "
                   "WHERE StudentID > 40 ORDER BY StudentID"),
              (QStringList{"41|Asha|2|Class II|2|2025-26", "42|Cyra|2|Class II|2|2025-26",
                           "43|Asha|2|Class II|2|2025-26", "44|Cyra|2|Class II|2|2025-26"}));
    savePicture("frmSessionTransfer");
}

TEST_F(StudentTransferTest, ANameEditedAfterItsPickIsNoChoice) {
    openScreen();
    click("cmdGo");
    // Go with no class picked is refused, and the focus goes back to the class box.
    EXPECT_EQ(responder->texts(), QStringList{"Invalid Class..!"});
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_EQ(responder->last().title, "Tomevale");
    EXPECT_TRUE(find("txtClassName")->hasFocus());
    choose("txtClassName", "Class I");
    click("cmdGo");
    tick(1);
    choose("txtSessionName1", "2025-26");
    choose("txtClassName1", "Class II");
    // Editing the picked name clears its hidden ID, so the box counts as unpicked even if the text
    // names a real class.
    find("txtClassName1")->setText("Class IIB");
    EXPECT_TRUE(find("txtClassID1")->text().isEmpty());
    responder->clear();
    click("txtTransfer");
    EXPECT_EQ(responder->texts(), QStringList{"Invalid New Class..!"});
    EXPECT_TRUE(find("txtClassName1")->hasFocus());
    // Typed text with no pick behind it makes the source session invalid too.
    find("txtSessionName")->setText("2024");
    responder->clear();
    click("cmdGo");
    EXPECT_EQ(responder->texts(), QStringList{"Invalid Session..!"});
    find("txtSessionName1")->clear();
    responder->clear();
    click("txtTransfer");
    EXPECT_EQ(responder->texts(), QStringList{"Invalid New Session..!"});
    // None of the refused clicks stored anything.
    EXPECT_EQ(value("SELECT count(*) FROM Student").toInt(), 4);
}

TEST_F(StudentTransferTest, AFailedTransferStoresNobodyAndListsNobody) {
    openScreen();
    choose("txtClassName", "Class I");
    click("cmdGo");
    choose("txtSessionName1", "2025-26");
    choose("txtClassName1", "Class II");
    auto* all = find<QCheckBox>("chkSelectAll");
    // Ticking Select All ticks every listed pupil and changes its caption to "Unselect All".
    all->click();
    EXPECT_EQ(all->text(), "Unselect All");
    // The second insert fails, so the first pupil's copy must be undone as well.
    db::failStatementForTesting(2, "INSERT INTO Student");
    click("txtTransfer");
    db::failStatementForTesting(0);
    ASSERT_EQ(responder->boxes.size(), 1);
    // The error box starts with the error number; the transferred list stays empty because nothing
    // was stored.
    EXPECT_TRUE(responder->texts().first().startsWith("Error No. : 3146"));
    EXPECT_TRUE(names("lvCategory").isEmpty());
    EXPECT_EQ(value("SELECT count(*) FROM Student").toInt(), 4);

    // Go after Select All: the new rows start unticked, the caption stays.
    click("cmdGo");
    // Reloading the list does not carry the Select All state to the new rows, although the caption
    // keeps saying "Unselect All".
    EXPECT_EQ(list("lvClass")->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(all->text(), "Unselect All");
    all->click();
    // The next click reads as an unselect and restores the "Select All" caption.
    EXPECT_EQ(all->text(), "Select All");
}

TEST_F(StudentTransferTest, EnterInAnEmptyBoxFollowsTheFocusTable) {
    // With Class IV added, an empty class box matches more than one class, so no lone suggestion
    // takes the focus.
    db().execute("INSERT INTO Class (ClassID, ClassName) VALUES (4, 'Class IV')");   // no single suggestion
    openScreen();
    struct Case { const char* box; Qt::Key key; const char* focus; };
    // Enter in an empty session box goes on to its class box, Enter in the target session box goes
    // to Go, and Enter in an empty class box keeps the focus there; Right in an empty class box
    // goes back to its session box.
    for (const Case& c : {Case{"txtSessionName", Qt::Key_Return, "txtClassName"},
                          Case{"txtClassName", Qt::Key_Return, "txtClassName"},
                          Case{"txtSessionName1", Qt::Key_Return, "cmdGo"},
                          Case{"txtClassName1", Qt::Key_Return, "txtClassName1"},
                          Case{"txtClassName1", Qt::Key_Right, "txtSessionName1"},
                          Case{"txtClassName", Qt::Key_Right, "txtSessionName"}}) {
        SCOPED_TRACE(std::string(c.box) + (c.key == Qt::Key_Right ? " Right" : " Enter"));
        find(c.box)->setFocus();
        find(c.box)->clear();
        find("txtSessionID")->setText("1");   // keep one suggestion from taking the focus
        find("txtSessionID1")->setText("2");
        QTest::keyClick(find(c.box), c.key);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
    }
}

TEST_F(StudentTransferTest, OneRemainingSuggestionTakesTheFocusOnlyWhileNothingIsPicked) {
    openScreen();
    find("txtClassName1")->setFocus();
    // "N" matches only Nursery, and a lone suggestion takes the focus while nothing is picked.
    QTest::keyClicks(find("txtClassName1"), "N");
    EXPECT_TRUE(suggestions()->hasFocus());
    // Space takes the suggestion: ID 3 is filled and the focus returns to the box.
    QTest::keyClick(suggestions(), Qt::Key_Space);
    EXPECT_EQ(find("txtClassID1")->text(), "3");
    EXPECT_EQ(find("txtClassName1")->text(), "Nursery");
    EXPECT_TRUE(find("txtClassName1")->hasFocus());
    // Down moves the focus to the list, and Backspace returns it to the box without dropping the
    // pick.
    QTest::keyClick(find("txtClassName1"), Qt::Key_Down);
    EXPECT_TRUE(suggestions()->hasFocus());
    QTest::keyClick(suggestions(), Qt::Key_Backspace);
    EXPECT_TRUE(find("txtClassName1")->hasFocus());
    EXPECT_EQ(find("txtClassID1")->text(), "3");
    // Edited after the pick: the number goes, and the one suggestion takes the focus again.
    find("txtClassName1")->setText("Nurser");
    // Any edit clears the ID, even one that ends on the same text.
    find("txtClassName1")->setText("Nursery");
    EXPECT_TRUE(find("txtClassID1")->text().isEmpty());
    EXPECT_TRUE(suggestions()->hasFocus());

    // A quote is only text, and the wildcards keep their meaning.
    find("txtClassName1")->setText("O'B");
    // A quote in the text matches nothing and raises no error box.
    EXPECT_EQ(shownTexts(suggestions()).size(), 0);
    find("txtClassName1")->setText("*II");
    // "*" stands for any leading text, so only names ending in "II" are listed.
    EXPECT_EQ(shownTexts(suggestions()), QStringList{"Class II"});
    find("txtClassName1")->setText("Class I");
    // A plain name also matches longer names that begin with it.
    EXPECT_TRUE(shownTexts(suggestions()).contains("Class II"));
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(StudentTransferTest, F3InASessionBoxShowsTheSessionScreenAndInAClassBoxNothing) {
    // The session screen is registered so that F3 has a screen to open.
    ui::registerScreen("frmSession", [] { return new frmSession; });
    openScreen();
    find("txtClassName")->setFocus();
    QTest::keyClick(find("txtClassName"), Qt::Key_F3);
    // F3 in a class box opens no session screen.
    EXPECT_EQ(ui::openScreen("frmSession"), nullptr);
    find("txtSessionName1")->setFocus();
    QTest::keyClick(find("txtSessionName1"), Qt::Key_F3);
    EXPECT_NE(ui::openScreen("frmSession"), nullptr);
}

}
