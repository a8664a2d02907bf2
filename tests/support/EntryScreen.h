#pragma once

#include "support/ProgramFolderFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeView>
#include <functional>
#include <ostream>

class EntryScreenTest;

// One list-and-entry screen as the entry-screen contract sees it: the words it
// uses and the few steps that differ from screen to screen.
struct EntryScreen {
    const char* name;                               // as the menu opens it
    std::function<void()> prepare;                  // screens registered, rows an entry needs
    QString table;                                  // where its records are stored
    QString nameBox;                                // the box no record is saved without
    QString incomplete;                             // what a save of an untouched entry says
    std::function<void(EntryScreenTest&)> fillNew;  // fills a valid new entry, named newName
    QString newName;
    QString added;
    QString failingInsert;                          // the statement a failed save fails on
    bool cancelAsks;                                // cancelling an entry asks first, or closes the screen
    std::function<void()> store;                    // stores one record, listed as storedName
    QString storedName;
    QString editCaption;                            // the first button's caption while a record is shown
    QString nothingToDelete;
    QString deleteQuestion;
    QString deleted;
    // Only for screens that keep a used record: makes the stored one used.
    std::function<void()> use = {};
    QString refusedDelete = {};
    QString refusedTitle = {};
};

inline void PrintTo(const EntryScreen& screen, std::ostream* os) { *os << screen.name; }

// Drives the screen of the parameter by its control names. The contract's
// tests are in EntryScreenContract.cpp; a program instantiates the suites below
// over its own screens.
class EntryScreenTest : public ProgramFolderTest, public ::testing::WithParamInterface<EntryScreen> {
public:
    QWidget* open();
    QLineEdit* box(const QString& name);
    QPushButton* button(const QString& name);
    QTreeView* list();
    void click(const QString& name);
    void type(const QString& box, const QString& text);
    void press(QWidget* control, Qt::Key key);
    // The first listed row with a column of that text; -1 when none.
    int listed(const QString& text);
    // Double-clicks the listed row of that text.
    void openListed(const QString& text);
    int stored();
    // Whether the screen is still open once deferred deletions ran.
    bool stillOpen();

    // Names each instantiated test after its screen.
    static std::string testName(const ::testing::TestParamInfo<EntryScreen>& info);

    QWidget* screen = nullptr;

protected:
    void SetUp() override;
};

// Screens that refuse to open a listed record over an unsaved new entry.
class GuardedEntryScreenTest : public EntryScreenTest {};
// Screens that refuse to delete a record other records use.
class UsedRecordScreenTest : public EntryScreenTest {};
// Screens whose Esc key is their Close (or Cancel) button.
class EscapeEntryScreenTest : public EntryScreenTest {};
