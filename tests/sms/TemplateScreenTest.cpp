/*
 * Drives the SMS template screen through its widgets, keys and mouse, and checks both what it
 * shows and what it writes to the Category and Options tables. The fixture opens the screen, gives
 * it a fixed size and keeps the template list LV1. Its helpers click named buttons, read list
 * columns, open a row with Return and read Category columns by id. Each message box is caught by
 * the fixture's responder, so tests check box texts, titles and styles, and queue Yes/No answers
 * before a confirmation. Some tests make a statement fail through db::failStatementForTesting, and
 * some save pictures of the screen for a person to look at.
 */
#include "SmsFixture.h"

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "sms/SmsScreens.h"
#include "sms/frmSMSTemplate.h"
#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ShowScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using sms::frmSMSTemplate;

namespace {

class TemplateScreenTest : public SmsTest {
protected:
    // Must run before any other helper, because every one of them works on screen or list.
    void open() {
        screen = showClosingScreen<frmSMSTemplate>();
        // The fixed size keeps item rectangles the same from run to run, and CountsAndPlaceholders
        // clicks by those rectangles, so do saved pictures.
        screen->resize(1014, 641);
        // Lets pending show and layout events run before the list is looked up.
        QApplication::processEvents();
        list = mustFind<QTreeWidget>(screen, "LV1");
    }
    template <typename T = QWidget>
    T* find(const char* name) { return mustFind<T>(screen, name); }
    void click(const char* name) { find<QPushButton>(name)->click(); }
    // Reads one column of every top-level row in order. In these tests column 0 is the type,
    // column 1 the template text and column 2 the template id; the last two are empty for a type
    // that has no template.
    QStringList rows(int column) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    // Return on the focused list opens the editor for the current row, so focus and the current
    // item are set first and events are flushed afterwards.
    void openRow(int row) {
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(row));
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
    }
    QTextEdit* message() { return find<QTextEdit>("txtMessage"); }
    bool editorShown() { return find<QGroupBox>("fraMessage")->isVisible(); }
    // The column name is pasted into the SQL text and only the id is bound; these tests read a
    // deleted template's column as null.
    QVariant column(qint64 id, const char* name) {
        return core::mainDb().scalar(QStringLiteral("SELECT %1 FROM Category WHERE CategoryID = ?").arg(name), {id});
    }
    int templates() { return core::mainDb().scalar("SELECT count(*) FROM Category").toInt(); }

    // QPointer becomes null once the window is deleted, which is how
    // EscClosesTheEditorThenTheWindow sees that the window closed.
    QPointer<QWidget> screen;
    QTreeWidget* list = nullptr;
};

}

// With no templates, each of the seven types gets one empty, unticked row. Saving a first Book
// Issue template stores it as id 1, and its text and id then appear in row 2.
TEST_F(TemplateScreenTest, AnEmptyTableShowsOneRowPerTypeAndTheFirstTemplateIsSaved) {
    open();
    EXPECT_EQ(rows(0), (QStringList{"New Member Entry", "List of Members", "Book Issue", "Book Receive", "Book Issue Register",
                                    "Book Receive Register", "Pending Books List"}));
    EXPECT_EQ(rows(1), QStringList(7, QString()));
    EXPECT_EQ(rows(2), QStringList(7, QString()));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(editorShown());

    openRow(2);
    ASSERT_TRUE(editorShown());
    EXPECT_EQ(find<QLabel>("lblMessageType")->text(), "Set SMS Template For Book Issue");
    // Book Issue offers 33 placeholders, while New Member Entry offers 18 in
    // CountsAndPlaceholders: the placeholder list depends on the type.
    EXPECT_EQ(find<QTreeWidget>("LV2")->topLevelItemCount(), 33);
    // A template that has never been saved hides Save as New, Delete and the default box.
    EXPECT_FALSE(find("cmdSaveNew")->isVisible());
    EXPECT_FALSE(find("cmdDelete")->isVisible());
    EXPECT_FALSE(find("chkSetDefault")->isVisible());

    QTest::keyClicks(message(), "Dear {Member Name}");
    savePicture(screen, "sms-template-first-editor");
    click("cmdOK");
    EXPECT_EQ(responder->texts(), QStringList{"SMS Template has been saved."});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(responder->last().title, "");
    // With an empty table the first id is 1, and a first save leaves both the default mark ON1 and
    // the send mark ON2 NULL.
    EXPECT_EQ(column(1, "CategoryName").toString(), "Book Issue");
    EXPECT_EQ(column(1, "OM1").toString(), "Dear {Member Name}");
    EXPECT_TRUE(column(1, "ON1").isNull());
    EXPECT_TRUE(column(1, "ON2").isNull());
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(rows(1)[2], "Dear {Member Name}");
    EXPECT_EQ(rows(2)[2], "1");
}

