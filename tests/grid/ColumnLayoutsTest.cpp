/*
 * Tests saving and loading a grid's column order and column widths through the per-user settings
 * store, each test using a settings folder in its own temporary directory. An order is saved as a
 * Count entry holding the highest column index, plus one entry per display position naming the
 * column shown there. Widths are saved as W keys holding the twips as text. A load applies an
 * order only when Count matches the grid's highest index and the entries form a permutation, and
 * it then raises one ColumnOrderChanged event. Failures show up as error numbers through
 * errorNumberOf.
 */
#include "GridFixture.h"

#include "platform/system/UserSettings.h"
#include "support/Errors.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A grid and a per-user settings store of its own.
class ColumnLayoutsTest : public GridTest {
protected:
    // Points the store at the temporary folder before any test body runs; ASSERT_TRUE ends setup
    // if the directory could not be made.
    void SetUp() override {
        GridTest::SetUp();
        ASSERT_TRUE(home.isValid());
        sys::setUserSettingsFolderForTesting(home.path());
    }
    void TearDown() override {
        // Undoes the redirect before the base teardown, since the QTemporaryDir member deletes its
        // folder when the fixture is destroyed.
        sys::setUserSettingsFolderForTesting({});
        GridTest::TearDown();
    }

    // Adds n columns of width 1000 and alignment 4 plus one row, then drops the events raised so
    // far so that checks see only what the test causes.
    void columns(int n) {
        for (int i = 0; i < n; ++i)
            grid->AddColumn(QString("c%1").arg(i), 1000, 4, 0);
        grid->AddItem("a\tb\tc\td");
        events.log.clear();
    }
    // The order events raised since the last call (a repaint raises others).
    QStringList orderEvents() {
        return events.take().filter(QRegularExpression("^ColumnOrderChanged"));
    }
    // The section as the store file holds it.
    QMap<QString, QString> section(const QString& name) const {
        // Reads the file directly with QSettings in INI format, bypassing the setting helpers, so
        // checks see exactly what was written.
        QSettings store(sys::userSettingsFilePath(), QSettings::IniFormat);
        store.beginGroup(name);
        QMap<QString, QString> out;
        for (const QString& key : store.childKeys())
            out[key] = store.value(key).toString();
        return out;
    }
    void write(const QString& name, const QMap<QString, QString>& values) {
        // Writes one setUserSetting per key, in QMap key order.
        for (auto it = values.begin(); it != values.end(); ++it)
            sys::setUserSetting(name, it.key(), it.value());
    }

    QTemporaryDir home;
};

TEST_F(ColumnLayoutsTest, anOrderSavedUnderMainComesBackOnTheSameColumns) {
    // The user drags the third header onto the first.
    grid->setAllowColumnDrag(true);
    columns(3);
    grid->setRedraw(true);
    grid->show();
    const QPoint from = headerPoint(2), to = headerPoint(0);
    // The drag passes through a point 12 pixels left of the start before it reaches the first
    // header.
    drag({from, from - QPoint(12, 0), to});
    ASSERT_EQ(columnOrder(), (QList<qint32>{2, 0, 1}));

    grid->ColOrderSave("Main");
    // Three columns give Count 2, the highest index; each position key names the column shown at
    // that position.
    EXPECT_EQ(section("Main"), (QMap<QString, QString>{{"Count", "2"}, {"0", "2"}, {"1", "0"}, {"2", "1"}}));
    EXPECT_TRUE(sys::userSettingsFilePath().startsWith(home.path() + "/"));

    // The same three columns built again.
    grid->ClearAll();
    columns(3);
    grid->setRedraw(true);
    const int passes = grid->repaintCounts().passes;
    // Loading applies the order, raises a single ColumnOrderChanged(0,0) and repaints.
    grid->ColOrderLoad("Main");
    EXPECT_EQ(columnOrder(), (QList<qint32>{2, 0, 1}));
    EXPECT_EQ(orderEvents(), QStringList{"ColumnOrderChanged(0,0)"});
    EXPECT_GT(grid->repaintCounts().passes, passes);

    // Restore goes back to index order with its own event and leaves the saved section untouched.
    grid->ColOrderRestore();
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2}));
    EXPECT_EQ(orderEvents(), QStringList{"ColumnOrderChanged(0,0)"});
    EXPECT_EQ(section("Main")["0"], "2");
}

