#pragma once

#include "Tools.h"
#include "app/ProgramWindowFixture.h"
#include "support/Desktop.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

class QPushButton;

// Another desk, played by Debian's sqlite3 on the school's file: it begins a
// transaction (`begin`: "BEGIN IMMEDIATE", or "BEGIN EXCLUSIVE", which keeps
// readers out too) and holds it until release() commits and ends it.
class SqliteDesk {
public:
    SqliteDesk(const QString& file, const char* begin);
    ~SqliteDesk();
    SqliteDesk(const SqliteDesk&) = delete;
    SqliteDesk& operator=(const SqliteDesk&) = delete;
    bool holding() const { return holding_; }
    void release();   // commits; returns once the desk has ended

private:
    Started tool_;
    bool holding_ = false;
};

// How another desk saves: every `everyMs` it begins a transaction with
// `begin` ("BEGIN IMMEDIATE" lets this desk read meanwhile, "BEGIN EXCLUSIVE"
// does not), holds it 10 to 40 ms and commits.
struct DeskLoad {
    const char* name;
    const char* begin;
    int everyMs;
};
inline void PrintTo(const DeskLoad& load, std::ostream* out) { *out << load.name; }

// Another desk saving over and over, played by Debian's sqlite3 on the
// school's file: it runs `sql` in each transaction of `load`, until it is
// stopped (by the destructor too).
class CommittingDesk {
public:
    CommittingDesk(const QString& file, const QString& sql, const DeskLoad& load);
    ~CommittingDesk();
    CommittingDesk(const CommittingDesk&) = delete;
    CommittingDesk& operator=(const CommittingDesk&) = delete;
    bool running() const { return tool_.pid > 0; }
    int commits() const { return commits_; }
    void stop();   // returns once the desk has ended

private:
    Started tool_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
    std::thread saver_;
};

// Whether another desk could take the write lock of `file` at once.
bool lockFree(const QString& file);
// One number the file holds, as another desk reads it.
qint64 storedCount(const QString& file, const QString& sql);

class WaitTest;

// The person at the desk, on a thread of their own while the program's
// thread waits: input goes through the X server as a keyboard's and mouse's.
class Person {
public:
    explicit Person(WaitTest& test) : test_(test) {}
    void click(QPoint at);
    void keys(const QStringList& names);   // xdotool key names: "Escape", "alt+F4"
    void type(const QString& text, int msApart = 30);
    // Asks a window to close as the window manager does (its title bar's
    // close, Alt+F4): WM_DELETE_WINDOW sent to the program's main window, or
    // to the window of that id.
    void closeMainWindowByManager();
    void closeByManager(unsigned long window);
    // Returns once the program has taken every input sent before from the X
    // server (a wait may keep it queued).
    void sync();
    // Returns once every input sent before has gone where it was aimed: after
    // the wait that kept it, if one did.
    void syncDelivered();
    // Waits until the other desk's wait shows its window (a second in) and
    // has the keyboard.
    void waitForWaitWindow();
    // Waits until the program's main window has the keyboard, as a person
    // looks before typing: a window manager gives it back a moment after a
    // wait's window closes.
    void waitForMainWindow();
    // Waits until the other desk's wait is past its silent second: its window
    // has come up, or its work has ended with a box.
    void waitPastTheSilence();
    // Answers the `nth` box the program shows for real (counted from the
    // test's start) with `key`, once the box has the keyboard.
    void answerBox(int nth, const QString& key);
    // Waits for the `nth` box shown for real, then until a box has the
    // keyboard: whether one got it within a minute.
    bool boxTakesKeyboard(int nth);
    // Where the wait window's inside stands on the screen, and its Cancel.
    QRect waitWindowGeometry();
    QPoint waitWindowCancel();
    void release();   // the other desk finishes
    void pause(int ms);

private:
    void mark(bool delivered);
    WaitTest& test_;
};

struct SeenBox {
    QString text;
    bool whileHeld = false;   // the other desk still held the file
};

class MarkWatch;

class WaitTest : public LoggedInWorkspaceTest {
public:
    WaitTest();
    ~WaitTest() override;

protected:
    void SetUp() override;
    void TearDown() override;

    // Whether the other desk's wait shows its window now.
    bool waitWindowUp() const { return waitWindow_ != 0; }
    // Another desk holds the school's file from now on.
    void hold(const char* begin = "BEGIN IMMEDIATE");
    // Runs `script` as the person while the program's own thread serves its
    // event loop, until the script has ended and `settled` holds. `first`
    // runs on the program's thread as the person begins (work of the
    // program's own that may wait).
    void drive(const std::function<void(Person&)>& script, const std::function<bool()>& settled,
               const std::function<void()>& first = {});
    // After every case: no journal left, the lock free.
    void expectQuietFile();
    // The boxes shown while the other desk held the file, but for those `allowed`.
    QStringList boxesWhileHeld(const QString& allowed = {}) const;
    QStringList boxTexts() const;

    QString schoolFile() const;
    // The issue screen opened for a new issue, with the card and the copy
    // typed in as a person types them; null when it did not open.
    static QWidget* openIssueEntry(const QString& card, const QString& copy);
    // The same with its Save holding the keyboard; null when it did not open.
    static QPushButton* issueReadyToSave(const QString& card, const QString& copy);
    static QPoint centre(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    QPoint closeButtonOf(QWidget* screen) const;   // its window's close in the workspace

    std::vector<SeenBox> seen;
    std::vector<int> answers;   // for Yes/No boxes, in order
    std::function<void(const QString&)> onBox;   // called as a box comes
    std::unique_ptr<SqliteDesk> desk;

private:
    friend class Person;
    std::atomic<bool> held_{false};
    std::atomic<unsigned long> waitWindow_{0};
    std::atomic<int> boxesShown_{0};
    std::atomic<unsigned long> boxWindow_{0};   // the box that took the keyboard last
    std::atomic<int> cancelX_{0}, cancelY_{0};   // its Cancel, within the window

protected:
    std::atomic<int> workShows{0};     // a long work's progress window came up
    std::atomic<int> viewerShows{0};   // a report's viewer came up
    std::atomic<int> boxesShownForReal{0};      // boxes shown for real
    std::atomic<int> waitWindowShows{0};        // the other desk's wait said so

private:
    unsigned long mainWindow_ = 0;
    std::unique_ptr<QObject> showWatch_;
    std::unique_ptr<MarkWatch> markWatch_;
};
