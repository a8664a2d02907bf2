/*
 * Gives the wait tests a real desktop to work against. A `Person` on its own thread types, clicks
 * and sets window properties through xdotool and xprop, while `drive` keeps the program's event
 * loop turning on the main thread. sqlite3 child processes act as other desks: one holds a lock
 * until released, the other commits in a loop. `MarkWatch` and `ShowWatch` count marks, windows
 * and boxes in atomics that both threads read. `SetUp` must install the watchers and the box
 * responder before any `drive`, and `TearDown` removes them in reverse order.
 */
#include "WaitFixture.h"

#include "core/Databases.h"
#include "platform/system/Clock.h"
#include "platform/system/Stillness.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace {

// Upper bound for every `eventually` probe: a condition not met within a minute counts as never
// met.
constexpr int GenerousMs = 60000;
// A long print of a large library in the instrumented build came back from
// its wait after 90 to over 120 s beside eight busy processors: only a hung
// program takes this long.
constexpr int ComeBackMs = 300000;

// Asks `probe` every 10 ms until it holds or a minute has passed.
bool eventually(const std::function<bool()>& probe) {
    // At most 6000 probes 10 ms apart, plus the last one after the loop, so a condition that turns
    // true during the final sleep still passes.
    for (int waited = 0; waited < GenerousMs; waited += 10) {
        if (probe())
            return true;
        QThread::msleep(10);
    }
    return probe();
}

// Writes all of `text` to a pipe in as many `write` calls as it takes. An error or a zero-length
// write ends it silently, so callers learn of a dead child only from what follows.
void writeAll(int fd, const QByteArray& text) {
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        // An interrupted write sent nothing and is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

}

namespace {
// These names are interned as atoms in `SetUp` and set on the main window by `Person::mark`
// through xprop.
const char* const TakenMark = "_TOMEVALE_TEST_MARK";
const char* const DeliveredMark = "_TOMEVALE_TEST_DELIVERED";
}

// The program's thread counts each change of a mark on its main window as it
// takes it from the X server: the events sent before it have been taken too.
// A wait leaves the person's input queued and takes a mark past it, so the
// "delivered" mark, seen while a handler waits, is not counted but set again:
// it comes back behind what is queued, and counts once the handler has
// returned and the input before it has gone where it was aimed.
class MarkWatch : public QAbstractNativeEventFilter {
public:
    // Keeps the program's own xcb connection and main window so that the filter can set the
    // delivered mark again from inside the program.
    MarkWatch(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t taken, xcb_atom_t delivered)
        : connection_(connection), window_(window), takenAtom_(taken), deliveredAtom_(delivered) {}
    // Read by the person thread while the main thread increments them, hence atomic.
    std::atomic<int> taken{0};
    std::atomic<int> delivered{0};

    // Always returns false, so Qt still handles every event it sees here.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Masking with 0x7f drops the high bit that marks a sent event, so notices of either kind
        // are recognised.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom;
        if (atom == takenAtom_) {
            ++taken;
        } else if (atom == deliveredAtom_) {
            // Counted only when no wait is running and no kept input is pending; otherwise the
            // input ahead of the mark has not yet reached its widgets.
            if (!sys::stillWaiting() && !sys::keptInputWaiting()) {
                ++delivered;
            } else {
                // Setting the property again queues a fresh PropertyNotify behind everything now
                // waiting. `delivered` stays below the value `Person::mark` waits for until a
                // later notice arrives with the program idle.
                const quint32 again = quint32(delivered.load()) + 1;
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom, XCB_ATOM_CARDINAL, 32, 1, &again);
                // Flushed at once, because Qt may not flush this connection while a handler waits.
                xcb_flush(connection_);
            }
        }
        return false;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_atom_t takenAtom_;
    xcb_atom_t deliveredAtom_;
};

