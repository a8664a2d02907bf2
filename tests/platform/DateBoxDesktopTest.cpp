// The date box's calendar keys and the mouse wheel under a real X server and
// window manager: the keys and the wheel pass the window system, and the
// calendar is a window of its own, as on a school's desktop. The test program
// runs itself a second time on that desktop to show the box (the child below)
// and drives it with xdotool.
#include "platform/ui/DateBox.h"
#include "support/BoxResponder.h"
#include "support/Desktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <poll.h>

#include <cstdio>

namespace {

const char* const ChildVariable = "TOMEVALE_DATEBOX_ON_DESKTOP";

// What the child shows of its box, a line each time it changes.
QString boxState(const QScrollArea& area, const ui::DateBox* date) {
    QLineEdit* edit = date->findChild<QLineEdit*>();
    // Between the day's two digits, on the screen.
    QPoint day(0, edit->height() / 2);
    while (day.x() < edit->width() && edit->cursorPositionAt(day) < 1)
        day.rx()++;
    day = edit->mapToGlobal(day);
    const QWidget* popup = QApplication::activePopupWidget();
    return QStringLiteral("date=%1 calendar=%2 scrolled=%3 keys=%4 day=%5,%6 window=%7")
        .arg(date->date().toString(Qt::ISODate))
        .arg(popup ? 1 : 0)
        .arg(area.verticalScrollBar()->value() > 0 ? 1 : 0)
        .arg(date->hasFocus() ? QStringLiteral("box") : QStringLiteral("other"))
        .arg(day.x())
        .arg(day.y())
        .arg(area.winId());
}

// A field of the last state line the child wrote.
QString field(const QString& state, const QString& name) {
    for (const QString& part : state.split(u' '))
        if (part.startsWith(name + u'='))
            return part.mid(name.size() + 1);
    return {};
}

}

// The child: a form that scrolls, the keys in a box above a date box, until
// the test closes its input.
TEST(DateBoxOnDesktop, Child) {
    if (qEnvironmentVariableIsEmpty(ChildVariable))
        GTEST_SKIP() << "run by DateBoxOnDesktop.TheCalendarKeysAndTheWheel on its own desktop";
    BoxResponder boxes;
    QScrollArea area;
    auto* form = new QWidget;
    auto* before = new QLineEdit(form);
    auto* date = new ui::DateBox(QDate(2027, 2, 10), form);
    date->setDisplayFormat("dd-MM-yyyy");
    date->setCalendarPopup(true);
    auto* layout = new QVBoxLayout(form);
    // The box stays in sight when the form scrolls by a few lines.
    layout->addWidget(before);
    layout->addSpacing(200);
    layout->addWidget(date);
    layout->addSpacing(2000);
    area.setWidget(form);
    area.setWidgetResizable(true);
    area.resize(320, 480);
    area.show();
    area.activateWindow();
    before->setFocus();
    QString said;
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString state = boxState(area, date) + QStringLiteral(" said=%1").arg(boxes.texts().size());
        if (state != said) {
            std::printf("%s\n", qPrintable(state));
            std::fflush(stdout);
            said = state;
        }
        pollfd input{0, POLLIN, 0};
        if (::poll(&input, 1, 20) > 0)
            break;  // the test is done
    }
}