TEST_F(TemplateScreenTest, EditingSaveAsNewAndTheDefaultMark) {
    // addTemplate takes the type, the text, ON1 (default) and ON2 (send), and the ids follow the
    // order of the calls.
    const qint64 oldDefault = addTemplate("Book Issue", "old default", 1, 0);
    const qint64 active = addTemplate("Book Issue", "active, not default", 0, 1);
    const qint64 other = addTemplate("Book Receive", "other type default", 1, 0);
    open();
    // A type that has templates gets one row per template, default first. Book Issue's two
    // templates take rows 2 and 3, which pushes Book Receive to row 4.
    EXPECT_EQ(rows(2).mid(2, 2), (QStringList{QString::number(oldDefault), QString::number(active)}));
    // The row's tick mirrors ON2: the active template is ticked even though it is not the default.
    EXPECT_EQ(list->topLevelItem(3)->checkState(0), Qt::Checked);
    savePicture(screen, "sms-template-list");

    // An active template that is not the default opens with the default box clear.
    openRow(3);
    EXPECT_FALSE(find<QCheckBox>("chkSetDefault")->isChecked());
    EXPECT_TRUE(find("cmdSaveNew")->isVisible());
    savePicture(screen, "sms-template-editor");
    message()->setPlainText("changed");
    click("cmdOK");
    EXPECT_EQ(responder->texts(), QStringList{"SMS Template updated successfully"});
    EXPECT_EQ(column(active, "OM1").toString(), "changed");
    // A plain update keeps ON1 as it was; only a ticked default box changes the marks.
    EXPECT_EQ(column(active, "ON1").toInt(), 0);
    EXPECT_EQ(column(oldDefault, "ON1").toInt(), 1);

    // Made the default: the old default of the type loses its mark, the other type keeps its own.
    openRow(3);
    find<QCheckBox>("chkSetDefault")->setChecked(true);
    click("cmdOK");
    EXPECT_EQ(column(active, "ON1").toInt(), 1);
    EXPECT_EQ(column(oldDefault, "ON1").toInt(), 0);
    EXPECT_EQ(column(other, "ON1").toInt(), 1);
    // Now the default, the edited template moves up to the first Book Issue row.
    EXPECT_EQ(rows(2)[2], QString::number(active));

    // Save as New leaves the original as it was.
    openRow(2);
    message()->setPlainText("a copy");
    click("cmdSaveNew");
    EXPECT_EQ(responder->texts().last(), "SMS Template has been saved.");
    EXPECT_EQ(column(active, "OM1").toString(), "changed");
    // Save as New inserts a new template with the largest id plus one, which here is other + 1,
    // and leaves the opened one unchanged.
    EXPECT_EQ(column(other + 1, "OM1").toString(), "a copy");
    EXPECT_EQ(column(other + 1, "CategoryName").toString(), "Book Issue");
}

TEST_F(TemplateScreenTest, DeleteAsksFirst) {
    const qint64 id = addTemplate("Pending Books List", "Return {Title}", 1, 1);
    open();
    openRow(6);
    responder->answer(ui::No);
    click("cmdDelete");
    // The queued No answers the single Yes/No box; the assertion stops the test before last()
    // could read an empty list.
    ASSERT_EQ(responder->boxes.size(), 1);
    EXPECT_EQ(responder->last().title, "Delete SMS : Pending Books List");
    EXPECT_EQ(responder->last().text, "Are you sure to delete This SMS Template\rApplied On : Pending Books ListMsg = Return {Title}");
    EXPECT_EQ(responder->last().style, ui::YesNo | ui::Question);
    // Answering No keeps the template and the open editor.
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(templates(), 1);

    responder->answer(ui::Yes);
    click("cmdDelete");
    EXPECT_EQ(responder->texts().last(), "SMS Template deleted successfully");
    EXPECT_EQ(responder->last().style, ui::OKOnly);
    EXPECT_TRUE(responder->last().title.isEmpty() || responder->last().title == "Tomevale");
    EXPECT_TRUE(column(id, "OM1").isNull());
    EXPECT_FALSE(editorShown());
    // Once its only template is deleted, the type goes back to a single empty row.
    EXPECT_EQ(rows(1)[6], "");
}

