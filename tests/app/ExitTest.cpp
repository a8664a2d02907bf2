// The real program's ways out end the process cleanly: no crash while the
// database connections and Qt's own globals go.
#include "core/MakeDatabases.h"
#include "support/ProgramFolderFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

class ExitTest : public EmptyProgramFolderTest {};

// The program runs where the build put it, its data in a folder of their own:
// named by --data, or by TOMEVALE_DATA.
TEST_F(ExitTest, EveryWayOutEndsWithStatusZero) {
    core::makeDatabases(folder(), QStringLiteral("Exit pass"));
    struct Way {
        const char* mode;
        bool byOption;
    };
    for (const Way way : {Way{"exit", true}, Way{"exit", false}, Way{"timeup", true}}) {
        SCOPED_TRACE(std::string(way.mode) + (way.byOption ? " --data" : " TOMEVALE_DATA"));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QString::fromLatin1(way.mode), QStringLiteral("admin"), QStringLiteral("Exit pass")};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (way.byOption)
            arguments << QStringLiteral("--data") << folder();
        else
            environment.insert(QStringLiteral("TOMEVALE_DATA"), folder());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOMEVALE_EXIT_DRIVER), arguments);
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(program.waitForFinished(180000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

}
