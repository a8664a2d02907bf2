/*
 * Opens catalogue screens in the test program folder by setting the modify mode and record id and
 * showing the screen by name, then finds its widgets by object name to type, click and read the
 * list. Every instance helper reads from screen, so open must come first. The static helpers read
 * stored columns back by BookID for expectations on saved entries.
 */
#pragma once

#include "CatalogueTestRows.h"
#include "catalogue/CatalogueScreens.h"
#include "core/Globals.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QAbstractItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <utility>

// A catalogue screen opened as the menu opens it, with helpers to drive it by name.
class CatalogueScreenTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Registers the catalogue screens so showScreen can find them by name.
        catalogue::registerScreens();
    }

public:
    QWidget* open(const QString& name, int modifyMode = 0, qint64 recordId = 0) {
        // Set before showScreen so the screen opens with this mode and record; 0 and 0 are the
        // defaults.
        core::ModifyMode = modifyMode;
        core::ModifyRecordID = recordId;
        screen = ui::showScreen(name);
        // Activating the screen and processing events lets focus and pending work settle before
        // the test looks at it.
        QApplication::setActiveWindow(screen);
        QApplication::processEvents();
        return screen;
    }
    QLineEdit* edit(const QString& name) { return mustFind<QLineEdit>(screen, name); }
    QPushButton* button(const QString& name) { return mustFind<QPushButton>(screen, name); }
    QLabel* label(const QString& name) { return mustFind<QLabel>(screen, name); }
    QTreeView* list() { return mustFind<QTreeView>(screen, "LV1"); }
    int listCount() { return list()->model()->rowCount(); }
    QString listText(int row, int column) { return list()->model()->index(row, column).data().toString(); }
    void click(const QString& name) {
        button(name)->click();
        QApplication::processEvents();
    }
    // Cancels the entry shown, answering the question Yes.
    void cancelEntry() {
        responder->answer(ui::Yes);
        click("cmdClose");
    }
    void type(const QString& box, const QString& text) {
        edit(box)->setFocus();
        // Selecting all first makes the typed keys replace the box's text instead of adding to it.
        edit(box)->selectAll();
        QTest::keyClicks(edit(box), text);
    }
    void key(QWidget* w, Qt::Key k) {
        w->setFocus();
        QTest::keyClick(w, k);
        QApplication::processEvents();
    }
    QStringList listColumn(int column) {
        QStringList out;
        for (int i = 0; i < listCount(); ++i)
            out << listText(i, column);
        return out;
    }
    // Selects the listed row of `key` and opens it with Enter.
    void openListed(const QString& key) {
        // The list is on the second tab; when several rows hold the key, the last one becomes
        // current before Enter.
        mustFind<QTabWidget>(screen, "SSTab1")->setCurrentIndex(1);
        for (int i = 0; i < listCount(); ++i)
            if (listText(i, 0) == key)
                list()->setCurrentIndex(list()->model()->index(i, 0));
        this->key(list(), Qt::Key_Return);
    }
    QString bookText(qint64 id, const QString& column) { return storedText("Book", id, column); }
    static QString storedText(const QString& table, qint64 id, const QString& column) {
        // Only the column name is quoted; every table read here is keyed by BookID, which Magazine
        // rows carry too.
        return cell(QStringLiteral("SELECT \"%1\" FROM %2 WHERE BookID = ?").arg(column, table), {id}).toString();
    }
    // Columns of a stored entry, each with the text it should hold.
    using Columns = QList<std::pair<QString, QString>>;
    static void expectStored(const QString& table, qint64 id, const Columns& columns) {
        for (const auto& [column, text] : columns)
            EXPECT_EQ(storedText(table, id, column), text) << table.toStdString() << "." << column.toStdString();
    }

    // Null until open is called.
    QWidget* screen = nullptr;
};
