// The desktop's opener as the exports use it: an opener that is missing or
// ends with an error is reported, one that opens the file is not.
#include "platform/system/Desktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bin.isValid());
        path = qgetenv("PATH");
        // Only the opener made here is found, and no desktop names its own.
        qputenv("PATH", bin.path().toLocal8Bit());
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            if (qEnvironmentVariableIsSet(name))
                kept.append({name, qgetenv(name)});
            qunsetenv(name);
        }
    }
    void TearDown() override {
        qputenv("PATH", path);
        for (const auto& [name, value] : kept)
            qputenv(name, value);
    }
    // An opener that notes the file it was given and ends with `code`.
    void makeOpener(int code) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n").arg(bin.filePath("given")).arg(code).toLocal8Bit());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    // Runs the opener to its end: the watched opener is a child of the
    // application until it has ended and been reported.
    bool failedToOpen(const QString& file) {
        bool failed = false;
        sys::openWithAssociatedProgram(file, [&] { failed = true; });
        QElapsedTimer running;
        running.start();
        while (!QCoreApplication::instance()->findChildren<QProcess*>().isEmpty() && running.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty()) << "the opener never ended";
        return failed;
    }

    QTemporaryDir bin;
    QByteArray path;
    QList<std::pair<const char*, QByteArray>> kept;
};

TEST_F(DesktopOpenerTest, AnOpenerThatIsMissingOrGivesUpIsReported) {
    const QString file = bin.filePath(QStringLiteral("Library Cards.xlsx"));
    EXPECT_TRUE(failedToOpen(file)) << "no opener";

    struct Case {
        int code;
        bool reported;
    };
    // xdg-open ends with 3 when no program is known for the file's type, 4 when it failed.
    for (const Case c : {Case{0, false}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.code);
        makeOpener(c.code);
        EXPECT_EQ(failedToOpen(file), c.reported);
        QFile given(bin.filePath(QStringLiteral("given")));
        ASSERT_TRUE(given.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLocal8Bit(given.readAll()).trimmed(), file) << "the file is given whole, blanks and all";
    }
}

}