TEST_F(TemplateScreenTest, AUserTickWritesTheSendMarkAndClosesTheEditor) {
    const qint64 id = addTemplate("List of Members", "Hello", 0, 0);
    open();
    // Filling the list sets every tick, but none of those changes may reach the database.
    EXPECT_EQ(column(id, "ON2").toInt(), 0) << "filling the list writes nothing";
    openRow(1);
    message()->setPlainText("unsaved edit");
    // A tick made by the user writes ON2 at once, closes the editor and throws away the unsaved
    // edit, so OM1 keeps "Hello".
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    EXPECT_EQ(column(id, "ON2").toInt(), 1);
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(column(id, "OM1").toString(), "Hello");
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);

    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_EQ(column(id, "ON2").toInt(), 0);
    // The empty row of a type has nothing to mark.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QApplication::processEvents();
    // A tick on an empty type row is undone without any message box.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(responder->boxes.isEmpty());
}

TEST_F(TemplateScreenTest, CountsAndPlaceholders) {
    open();
    openRow(0);
    auto* names = find<QTreeWidget>("LV2");
    // New Member Entry offers 18 placeholders.
    EXPECT_EQ(names->topLevelItemCount(), 18);
    message()->setPlainText("abcd");
    const QPoint first = names->visualItemRect(names->topLevelItem(0)).center();
    // One click selects the first placeholder and the double-click then inserts it at the end of
    // the text: "abcd" (4) plus "{Member Name}" (13) gives a length of 17 in one part.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(message()->toPlainText(), "abcd{Member Name}");
    EXPECT_EQ(find<QLabel>("lblLength")->text(), "17");
    EXPECT_EQ(find<QLabel>("lblSMS")->text(), "1");
    struct Case { QString text; const char* length; const char* parts; };
    // The part count rises every 160 characters: 0 gives 0 parts, 160 gives 1, 161 gives 2, 320
    // gives 2 and 321 gives 3. "a\nb" counts as 4, so the line break counts as two characters, the
    // CR LF form it is stored in.
    for (const Case& c : {Case{"", "0", "0"}, Case{QString(160, 'x'), "160", "1"}, Case{QString(161, 'x'), "161", "2"},
                          Case{QString(320, 'x'), "320", "2"}, Case{QString(321, 'x'), "321", "3"}, Case{"a\nb", "4", "1"}}) {
        message()->setPlainText(c.text);
        EXPECT_EQ(find<QLabel>("lblLength")->text(), c.length);
        EXPECT_EQ(find<QLabel>("lblSMS")->text(), c.parts);
    }
}

TEST_F(TemplateScreenTest, EscClosesTheEditorThenTheWindow) {
    open();
    openRow(4);
    ASSERT_TRUE(editorShown());
    // The first Esc goes to the focused editor widget and closes only the editor; the window
    // survives.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(editorShown());
    ASSERT_TRUE(screen);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    // processEvents does not run deferred deletes when no event loop is running, so they are
    // flushed here before the QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen);
}

TEST_F(TemplateScreenTest, NothingSelectedOpensNothing) {
    open();
    // With no current item and no selection, neither Return nor Space may open the editor.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(editorShown());
}

TEST_F(TemplateScreenTest, TextsAreStoredWholeAndLineBreaksRoundTrip) {
    open();
    // Quotes and SQL-like text must be stored as typed, a 2000-character text must not be cut
    // short, and LF line breaks must survive the round trip.
    const QString cases[] = {"O'Brien's \"{Title}\" -- ; DROP TABLE Category", QString(2000, 'w'), "line one\nline two\n"};
    int row = 3;
    for (const QString& text : cases) {
        // Rows 3, 4 and 5 are the empty Book Receive, Book Issue Register and Book Receive
        // Register rows, so the saves get ids 1, 2 and 3.
        openRow(row++);
        message()->setPlainText(text);
        click("cmdOK");
    }
    EXPECT_EQ(column(1, "OM1").toString(), cases[0]);
    EXPECT_EQ(column(2, "OM1").toString().size(), 2000);
    // Each LF is stored as CR LF.
    EXPECT_EQ(column(3, "OM1").toString(), "line one\r\nline two\r\n");
    // Opened and saved unchanged, it stays byte for byte the same.
    openRow(rows(2).indexOf("3"));
    // Loading turns CR LF back into LF, and saving unchanged does not double the CR.
    EXPECT_EQ(message()->toPlainText(), "line one\nline two\n");
    click("cmdOK");
    EXPECT_EQ(column(3, "OM1").toString(), "line one\r\nline two\r\n");
}

