// Two windows of the program at one desk, each its own process: the person
// starts a long import in one and goes on typing in the other. The import's
// progress window and then its closing box come up over their own window, as
// the window manager shows a window that is not in use, and never take the
// keyboard: every key typed meanwhile reaches the other window.
#include "CirculationData.h"
#include "WaitFixture.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The other window: the program run by the typing driver, its Books List's
// search box holding its keyboard.
class OtherWindow {
public:
    explicit OtherWindow(const QString& dataFolder, const QString& password) {
        tool_ = startTool({QStringLiteral(TOMEVALE_TYPING_DRIVER), QStringLiteral("admin"), password,
                           QStringLiteral("frmBooksList"), QStringLiteral("--data"), dataFolder},
                          true, true);
        const QByteArray said = line();
        if (said.startsWith("window "))
            window_ = said.mid(7).trimmed().toULongLong();
    }
    ~OtherWindow() { stopTool(tool_); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    unsigned long window() const { return window_; }
    // What its search box has taken, once it has taken every key sent before.
    QString typed() {
        if (tool_.in < 0 || ::write(tool_.in, "?\n", 2) != 2)
            return QStringLiteral("(the other window is gone)");
        const QByteArray said = line();
        return said.startsWith("typed ") ? QString::fromUtf8(said.mid(6)) : QString::fromUtf8("(" + said + ")");
    }

private:
    // Its next line, given as long as only a hung program takes.
    QByteArray line() {
        QByteArray text;
        for (int waited = 0; waited < HungMs && tool_.out >= 0; waited += 50) {
            pollfd p{tool_.out, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char c;
            const ssize_t n = ::read(tool_.out, &c, 1);
            if (n <= 0)
                break;
            if (c == '\n')
                return text;
            text += c;
        }
        return text;
    }

    Started tool_;
    unsigned long window_ = 0;
};

// Another program's viewer embedded in one of the program's windows, as a
// document viewer puts itself in a window it is given: plain X windows of its
// own connection, its frame inside ours, a scrolled area in the frame and the
// page in that, which takes the keyboard as the person clicks into it.
class EmbeddedViewer {
public:
    explicit EmbeddedViewer(unsigned long inside) : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_window_t parent = xcb_window_t(inside);
        for (int level = 0; level < 3; ++level) {
            const xcb_window_t window = xcb_generate_id(c_);
            const uint32_t white = screen->white_pixel;
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, 20, 60, uint16_t(240 - 30 * level),
                              uint16_t(160 - 30 * level), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL, &white);
            xcb_map_window(c_, window);
            if (level == 0)
                frame_ = window;
            page_ = parent = window;
        }
        xcb_flush(c_);
    }
    ~EmbeddedViewer() {
        if (frame_)
            xcb_destroy_window(c_, frame_);
        xcb_flush(c_);
        xcb_disconnect(c_);
    }
    EmbeddedViewer(const EmbeddedViewer&) = delete;
    EmbeddedViewer& operator=(const EmbeddedViewer&) = delete;