TEST(DateBoxOnDesktop, TheCalendarKeysAndTheWheel) {
    Desktop desktop;
    ASSERT_TRUE(desktop.started()) << Desktop::NoServer;
    ASSERT_TRUE(desktop.startManager()) << "the window manager openbox did not start (scripts/deps.sh --tests installs it)";
    ASSERT_FALSE(desktop.run({"xdotool", "version"}).isEmpty()) << "xdotool is missing (scripts/deps.sh --tests installs it)";

    QProcess child;
    QProcessEnvironment env = desktop.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    // The child runs its one test whatever shard of the tests this run is.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DateBoxOnDesktop.Child")});
    ASSERT_TRUE(child.waitForStarted(HungMs));
    QString state;
    QStringList seen;
    // Waits for the child's box to show what `holds` asks; false after a long while.
    const auto until = [&](const std::function<bool()>& holds) {
        return within(20000, [&] {
            child.waitForReadyRead(20);
            while (child.canReadLine()) {
                state = QString::fromUtf8(child.readLine()).trimmed();
                if (state.startsWith(QLatin1String("date=")))
                    seen << state;
            }
            return !state.isEmpty() && holds();
        });
    };
    const auto is = [&](const char* name, const char* value) { return field(state, name) == QLatin1String(value); };
    const auto xdotool = [&](const QStringList& args) { desktop.run(QStringList{"xdotool"} + args); };
    const auto pointAtDay = [&] {
        const QStringList at = field(state, "day").split(u',');
        xdotool({"mousemove", "--sync", at.value(0), at.value(1)});
    };

    ASSERT_TRUE(until([&] { return !field(state, "window").isEmpty() && field(state, "window") != "0"; }))
        << "the child's window did not show";
    xdotool({"windowactivate", "--sync", field(state, "window")});
    ASSERT_TRUE(until([&] { return is("keys", "other"); }));

    // Two notches over the date with the keys in the box above it: the form scrolls.
    // A busy machine may still be placing the window as the pointer moves:
    // the notches are sent again over the day as it is now.
    bool scrolled = false;
    for (int attempt = 0; attempt < 3 && !scrolled; ++attempt) {
        pointAtDay();
        xdotool({"click", "--repeat", "2", "--delay", "100", "5"});
        scrolled = until([&] { return is("scrolled", "1"); });
    }
    EXPECT_TRUE(scrolled) << seen.join('\n').toStdString();
    EXPECT_TRUE(is("date", "2027-02-10")) << seen.join('\n').toStdString();

    // A click puts the keys in the box, on its day; two notches then turn the day.
    pointAtDay();
    xdotool({"click", "1"});
    ASSERT_TRUE(until([&] { return is("keys", "box"); })) << seen.join('\n').toStdString();
    xdotool({"click", "--repeat", "2", "--delay", "100", "5"});
    EXPECT_TRUE(until([&] { return is("date", "2027-02-08"); })) << seen.join('\n').toStdString();

    // The day typed, then Alt+Down: the calendar opens on it; a day on and Return.
    xdotool({"key", "Home"});
    xdotool({"type", "--delay", "50", "31-01"});
    xdotool({"key", "alt+Down"});
    EXPECT_TRUE(until([&] { return is("calendar", "1"); })) << seen.join('\n').toStdString();
    EXPECT_TRUE(is("date", "2027-01-31")) << seen.join('\n').toStdString();
    xdotool({"key", "Right"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(until([&] { return is("calendar", "0") && is("date", "2027-02-01"); })) << seen.join('\n').toStdString();
    // F4 opens it too; Esc closes it and the date stays.
    xdotool({"key", "F4"});
    EXPECT_TRUE(until([&] { return is("calendar", "1"); })) << seen.join('\n').toStdString();
    xdotool({"key", "Escape"});
    EXPECT_TRUE(until([&] { return is("calendar", "0"); })) << seen.join('\n').toStdString();
    EXPECT_TRUE(is("date", "2027-02-01"));
    EXPECT_TRUE(is("said", "0")) << seen.join('\n').toStdString();

    // Dates typed key by key as other programs write them: a year first, a month's name.
    xdotool({"key", "Home"});
    xdotool({"type", "--delay", "50", "2027-03-15"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(until([&] { return is("date", "2027-03-15"); })) << seen.join('\n').toStdString();
    xdotool({"key", "Home"});
    xdotool({"type", "--delay", "50", "11 Mar 2027"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(until([&] { return is("date", "2027-03-11"); })) << seen.join('\n').toStdString();
    EXPECT_TRUE(is("said", "0")) << seen.join('\n').toStdString();

    child.write("done\n");
    child.closeWriteChannel();
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(5000);
    }
}
