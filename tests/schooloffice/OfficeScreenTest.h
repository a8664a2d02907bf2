/*
 * A fixture for school-office screens. A derived SetUp shows a screen and keeps it in `screen`,
 * and the helpers then find its widgets by object name, type and click in them, and read or open
 * rows of its LV1 list. Database reads all go to core::mainDb().
 */
#pragma once

#include "support/Find.h"
#include "support/Pictures.h"
#include "support/ProgramFolderFixture.h"
#include "support/QueryRows.h"
#include "support/ShowScreen.h"

#include "core/Databases.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// A school-office screen on a fresh program folder, driven by name.
class OfficeScreenTest : public ProgramFolderTest {
protected:
    db::Database& db() { return core::mainDb(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
    QStringList rows(const QString& sql) { return queryRows(db(), sql); }
    // Defaults to QLineEdit, the kind most named widgets in these tests are. It searches `screen`,
    // so it needs a screen shown first.
    template <typename T = QLineEdit>
    T* find(const char* name) {
        return mustFind<T>(screen, QString::fromLatin1(name));
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // Focus comes first so the typed keys reach the box as a user's would.
    void type(const char* box, const QString& text) {
        find(box)->setFocus();
        QTest::keyClicks(find(box), text);
    }
    QStringList listColumn(int column) {
        auto* list = find<QTreeWidget>("LV1");
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    void openRow(int row) {
        auto* list = find<QTreeWidget>("LV1");
        // Setting the current row before the double click keeps the current item and the clicked
        // item the same row.
        list->setCurrentItem(list->topLevelItem(row));
        emit list->itemDoubleClicked(list->topLevelItem(row), 0);
    }
    void savePicture(const QString& name) { ::savePicture(screen, name); }
    // Null until a derived SetUp shows a screen.
    QWidget* screen = nullptr;
};