    // Gives the page the keyboard; whether the X server then names it.
    bool takeKeyboard() {
        if (!page_)
            return false;
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, page_, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const bool taken = focus && focus->focus == page_;
        std::free(focus);
        return taken;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t frame_ = 0;
    xcb_window_t page_ = 0;
};

class TwoWindowsTest : public WaitTest {
protected:
    // The other window's school is a copy: its look-ups then never wait for
    // this window's writes, which past a second would refuse keys by the
    // waits' own rule, with their window up, on a slow machine.
    std::unique_ptr<OtherWindow> otherWindow() {
        if (!otherFolder_.isValid() ||
            runTool({"cp", "-a", folder() + QStringLiteral("/."), otherFolder_.path()}).exitCode != 0)
            return nullptr;
        return std::make_unique<OtherWindow>(otherFolder_.path(), QString::fromLatin1(AdminPassword));
    }
    // The person types into the other window until `boxes` boxes of this one
    // have come up and a few more words after; returns what was sent, and
    // `arrived`: what the other window took of it.
    QString typeInto(OtherWindow& other, Person& p, int boxes, QString& arrived) {
        const QString sent = typeUntil(p, [&] { return boxesShownForReal >= boxes; });
        arrived = other.typed();
        return sent;
    }
    // Types into the window that has the keyboard until `happened` holds and
    // a few words after; what was sent.
    QString typeUntil(Person& p, const std::function<bool()>& happened) {
        const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
        QString sent;
        for (int after = 0, chunks = 0; after < 3 && chunks < 200; ++chunks) {
            const QString next = words.mid(sent.size() % words.size(), 4);
            p.type(next, 60);
            sent += next;
            if (happened())
                ++after;
        }
        return sent;
    }

private:
    QTemporaryDir otherFolder_;
};

TEST_F(TwoWindowsTest, TheImportsWindowsTakeNoKeyTypedInTheOtherWindow) {
    // Cards enough for an import of some seconds.
    const QString workbook = file(QStringLiteral("cards.xlsx"));
    {
        const QStringList names{"Asha Verma", "Rahul Singh", "Meena Iyer", "Farhan Ali", "Priya Nair", "Joseph Kurian"};
        wb::WorkbookWriter writer(workbook);
        writer.setText(1, 1, QStringLiteral("Card No."));
        writer.setText(1, 2, QStringLiteral("Name"));
        for (int row = 2; row <= 20001; ++row) {
            writer.setText(row, 1, QString::number(1000 + row));
            writer.setText(row, 2, names[row % names.size()]);
        }
        writer.save();
    }
    const std::unique_ptr<OtherWindow> started = otherWindow();
    ASSERT_NE(started, nullptr) << "the school could not be copied for the other window";
    OtherWindow& other = *started;
    ASSERT_NE(other.window(), 0u) << "the other window did not come up";

    QWidget* opened = ui::showScreen(QStringLiteral("frmLibraryCard"));
    ASSERT_NE(opened, nullptr);
    QPointer<QWidget> cards = opened;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HungMs));
    mustFind<QPushButton>(cards, "cmdImport")->click();
    mustFind<QLineEdit>(cards, "txtChallanDBPath")->setText(workbook);
    mustFind<QLineEdit>(cards, "txtTotalRecords")->setText(QStringLiteral("20000"));
    auto* start = mustFind<QPushButton>(cards, "cmdImportData");
    QApplication::processEvents();
    const QPoint startAt = centre(start);
    ui::setResponder({});   // the boxes come up as they do at a desk

    QString sent;
    QString arrived;
    const QString mainWindow = QString::number((unsigned long)main->winId());
    drive(
        [&](Person& p) {
            // The other window came up last, over this one.
            runTool({"xdotool", "windowactivate", "--sync", mainWindow});
            p.click(startAt);
            p.answerBox(1, "Return");   // "Confirm Import": Yes
            // Straight to the other window while the import runs.
            runTool({"xdotool", "windowactivate", "--sync", QString::number(other.window())});
            // Typing on until a while after the import's closing box came up.
            sent = typeInto(other, p, 2, arrived);
            // Back to the import's window, whose box then takes the keyboard.
            runTool({"xdotool", "windowactivate", mainWindow});
            p.answerBox(2, "Return");
        },
        [&] { return boxesShownForReal >= 2 && !QApplication::activeModalWidget(); });

    EXPECT_EQ(arrived.toStdString(), sent.toStdString()) << "keys meant for the other window were lost";
    EXPECT_GE(workShows, 1) << "the import showed no progress";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the import's box was not answered";
}

// A handler that works on without turning the event loop while the person goes
// to the other window, then shows a box: the program has not yet read the
// window system's news that it lost the keyboard, and the box still does not
// take it.
TEST_F(TwoWindowsTest, ABoxAfterWorkThatHeardNothingMeanwhileTakesNoKey) {
    const std::unique_ptr<OtherWindow> started = otherWindow();
    ASSERT_NE(started, nullptr) << "the school could not be copied for the other window";
    OtherWindow& other = *started;
    ASSERT_NE(other.window(), 0u) << "the other window did not come up";
    const QString mainWindow = QString::number((unsigned long)main->winId());
    runTool({"xdotool", "windowactivate", "--sync", mainWindow});
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isActiveWindow(); }, HungMs));
    ui::setResponder({});

    std::atomic<bool> gone{false};
    QString sent;
    QString arrived;
    drive(
        [&](Person& p) {
            runTool({"xdotool", "windowactivate", "--sync", QString::number(other.window())});
            gone = true;
            sent = typeInto(other, p, 1, arrived);
            runTool({"xdotool", "windowactivate", mainWindow});
            p.answerBox(1, "Return");
        },
        [&] { return boxesShownForReal >= 1 && !QApplication::activeModalWidget(); },
        [&] {
            // Works on, hearing nothing, until the person has gone.
            while (!gone)
                QThread::msleep(10);
            ui::msgBox(QStringLiteral("The cards have been imported."), ui::Information, QStringLiteral("Import"));
        });

    EXPECT_EQ(arrived.toStdString(), sent.toStdString()) << "keys meant for the other window were lost";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box was not answered";
}

