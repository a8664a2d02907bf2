/*
 * Base fixture for this folder's screen tests. open registers the members screens, shows one by
 * name and makes its window active; the other helpers find controls by object name, type into and
 * press keys on them, click buttons, add groups, read a single number from SQL and read one column
 * of a tree view or tree widget as strings. Everything reaches the database through core::mainDb.
 */
#pragma once

#include "core/Databases.h"
#include "members/GroupRecord.h"
#include "members/MembersScreens.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/Find.h"
#include "support/ProgramFolderFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// Opens one of this folder's screens as the menu does and drives it by name.
class ScreenTest : public ProgramFolderTest {
protected:
    QWidget* open(const char* name) {
        members::registerScreens();
        QWidget* screen = ui::showScreen(QLatin1String(name));
        // The tests check hasFocus, which needs the screen's window to be the active one.
        QApplication::setActiveWindow(screen->window());
        return screen;
    }
    template <typename T = QLineEdit>
    T* find(QWidget* screen, const char* name) { return mustFind<T>(screen, QLatin1String(name)); }

    void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    void press(QWidget* control, Qt::Key key) {
        control->setFocus();
        QTest::keyClick(control, key);
        // Processing events lets work queued by the key, such as a list closing or focus moving
        // on, finish before the test checks it.
        QApplication::processEvents();
    }
    void click(QWidget* screen, const char* button) { find<QPushButton>(screen, button)->click(); }

    db::Database& db() { return core::mainDb(); }
    void addGroups(std::initializer_list<members::Group> groups) {
        for (const members::Group& group : groups)
            members::addGroup(db(), group);
    }
    // Reads the first value of a SELECT as an int, for count and max queries.
    int count(const char* sql) { return db().scalar(QLatin1String(sql)).toInt(); }

    // Reads only the rows the model currently holds; a model that fetches in parts reports fewer
    // than the table has.
    static QStringList column(QTreeView* list, int col) {
        QStringList out;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            out << list->model()->index(i, col).data().toString();
        return out;
    }
    static QStringList column(QTreeWidget* list, int col) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(col);
        return out;
    }
};