TEST_F(TemplateScreenTest, AFailedSaveStoresNothingAndKeepsTheEditor) {
    open();
    openRow(2);
    message()->setPlainText("kept");
    // Arms a failure for the statement that matches the text, and disarms it with 0 right after,
    // so the retry runs normally.
    db::failStatementForTesting(1, "INSERT INTO Category");
    click("cmdOK");
    db::failStatementForTesting(0);
    // The failure is reported as an Information box with an empty title, and nothing is stored.
    EXPECT_EQ(responder->texts(), QStringList{"ODBC--call failed."});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(responder->last().title, "");
    EXPECT_EQ(templates(), 0);
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(message()->toPlainText(), "kept");
    // The id box stays empty, so the retry inserts again and gets id 1.
    EXPECT_EQ(find<QLineEdit>("txtMessageID")->text(), "");

    click("cmdOK");
    EXPECT_EQ(responder->texts().last(), "SMS Template has been saved.");
    EXPECT_EQ(column(1, "OM1").toString(), "kept");

    // A default switch that fails leaves the old default and stores nothing of the edit.
    openRow(2);
    find<QCheckBox>("chkSetDefault")->setChecked(true);
    message()->setPlainText("not stored");
    // Failing the statement that sets ON1 = 1 also discards the text edit: the default switch and
    // the update succeed or fail together.
    db::failStatementForTesting(1, "ON1 = 1");
    click("cmdOK");
    db::failStatementForTesting(0);
    EXPECT_EQ(column(1, "OM1").toString(), "kept");
    EXPECT_TRUE(editorShown());
}

TEST_F(TemplateScreenTest, TheGatewayPaneStoresThePartsWithoutOuterBlanks) {
    // With the Options table empty, the gateway pane opens with empty boxes and OK then creates
    // the only Options row.
    core::mainDb().execute("DELETE FROM Options");
    open();
    click("cmdSMSAPI");
    auto* part1 = find<QTextEdit>("txtPart1");
    EXPECT_TRUE(part1->toPlainText().isEmpty());
    // The leading blank is trimmed both in the stored value and in the box.
    part1->setPlainText(" https://sms.example.com/send?user=lib&to=");
    find<QLineEdit>("txtPart2")->setText("&msg=");
    click("cmdOK1");
    EXPECT_EQ(responder->texts(), QStringList{"SMS API Successfully Integrated"});
    EXPECT_EQ(responder->last().style, ui::Information);
    EXPECT_EQ(responder->last().title, "");
    EXPECT_FALSE(find<QGroupBox>("fraSMSAPI")->isVisible());
    QSqlQuery q = core::mainDb().query("SELECT OM1, OT9, OT10, typeof(OT10) FROM Options");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "https://sms.example.com/send?user=lib&to=");
    EXPECT_EQ(part1->toPlainText(), "https://sms.example.com/send?user=lib&to=");
    EXPECT_EQ(q.value(1).toString(), "&msg=");
    // An empty Part 3 is stored as an empty text rather than NULL.
    EXPECT_EQ(q.value(3).toString(), "text");
    EXPECT_FALSE(q.next());

    // "X" keeps what was typed on screen, unstored.
    click("cmdSMSAPI");
    find<QLineEdit>("txtPart3")->setText("&type=4");
    // Closing with "X" hides the pane without storing, and the typed Part 3 is still there when
    // the pane opens again.
    QTest::mouseClick(find<QLabel>("lblClose1"), Qt::LeftButton);
    EXPECT_FALSE(find<QGroupBox>("fraSMSAPI")->isVisible());
    EXPECT_EQ(core::mainDb().scalar("SELECT OT10 FROM Options").toString(), "");
    click("cmdSMSAPI");
    EXPECT_EQ(find<QLineEdit>("txtPart3")->text(), "&type=4");
    find<QLineEdit>("txtPart3")->clear();

    // A template save leaves the gateway boxes alone, so OK keeps the stored gateway.
    openRow(0);
    message()->setPlainText("Welcome");
    click("cmdOK");
    click("cmdSMSAPI");
    click("cmdOK1");
    // The save still holds the Part 1 stored earlier, because a template save does not clear the
    // gateway boxes.
    EXPECT_EQ(core::mainDb().scalar("SELECT OM1 FROM Options").toString(), "https://sms.example.com/send?user=lib&to=");
}