// A save in this window that waits for another desk while the person types in
// the other window: the wait's own window comes up over this one without the
// keyboard, and so does the save's box once the other desk is done.
TEST_F(TwoWindowsTest, AWaitForAnotherDeskTakesNoKeyTypedInTheOtherWindow) {
    const qint64 group = testdata::addGroup("Class 5", 2, 14, 2);
    testdata::addCard(11, "Asha", group);
    testdata::addBook("100", "Atlas", "BC-100");
    const std::unique_ptr<OtherWindow> started = otherWindow();
    ASSERT_NE(started, nullptr) << "the school could not be copied for the other window";
    OtherWindow& other = *started;
    ASSERT_NE(other.window(), 0u) << "the other window did not come up";
    QPushButton* save = issueReadyToSave(QStringLiteral("11"), QStringLiteral("100"));
    ASSERT_NE(save, nullptr);
    const QPoint saveAt = centre(save);
    ui::setResponder({});
    ASSERT_NO_FATAL_FAILURE(hold());

    QString sent;
    QString arrived;
    const QString mainWindow = QString::number((unsigned long)main->winId());
    drive(
        [&](Person& p) {
            runTool({"xdotool", "windowactivate", "--sync", mainWindow});
            p.click(saveAt);
            runTool({"xdotool", "windowactivate", "--sync", QString::number(other.window())});
            sent = typeUntil(p, [&] { return waitWindowShows > 0; });
            p.release();
            sent += typeUntil(p, [&] { return boxesShownForReal >= 1; });
            arrived = other.typed();
            runTool({"xdotool", "windowactivate", mainWindow});
            p.answerBox(1, "Return");
        },
        [&] { return boxesShownForReal >= 1 && !QApplication::activeModalWidget(); });

    EXPECT_EQ(arrived.toStdString(), sent.toStdString()) << "keys meant for the other window were lost";
    EXPECT_GE(waitWindowShows, 1) << "the save did not wait for the other desk";
    EXPECT_EQ(storedCount(schoolFile(), "SELECT COUNT(*) FROM Voucher"), 1);
}

// The person works in a viewer embedded in the program's window when the
// program shows a box: the keyboard is in the program, though in a window of
// another's, and the box takes it at once as a box does while the person
// works in the program, rather than waiting over its window for the person to
// come back.
TEST_F(TwoWindowsTest, ABoxTakesTheKeyboardFromAViewerEmbeddedInTheProgramsWindow) {
    EmbeddedViewer viewer((unsigned long)main->winId());
    ASSERT_TRUE(viewer.takeKeyboard()) << "the embedded viewer could not be given the keyboard";
    ui::setResponder({});

    bool tookKeyboard = false;
    int answer = -1;
    const QString mainWindow = QString::number((unsigned long)main->winId());
    drive(
        [&](Person& p) {
            tookKeyboard = p.boxTakesKeyboard(1);
            // A box left waiting takes the keyboard once the person clicks
            // back into the program's window.
            if (!tookKeyboard)
                runTool({"xdotool", "windowactivate", mainWindow});
            p.answerBox(1, "Return");
        },
        [&] { return answer != -1; },
        [&] { answer = ui::msgBox(QStringLiteral("The slip has been printed."), ui::Information, QStringLiteral("Print")); });

    EXPECT_TRUE(tookKeyboard) << "the box waited for the person to come back to the program while they worked in it";
    EXPECT_EQ(answer, int(ui::OK));
}

}