TEST_F(ColumnLayoutsTest, anOrderOfAnotherColumnCountOrNeverSavedChangesNothing) {
    columns(3);
    write("Main", {{"Count", "2"}, {"0", "2"}, {"1", "0"}, {"2", "1"}});
    grid->AddColumn("c3", 1000, 4, 0);
    events.log.clear();

    // Count 2 does not match this four-column grid's highest index 3, and a section never saved
    // reads Count as 0. Neither load applies an order or raises an event.
    grid->ColOrderLoad("Main");
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2, 3}));
    grid->ColOrderLoad("Never");
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2, 3}));
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(ColumnLayoutsTest, onlyAPermutationOfTheColumnsIsApplied) {
    struct Case {
        const char* what;
        QMap<QString, QString> entries;
        QList<qint32> order;
    };
    // Lenient reading: "x" reads as 0 and so repeats 0. Halves round to even (2.5 to 2, 0.5 to 0).
    // Blanks are trimmed, "&H0" reads as 0 and "1.4" rounds to 1.
    const Case cases[] = {
        {"out of range", {{"0", "3"}, {"1", "0"}, {"2", "1"}}, {0, 1, 2}},
        {"negative", {{"0", "-1"}, {"1", "0"}, {"2", "1"}}, {0, 1, 2}},
        {"repeated", {{"0", "1"}, {"1", "1"}, {"2", "0"}}, {0, 1, 2}},
        {"not a number reads as 0", {{"0", "x"}, {"1", "0"}, {"2", "1"}}, {0, 1, 2}},
        {"a missing key is its own position", {{"0", "1"}, {"1", "0"}}, {1, 0, 2}},
        {"halves round to even", {{"0", "2.5"}, {"1", "0.5"}, {"2", "1"}}, {2, 0, 1}},
        {"lenient numbers", {{"0", " 2 "}, {"1", "&H0"}, {"2", "1.4"}}, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        grid->ClearAll();
        columns(3);
        // Each case gets its own name, hashed from its description, so sections do not mix; Count
        // is written after the entries.
        const QString name = QString("S%1").arg(qHash(QString(c.what)));
        write(name, c.entries);
        write(name, {{"Count", "2"}});
        grid->ColOrderLoad(name);
        EXPECT_EQ(columnOrder(), c.order) << c.what;
        const bool applied = c.order != QList<qint32>({0, 1, 2});
        // Exactly one event when the order was applied, and none when it was refused.
        EXPECT_EQ(orderEvents().size(), applied ? 1 : 0) << c.what;
    }
}

TEST_F(ColumnLayoutsTest, aStoreFileEditedByHandLeavesTheOrderAsItIs) {
    columns(3);
    QFile file(sys::userSettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds malformed lines, including a section header with no closing bracket. Neither
    // load changes the order, and the value "1,2" still reads back as that text.
    file.write("[Main]\nCount=2\n0=1,2\n1=\n2=\"2\n\x01\xff=\n[Other\nCount=2\n0=2\n");
    file.close();

    grid->ColOrderLoad("Main");
    grid->ColOrderLoad("Other");
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2}));
    EXPECT_TRUE(orderEvents().isEmpty());
    EXPECT_EQ(sys::userSetting("Main", "0"), "1,2");
}

TEST_F(ColumnLayoutsTest, storedNumbersTooLargeFailWithOverflowAndChangeNoOrder) {
    columns(3);
    write("Big", {{"Count", "2"}, {"0", "1"}, {"1", "99999999999"}, {"2", "0"}});
    // A column number beyond the 32-bit range fails with 6 and leaves the order alone; so does a
    // Count of 1e12.
    EXPECT_EQ(errorNumberOf([&] { grid->ColOrderLoad("Big"); }), 6);
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2}));
    write("BigCount", {{"Count", "1e12"}});
    EXPECT_EQ(errorNumberOf([&] { grid->ColOrderLoad("BigCount"); }), 6);
    EXPECT_TRUE(events.log.isEmpty());

    // 1e39 exceeds the float range. W0 is already applied when W1 fails, and W2 is never reached.
    write("Wide", {{"W0", "123"}, {"W1", "1e39"}, {"W2", "456"}});
    EXPECT_EQ(errorNumberOf([&] { grid->ColWidthsLoad("Wide"); }), 6);
    EXPECT_EQ(grid->ColWidth(0), 123.0f);
    EXPECT_EQ(grid->ColWidth(2), 1001.0f);   // as AddColumn made it
}