namespace {

// Notes the other desk's wait window as it comes and goes.
class ShowWatch : public QObject {
public:
    // Installs itself as an application-wide filter so it sees Show and Hide for every object. It
    // writes through references into fixture members, which therefore must outlive it.
    ShowWatch(std::atomic<unsigned long>& window, std::atomic<int>& shows, std::atomic<int>& x, std::atomic<int>& y,
              std::atomic<int>& work, std::atomic<int>& viewer, std::atomic<int>& boxes, std::atomic<unsigned long>& box)
        : window_(window), shows_(shows), x_(x), y_(y), work_(work), viewer_(viewer), boxes_(boxes), box_(box) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("WorkProgress"))
            ++work_;
        // A box that waited for the person away from the program shows again,
        // modal, once they are back: it is one box.
        if (event->type() == QEvent::Show && watched->inherits("QMessageBox") &&
            !std::exchange(countedBoxes_[watched], true)) {
            ++boxes_;
            // Forgets the object when it is destroyed, so a later box allocated at the same
            // address is counted again.
            connect(watched, &QObject::destroyed, this, [this, watched] { countedBoxes_.remove(watched); });
        }
        // Keeps the id of the most recently activated box; `boxTakesKeyboard` compares the focused
        // window against it.
        if (event->type() == QEvent::WindowActivate && watched->inherits("QMessageBox"))
            box_ = (unsigned long)static_cast<QWidget*>(watched)->winId();
        if (event->type() == QEvent::Show && (watched->objectName() == QLatin1String("frmCRViewer") ||
                                              watched->objectName() == QLatin1String("frmReportFile")))
            ++viewer_;
        // Hide sets `window_` back to 0, so `waitForWaitWindow` sees the wait window only while it
        // is up.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("otherDeskWait")) {
            auto* w = static_cast<QWidget*>(watched);
            if (auto* cancel = w->findChild<QWidget*>(QStringLiteral("cmdCancel"))) {
                // Stored relative to the wait window; `waitWindowCancel` adds the window's
                // absolute position from xwininfo.
                const QPoint at = cancel->mapTo(w, cancel->rect().center());
                x_ = at.x();
                y_ = at.y();
            }
            window_ = event->type() == QEvent::Show ? (unsigned long)w->winId() : 0;
            if (event->type() == QEvent::Show)
                ++shows_;
        }
        return false;
    }

private:
    std::atomic<unsigned long>& window_;
    std::atomic<int>& shows_;
    std::atomic<int>& x_;
    std::atomic<int>& y_;
    std::atomic<int>& work_;
    std::atomic<int>& viewer_;
    std::atomic<int>& boxes_;
    std::atomic<unsigned long>& box_;
    QHash<QObject*, bool> countedBoxes_;
};

}

// Starts sqlite3 on the school file and sends it `begin` with no COMMIT, so the transaction and
// its lock stay open until `release`.
SqliteDesk::SqliteDesk(const QString& file, const char* begin) {
    tool_ = startTool({QStringLiteral("sqlite3"), file}, true, false);
    if (tool_.pid <= 0)
        return;
    // With `.timeout`, the desk's own begin waits up to 10 s for the program instead of failing at
    // once.
    writeAll(tool_.in, QByteArray(".timeout 10000\n") + begin + ";\n");
    // Holding means a second sqlite3 can no longer begin a write transaction; it is polled for up
    // to a minute.
    holding_ = eventually([&] { return !lockFree(file); });
}

// Releasing here means a test that fails midway never leaves the file locked.
SqliteDesk::~SqliteDesk() { release(); }

namespace {
// Ends the sqlite3 desk once it has run `last`.
void quitDesk(Started& tool, const QByteArray& last) {
    // Closing stdin after `.quit` gives sqlite3 end of input too. Reaping the child retries
    // waitpid while it is interrupted, and pid -1 turns later `release` or `stop` calls into
    // no-ops.
    writeAll(tool.in, last + ".quit\n");
    ::close(tool.in);
    tool.in = -1;
    int status = 0;
    while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {}
    tool.pid = -1;
}
}