TEST_F(TemplateScreenTest, TheGatewayPaneRefusesWhatNoAddressCanCarry) {
    setGateway("https://old.example.com/s?to=", "&m=", "");
    open();
    click("cmdSMSAPI");
    auto* part1 = find<QTextEdit>("txtPart1");
    auto* part2 = find<QLineEdit>("txtPart2");
    auto* part3 = find<QLineEdit>("txtPart3");
    struct Case { int part; QString text; const char* message; };
    // Each case puts one bad character kind into one part and valid text into the other two. A
    // blank inside a part is refused, while only blanks at the ends are trimmed.
    const Case cases[] = {
        {1, "https://sms.example.com/send?user=lib\n&to=", "Part 1 holds a line break, which a web address cannot carry. Please remove it."},
        {2, "&pw=a" + QString(QChar(0)) + "b&msg=", "Part 2 holds a NUL character, which a web address cannot carry. Please remove it."},
        {2, "&sender=My Library&msg=", "Part 2 holds a blank, which a web address cannot carry. Please remove it."},
        {3, "&type=4\t&x=1", "Part 3 holds a control character, which a web address cannot carry. Please remove it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        part1->setPlainText(c.part == 1 ? c.text : "https://sms.example.com/send?to=");
        part2->setText(c.part == 2 ? c.text : "&msg=");
        part3->setText(c.part == 3 ? c.text : "");
        responder->clear();
        click("cmdOK1");
        EXPECT_EQ(responder->texts(), QStringList{c.message});
        EXPECT_EQ(responder->last().style, ui::Exclamation);
        EXPECT_TRUE(find<QGroupBox>("fraSMSAPI")->isVisible()) << "the pane stays open to mend the part";
        // A refused OK leaves the stored gateway exactly as setGateway left it.
        EXPECT_EQ(core::mainDb().scalar("SELECT OM1 || '|' || OT9 FROM Options").toString(), "https://old.example.com/s?to=|&m=");
    }

    // Enter moves on from Part 1 without a line break.
    part1->setPlainText("https://sms.example.com/send?to=");
    part1->setFocus();
    part1->moveCursor(QTextCursor::End);
    // Return at the end of Part 1 adds no line break to its text.
    QTest::keyClick(part1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(part1->toPlainText(), "https://sms.example.com/send?to=");
}

TEST_F(TemplateScreenTest, HelpOpensBesideTheGatewayPaneAndClosesWithIt) {
    setGateway("https://sms.example.com/api?to=", "&Message=", "&type=4");
    open();
    click("cmdSMSAPI");
    EXPECT_EQ(find<QTextEdit>("txtPart1")->toPlainText(), "https://sms.example.com/api?to=");
    EXPECT_EQ(find<QLineEdit>("txtPart3")->text(), "&type=4");
    QTest::mouseClick(find<QLabel>("lblhelp"), Qt::LeftButton);
    EXPECT_TRUE(find<QGroupBox>("fraHelp")->isVisible());
    savePicture(screen, "sms-template-gateway-help");
    QTest::mouseClick(find<QLabel>("lblClose2"), Qt::LeftButton);
    EXPECT_FALSE(find<QGroupBox>("fraHelp")->isVisible());
    QTest::mouseClick(find<QLabel>("lblhelp"), Qt::LeftButton);
    // OK on the gateway pane also hides the open help pane.
    click("cmdOK1");
    EXPECT_FALSE(find<QGroupBox>("fraHelp")->isVisible());
    EXPECT_FALSE(find<QGroupBox>("fraSMSAPI")->isVisible());
}

TEST_F(TemplateScreenTest, EachOpeningIsANewWindow) {
    // The screens must be registered before showScreen can build one by name; each call then
    // returns a separate window.
    sms::registerScreens();
    QWidget* first = ui::showScreen("frmSMSTemplate");
    QWidget* second = ui::showScreen("frmSMSTemplate");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->objectName(), "frmSMSTemplate");
}