TEST_F(ColumnLayoutsTest, widthsAreSavedAsTextAndLoadedWhereSaved) {
    grid->AddColumn("a");
    grid->AddColumn("b");
    grid->setColWidth(0, 5001);
    grid->setColWidth(1, 1200.5);
    grid->ColWidthsSave("Main");
    // Widths are written as the text of the stored value, without rounding.
    EXPECT_EQ(section("Main"), (QMap<QString, QString>{{"W0", "5001"}, {"W1", "1200.5"}}));

    grid->setColWidth(0, 700);
    grid->setColWidth(1, 900);
    write("OnlyFirst", {{"W0", "2500.25"}});
    // Only keys present are applied: with W1 absent, column 1 stays at 900.
    grid->ColWidthsLoad("OnlyFirst");
    EXPECT_EQ(grid->ColWidth(0), 2500.25f);
    EXPECT_EQ(grid->ColWidth(1), 900.0f);
    EXPECT_EQ(grid->tables().column(0).WidthPx, 167);   // 2500.25 twips at 15 to the pixel

    grid->ColWidthsLoad("Main");
    EXPECT_EQ(grid->ColWidth(0), 5001.0f);
    EXPECT_EQ(grid->ColWidth(1), 1200.5f);

    // Edited entries: an unreadable text reads as 0 as the grid reads numbers; a
    // negative width is not taken.
    write("Edited", {{"W0", "-500"}, {"W1", "wide"}});
    grid->ColWidthsLoad("Edited");
    EXPECT_EQ(grid->ColWidth(0), 5001.0f);
    EXPECT_EQ(grid->ColWidth(1), 0.0f);
    // None of the width operations raised an event.
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(ColumnLayoutsTest, restoreOnOneColumnAndMembersOnAGridWithoutColumns) {
    columns(1);
    // A single column has nothing to reorder, so no event is raised.
    grid->ColOrderRestore();
    EXPECT_TRUE(events.log.isEmpty());
    // Nothing saved: Count reads as 0, which is this grid's highest index.
    grid->ColOrderLoad("Never");
    EXPECT_EQ(orderEvents(), QStringList{"ColumnOrderChanged(0,0)"});

    grid->ClearAll();
    const std::function<void()> members[] = {
        [&] { grid->ColOrderSave("Main"); },   [&] { grid->ColOrderLoad("Main"); },
        [&] { grid->ColOrderRestore("Main"); }, [&] { grid->ColWidthsSave("Main"); },
        [&] { grid->ColWidthsLoad("Main"); },
    };
    // After ClearAll every member fails with 9, and nothing is written to the Main section.
    for (const auto& member : members)
        EXPECT_EQ(errorNumberOf(member), 9);
    EXPECT_TRUE(section("Main").isEmpty());
}

TEST_F(ColumnLayoutsTest, anEmptySectionNameIsTheStoresError) {
    columns(2);
    // An empty section name fails with 5 for saving and loading alike, and the order stays.
    EXPECT_EQ(errorNumberOf([&] { grid->ColOrderSave(""); }), 5);
    EXPECT_EQ(errorNumberOf([&] { grid->ColWidthsLoad(""); }), 5);
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1}));
}

// Restoring the order makes the column at the place last navigated to (by a
// key or a click) current, not the column that was current; with no such
// place no column is current, in the same row.
TEST_F(ColumnLayoutsTest, restoringTheOrderMakesThePlaceLastNavigatedToCurrent) {
    columns(3);
    write("Main", {{"Count", "2"}, {"0", "2"}, {"1", "0"}, {"2", "1"}});
    grid->ColOrderLoad("Main");
    ASSERT_EQ(columnOrder(), (QList<qint32>{2, 0, 1}));
    // With order 2, 0, 1, the third place holds column 1.
    grid->RowColSet(0, 1);   // column 1 at the third place
    ASSERT_EQ(grid->Col(), 1);
    grid->ColOrderRestore();
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2}));
    EXPECT_EQ(grid->Col(), -1) << "never navigated: no column is current, as RowColSet with -1 leaves it";
    EXPECT_EQ(grid->Row(), 0);

    grid->ColOrderLoad("Main");
    grid->RowColSet(0, 1);
    // The key press counts as navigation; the later RowColSet does not, so restore uses the place
    // the key reached.
    QTest::keyClick(grid.get(), Qt::Key_Left);   // to the second place, column 0
    ASSERT_EQ(grid->Col(), 0);
    grid->RowColSet(0, 2);   // code moves on to column 2 at the first place
    ASSERT_EQ(grid->Col(), 2);
    grid->ColOrderRestore();
    EXPECT_EQ(columnOrder(), (QList<qint32>{0, 1, 2}));
    EXPECT_EQ(grid->Col(), 1) << "the second place, last navigated to";
    EXPECT_EQ(grid->Row(), 0);
}

}