void SqliteDesk::release() {
    if (tool_.pid <= 0)
        return;
    // The COMMIT ends the transaction opened in the constructor, freeing the file for the program.
    quitDesk(tool_, "COMMIT;\n");
    holding_ = false;
}

// Unlike `SqliteDesk`, this one reads the child's output so it can tell when each commit has
// finished.
CommittingDesk::CommittingDesk(const QString& file, const QString& sql, const DeskLoad& load) {
    tool_ = startTool({QStringLiteral("sqlite3"), file}, true, true);
    if (tool_.pid <= 0)
        return;
    writeAll(tool_.in, ".timeout 10000\n");
    // The saver thread shares `tool_` and `stop_` with `stop`, which joins it before touching the
    // pipes.
    saver_ = std::thread([this, change = sql.toUtf8(), begin = QByteArray(load.begin), every = load.everyMs] {
        // A fixed seed and a linear congruential step give the same sequence of hold times on
        // every run.
        std::uint32_t seed = 20261216;
        while (!stop_) {
            writeAll(tool_.in, begin + ";\n" + change + ";\n");
            seed = seed * 1664525u + 1013904223u;
            // `(seed >> 16) % 31` lies in 0..30, so each transaction stays open 10 to 40 ms before
            // its COMMIT.
            const unsigned long held = 10 + (seed >> 16) % 31;
            QThread::msleep(held);
            // The pause between saves runs from when the commit is over: a
            // loaded machine's slow saves would otherwise queue up behind
            // each other and hold the file for good.
            writeAll(tool_.in, "COMMIT;\n.print committed\n");
            QByteArray said;
            char c;
            // Reads one byte at a time until the `.print` line appears, so a commit is counted
            // only after sqlite3 has finished it.
            while (!said.endsWith("committed\n")) {
                const ssize_t n = ::read(tool_.out, &c, 1);
                if (n < 0 && errno == EINTR)
                    continue;
                // A read error or end of file means sqlite3 has exited; the thread ends and
                // commits stop being counted.
                if (n <= 0)
                    return;   // the desk is gone
                said += c;
            }
            ++commits_;
            // The whole round takes about `every` ms. With loads of 50 ms, the longest hold of 40
            // ms still leaves a 10 ms sleep.
            QThread::msleep(ulong(every) - held);
        }
    });
}

CommittingDesk::~CommittingDesk() { stop(); }

// The saver finishes its current round, including waiting for the commit, before it sees `stop_`.
// Only then is sqlite3 told to quit, with nothing left to run.
void CommittingDesk::stop() {
    if (tool_.pid <= 0)
        return;
    stop_ = true;
    saver_.join();
    quitDesk(tool_, {});
    ::close(tool_.out);
    tool_.out = -1;
}

// A fresh sqlite3 without a timeout fails at once if any desk holds a reserved or exclusive lock.
// Exit code 0 means the write lock was free, and the rollback hands it straight back.
bool lockFree(const QString& file) {
    return runTool({QStringLiteral("sqlite3"), file, QStringLiteral("BEGIN IMMEDIATE; ROLLBACK;")}).exitCode == 0;
}

// Returns -1 when the output is not a single number, as happens on an error or when no row is
// returned.
qint64 storedCount(const QString& file, const QString& sql) {
    const ToolRun run = runTool({QStringLiteral("sqlite3"), QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file, sql});
    bool number = false;
    const qint64 n = run.output.trimmed().toLongLong(&number);
    return number ? n : -1;
}

