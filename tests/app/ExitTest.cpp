// The real program's ways out end the process cleanly: no crash while the
// database connections and Qt's own globals go.
#include "core/MakeDatabases.h"
#include "support/ProgramFolderFixture.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ExitTest : public EmptyProgramFolderTest {};

TEST_F(ExitTest, EveryWayOutEndsWithStatusZero) {
    const QString driver = file(QStringLiteral("tomevale_exit_driver"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOMEVALE_EXIT_DRIVER), driver));
    core::makeDatabases(folder(), QStringLiteral("Exit pass"));
    for (const char* mode : {"exit", "timeup"}) {
        SCOPED_TRACE(mode);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(driver, {QString::fromLatin1(mode), QStringLiteral("admin"), QStringLiteral("Exit pass")});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(program.waitForFinished(180000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

}
