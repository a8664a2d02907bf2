// Several users of one group share a data folder, each with a umask of their
// own: every desk starts, issues a book, backs up and restores whatever the
// others made there, and a file one of them still may not write is named
// before the login, with whose it is.
#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/WorkingFiles.h"
#include "platform/ui/MessageBox.h"
#include "support/Pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Numbers no user and no group of this system has.
uid_t unusedId(uid_t from) {
    for (uid_t id = from;; ++id)
        if (!::getpwuid(id) && !::getgrgid(id))
            return id;
}

struct User {
    uid_t uid;
    gid_t ownGroup;
    mode_t umask;
    QString home;
};

struct DeskRun {
    int status = -1;
    QString said;
};

// A program run as `user`: its own group first, the shared one beside it.
DeskRun runAs(const User& user, gid_t shared, const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), user.home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(user.home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([uid = user.uid, own = user.ownGroup, mask = user.umask, shared] {
        const gid_t groups[] = {shared};
        if (::setgroups(1, groups) != 0 || ::setgid(own) != 0 || ::setuid(uid) != 0)
            ::_exit(120);
        ::umask(mask);
    });
    process.start(program, arguments);
    DeskRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    run.said = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    return run;
}

// Every file and folder below `folder` that the shared group may not write,
// or that is not the group's (a folder must also hand the group on).
QStringList notShared(const QString& folder, gid_t shared) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        const mode_t needed = S_ISDIR(info.st_mode) ? S_ISGID | S_IRWXG : S_IRGRP | S_IWGRP;
        if ((info.st_mode & needed) != needed || info.st_gid != shared)
            found << QStringLiteral("%1 %2 %3:%4")
                         .arg(QDir(folder).relativeFilePath(path))
                         .arg(info.st_mode & 07777, 0, 8)
                         .arg(info.st_uid)
                         .arg(info.st_gid);
    }
    return found;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// One setgid folder of the group both users belong to; the first user makes
// the library under umask 022, the second works under 002. Each desk's day
// (start, an issue, a backup into the data folder and its restore) meets what
// the other made: its databases, working folder, backup and restored school.
TEST(SharedFolder, TwoUsersOfOneGroupWorkInOneFolderUnderTheirOwnUmasks) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run desks as two other users of one group";
    QTemporaryDir top(QStringLiteral("/tmp/tomevale-shared-XXXXXX"));
    ASSERT_TRUE(top.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const gid_t shared = unusedId(61000);
    User first{unusedId(shared + 1), 0, 022, top.filePath(QStringLiteral("first"))};
    first.ownGroup = first.uid;
    User second{unusedId(first.uid + 1), 0, 002, top.filePath(QStringLiteral("second"))};
    second.ownGroup = second.uid;
    for (const User* user : {&first, &second}) {
        ASSERT_TRUE(QDir().mkdir(user->home));
        ASSERT_EQ(::chown(QFile::encodeName(user->home).constData(), user->uid, user->ownGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(user->home).constData(), 0700), 0);
    }
    // A build tree under a folder only its owner may enter (a home of mode
    // 0700, a private temporary root) runs no program as another user.
    for (const char* program : {TOMEVALE_MAKE_DATABASES, TOMEVALE_DESK_DRIVER}) {
        const pid_t child = ::fork();
        if (child == 0) {
            const bool switched = ::setgid(first.ownGroup) == 0 && ::setuid(first.uid) == 0;
            ::_exit(switched && ::access(program, X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            GTEST_SKIP() << "another user cannot run " << program << ": the build tree is not open to other users";
    }
    const QString library = top.filePath(QStringLiteral("library"));
    const QByteArray libraryName = QFile::encodeName(library);
    ASSERT_TRUE(QDir().mkdir(library));
    ASSERT_EQ(::chown(libraryName.constData(), 0, shared), 0);
    ASSERT_EQ(::chmod(libraryName.constData(), 02775), 0);
    const QString password = QStringLiteral("Shared pass");
    const auto day = [&](const User& user, const char* accession) {
        return runAs(user, shared, QStringLiteral(TOMEVALE_DESK_DRIVER),
                     {QStringLiteral("admin"), password, QLatin1String(accession), QStringLiteral("--data"), library});
    };

    const DeskRun made = runAs(first, shared, QStringLiteral(TOMEVALE_MAKE_DATABASES),
                           {QStringLiteral("--admin-password"), password, QStringLiteral("--data"), library});
    ASSERT_EQ(made.status, 0) << made.said.toStdString();
    EXPECT_EQ(notShared(library, shared), QStringList()) << "made under umask 022";

    // The first user's day makes the working folder under umask 022.
    DeskRun run = day(first, "1");
    ASSERT_EQ(run.status, 0) << run.said.toStdString();
    EXPECT_EQ(modeOf(library + "/" + sys::WorkingFolderName), mode_t(02775));
    run = day(second, "2");
    ASSERT_EQ(run.status, 0) << run.said.toStdString();
    EXPECT_FALSE(run.said.contains("Error")) << run.said.toStdString();

    // A file the first user's desk left narrower (as an earlier version made
    // them) is named before the second user's login, with whose it is; the
    // first user's next start gives it what the folder gives.
    const QString sms = library + "/SMS.mdb";
    ASSERT_EQ(::chmod(QFile::encodeName(sms).constData(), 0644), 0);
    run = day(second, "3");
    EXPECT_EQ(run.status, 1) << run.said.toStdString();
    EXPECT_TRUE(run.said.contains(QStringLiteral("box: Every desk writes the library's files in the data folder %1, "
                                                 "and this user (%2) may not write (or read) these:\n%3: it belongs to "
                                                 "%4 (group %5) and its permissions are rw-r--r--\n")
                                      .arg(library)
                                      .arg(second.uid)
                                      .arg(sms)
                                      .arg(first.uid)
                                      .arg(shared)))
        << run.said.toStdString();
    EXPECT_FALSE(run.said.contains("Error No.")) << run.said.toStdString();
    {
        ui::BoxRecord box;
        box.text = run.said.section(QStringLiteral("box: "), 1).trimmed();
        box.title = QStringLiteral("Tomevale");
        box.style = ui::OKOnly | ui::Critical;
        QMessageBox shown;
        ui::buildMessageBox(shown, box);
        shown.show();
        savePicture(&shown, QStringLiteral("library-file-out-of-reach"));
    }
    run = day(first, "3");
    ASSERT_EQ(run.status, 0) << run.said.toStdString();
    EXPECT_EQ(modeOf(sms), mode_t(0664));

    EXPECT_EQ(notShared(library, shared), QStringList());
    const QSettings settings(library + "/Tomevale.ini", QSettings::IniFormat);
    const auto main = db::Database::open(library + "/Vexmoor12.mdb", settings.value(core::MainPasswordKey).toString());
    EXPECT_EQ(main->scalar("SELECT COUNT(*) FROM Voucher").toInt(), 3) << "each desk's issue came through its restore";
}

}