// xdotool moves the real pointer and clicks through the X server, so the program receives input
// the way it does from a person.
void Person::click(QPoint at) {
    runTool({"xdotool", "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Named keys are sent 30 ms apart.
void Person::keys(const QStringList& names) { runTool(QStringList{"xdotool", "key", "--delay", "30"} + names); }

void Person::type(const QString& text, int msApart) {
    runTool({"xdotool", "type", "--delay", QString::number(msApart), text});
}

void Person::closeMainWindowByManager() { closeByManager(test_.mainWindow_); }

// Uses a connection of its own and sends WM_DELETE_WINDOW, the request a window manager sends when
// its close button is used.
void Person::closeByManager(unsigned long window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        ADD_FAILURE() << "no connection to the X server";
        xcb_disconnect(c);
        return;
    }
    const auto atom = [&](const char* name) {
        // Yields XCB_ATOM_NONE when the server gives no reply.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // A round trip forces the sent message out and through the server before the connection
    // closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Sets a mark the program can only take after the input sent before it, then waits up to a minute
// for `MarkWatch` to count it.
void Person::mark(bool delivered) {
    std::atomic<int>& marks = delivered ? test_.markWatch_->delivered : test_.markWatch_->taken;
    const QString name = QString::fromLatin1(delivered ? DeliveredMark : TakenMark);
    // Twice: the first mark may be taken in the same turn as the input before
    // it, which Qt hands to the windows in a later step of that turn.
    for (int round = 0; round < 2; ++round) {
        // Each round reads the count afresh, so the second mark always asks for one more than the
        // first produced.
        const int before = marks;
        runTool({"xprop", "-id", QString::number(test_.mainWindow_), "-f", name, "32c", "-set", name,
                 QString::number(before + 1)});
        if (!eventually([&] { return marks > before; }))
            ADD_FAILURE() << "the program did not take the input sent within a minute";
    }
}

void Person::sync() { mark(false); }

void Person::syncDelivered() { mark(true); }

// Compares xdotool's focused window id with the main window's id until they match.
void Person::waitForMainWindow() {
    const QByteArray window = QByteArray::number(qulonglong(test_.mainWindow_));
    if (!eventually([&] { return runTool({"xdotool", "getwindowfocus"}).output.trimmed() == window; }))
        ADD_FAILURE() << "the main window did not get the keyboard back";
}

void Person::waitForWaitWindow() {
    if (!eventually([&] { return test_.waitWindow_ != 0; }))
        ADD_FAILURE() << "the wait window did not show";
    // A loaded machine's window manager gives it the keyboard a moment after
    // it shows: keys meant for it are sent once it has it.
    const QByteArray window = QByteArray::number(qulonglong(test_.waitWindow_.load()));
    // The result is ignored: after a minute without focus the test goes on, and later keys go
    // wherever the focus is.
    eventually([&] { return runTool({"xdotool", "getwindowfocus"}).output.trimmed() == window; });
}

// Waits first for the nth box to have been shown, then for the box activated last to hold the
// keyboard.
bool Person::boxTakesKeyboard(int nth) {
    if (!eventually([&] { return test_.boxesShownForReal >= nth; })) {
        ADD_FAILURE() << "box " << nth << " did not come";
        return false;
    }
    // The box shown last.
    return eventually([&] {
        const unsigned long box = test_.boxWindow_;
        return box && runTool({"xdotool", "getwindowfocus"}).output.trimmed() == QByteArray::number(qulonglong(box));
    });
}

void Person::answerBox(int nth, const QString& key) {
    // Gives up only when the nth box never came; a box that came without taking focus still gets
    // the key.
    if (!boxTakesKeyboard(nth) && test_.boxesShownForReal < nth)
        return;
    keys({key});
}

// A box counted by the responder also ends the wait, since it means the look-up finished without
// reaching its window.
void Person::waitPastTheSilence() {
    if (!eventually([&] { return test_.waitWindowShows > 0 || test_.boxesShown_ > 0; }))
        ADD_FAILURE() << "the wait neither showed its window nor ended";
}

// Picks the absolute position and size out of xwininfo's labelled lines; labels it does not know
// are skipped.
QRect Person::waitWindowGeometry() {
    const QByteArray shape = runTool({"xwininfo", "-id", QString::number(test_.waitWindow_)}).output;
    QRect g;
    for (const QByteArray& raw : shape.split('\n')) {
        const QByteArray line = raw.trimmed();
        const auto field = [&](const char* name) { return line.mid(int(qstrlen(name))).trimmed().toInt(); };
        if (line.startsWith("Absolute upper-left X:"))
            g.moveLeft(field("Absolute upper-left X:"));
        else if (line.startsWith("Absolute upper-left Y:"))
            g.moveTop(field("Absolute upper-left Y:"));
        else if (line.startsWith("Width:"))
            g.setWidth(field("Width:"));
        else if (line.startsWith("Height:"))
            g.setHeight(field("Height:"));
    }
    return g;
}

QPoint Person::waitWindowCancel() { return waitWindowGeometry().topLeft() + QPoint(test_.cancelX_, test_.cancelY_); }

// `held_` is cleared before the lock goes, so boxes recorded after this point count as shown once
// the lock was released.
void Person::release() {
    test_.held_ = false;
    if (test_.desk)
        test_.desk->release();
}

void Person::pause(int ms) { QThread::msleep(ms); }

WaitTest::WaitTest() = default;
WaitTest::~WaitTest() = default;

// Stops if the base fixture already failed, then requires the X platform and both tools, and makes
// the main window the active one.
void WaitTest::SetUp() {
    LoggedInWorkspaceTest::SetUp();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(desktopMissing().isEmpty()) << desktopMissing().toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_EQ(runTool({"xdotool", "version"}).exitCode, 0) << "xdotool is missing (scripts/deps.sh --tests installs it)";
    ASSERT_EQ(runTool({"sqlite3", "-version"}).exitCode, 0) << "sqlite3 is missing (scripts/deps.sh installs it)";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    mainWindow_ = (unsigned long)main->winId();
    runTool({"xdotool", "windowactivate", "--sync", QString::number(mainWindow_)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isActiveWindow(); }, HungMs));

    // Uses the program's own connection, so property notices on its main window pass through its
    // native event filter.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* c = x11->connection();
    xcb_atom_t atoms[2];
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? TakenMark : DeliveredMark;
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        ASSERT_NE(reply, nullptr);
        atoms[i] = reply->atom;
        free(reply);
    }
    markWatch_ = std::make_unique<MarkWatch>(c, xcb_window_t(mainWindow_), atoms[0], atoms[1]);
    QCoreApplication::instance()->installNativeEventFilter(markWatch_.get());
    showWatch_ = std::make_unique<ShowWatch>(waitWindow_, waitWindowShows, cancelX_, cancelY_, workShows, viewerShows,
                                             boxesShownForReal, boxWindow_);

    // Records every box with whether another desk was holding the file. A message with only an OK
    // button is answered OK; any other takes the next queued answer, or Cancel once the queue is
    // empty.
    ui::setResponder([this](const ui::BoxRecord& record) {
        seen.push_back({record.text, held_.load()});
        ++boxesShown_;
        if (onBox)
            onBox(record.text);
        if (record.kind == ui::BoxKind::Message && (record.style & 0x7) == ui::OKOnly)
            return ui::BoxAnswer{int(ui::OK), {}};
        if (answers.empty())
            return ui::BoxAnswer{int(ui::Cancel), {}};
        const int answer = answers.front();
        answers.erase(answers.begin());
        return ui::BoxAnswer{answer, {}};
    });
    // The waits run as they do at a desk: a pause takes its time.
    sys::setInstantDelaysForTesting(false);
}

// Undoes `SetUp` in reverse. Resetting `desk` commits any held lock, and the native filter is
// removed before it is destroyed.
void WaitTest::TearDown() {
    sys::setInstantDelaysForTesting(true);
    held_ = false;
    desk.reset();
    if (markWatch_)
        QCoreApplication::instance()->removeNativeEventFilter(markWatch_.get());
    showWatch_.reset();
    markWatch_.reset();
    LoggedInWorkspaceTest::TearDown();
}

QString WaitTest::schoolFile() const { return core::mainDb().path(); }

// Returns the issue screen's save button with focus, ready for a click, or null if any step fails.
QPushButton* WaitTest::issueReadyToSave(const QString& card, const QString& copy) {
    QWidget* screen = openIssueEntry(card, copy);
    if (!screen || !QTest::qWaitForWindowExposed(screen->window(), HungMs))
        return nullptr;
    auto* save = screen->findChild<QPushButton*>(QStringLiteral("cmdAdd"));
    if (!save)
        return nullptr;
    save->setFocus();   // as after a click on it
    QApplication::processEvents();
    return save;
}

// Types the card and the copy into their boxes, each followed by Return, processing events after
// every box.
QWidget* WaitTest::openIssueEntry(const QString& card, const QString& copy) {
    QWidget* screen = ui::showScreen(QStringLiteral("frmBookIssue"));
    if (!screen)
        return nullptr;
    mustFind<QPushButton>(screen, "cmdAdd")->click();
    QApplication::processEvents();
    for (const auto& [box, text] : {std::pair{"txtCardNo", card}, std::pair{"txtAccessionNo", copy}}) {
        auto* typed = mustFind<QLineEdit>(screen, box);
        typed->setFocus();
        QTest::keyClicks(typed, text);
        QTest::keyClick(typed, Qt::Key_Return);
        QApplication::processEvents();
    }
    return screen;
}

// Fails the test unless the other desk has actually taken the lock.
void WaitTest::hold(const char* begin) {
    desk = std::make_unique<SqliteDesk>(schoolFile(), begin);
    ASSERT_TRUE(desk->holding()) << "the other desk did not get the lock";
    held_ = true;
}

// Runs `script` on a person thread while a nested event loop keeps the program responsive. The
// loop quits once the script has finished and `settled` holds, checked every 20 ms; `first` runs
// on the main thread after the person starts.
void WaitTest::drive(const std::function<void(Person&)>& script, const std::function<bool()>& settled,
                     const std::function<void()>& first) {
    std::atomic<bool> scripted{false}, finished{false};
    std::thread person([&] {
        Person p(*this);
        script(p);
        scripted = true;
        // A program that never comes back from its wait gets no test to end it.
        for (int waited = 0; waited < ComeBackMs && !finished; waited += 10)
            QThread::msleep(10);
        if (!finished) {
            std::fprintf(stderr, "the program never came back from its wait\n");
            std::abort();
        }
    });
    if (first)
        first();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (scripted && settled())
            loop.quit();
    });
    check.start(20);
    loop.exec();
    finished = true;
    person.join();
    // What the program put off until its handler returned runs now.
    for (int turn = 0; turn < 5; ++turn) {
        // Deferred deletes and posted events from the finished handlers are run over five short
        // turns, so the later checks see their effects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// A leftover journal or an unreleased lock means the program left a transaction open.
void WaitTest::expectQuietFile() {
    EXPECT_FALSE(QFile::exists(schoolFile() + QStringLiteral("-journal"))) << "a journal was left beside the file";
    EXPECT_TRUE(lockFree(schoolFile())) << "another desk cannot take the write lock";
}

// Lists the boxes shown while the file was held. An empty `allowed` lists all of them; otherwise
// boxes whose text contains it are left out.
QStringList WaitTest::boxesWhileHeld(const QString& allowed) const {
    QStringList texts;
    for (const SeenBox& box : seen)
        if (box.whileHeld && (allowed.isEmpty() || !box.text.contains(allowed)))
            texts << box.text;
    return texts;
}

QStringList WaitTest::boxTexts() const {
    QStringList texts;
    for (const SeenBox& box : seen)
        texts << box.text;
    return texts;
}

// Builds title-bar style options for the screen's subwindow to find its close button, and returns
// that button's centre in global coordinates for `Person::click`.
QPoint WaitTest::closeButtonOf(QWidget* screen) const {
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    if (!sub) {
        ADD_FAILURE() << "the screen is not in the workspace";
        return {};
    }
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = int(sub->windowState());
    option.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    const QRect close = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub);
    return sub->mapToGlobal(close.center());
}
