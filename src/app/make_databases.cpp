// Creates the delivered database files that are missing in the data folder.
#include "core/EarlierLibrary.h"
#include "core/MakeDatabases.h"
#include "platform/system/AppError.h"
#include "platform/system/DeskLock.h"
#include "platform/system/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Exit status: 0 when done or for --help, 1 when the data folder is held, may not be started or an
// AppError is thrown, and 2 for an unknown option.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString password;
    QString user = QStringLiteral("admin");
    QString folder;
    const QStringList args = app.arguments().mid(1);
    // A value option with nothing after it falls through to the usage branch, so "--admin-user" as
    // the last argument prints the usage and exits with 2.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--admin-password") && i + 1 < args.size()) {
            password = args[++i];
        } else if (args[i] == QLatin1String("--admin-user") && i + 1 < args.size()) {
            user = args[++i];
        } else if (args[i] == QLatin1String("--data")) {
            ++i;   // read with the environment and the default below
        } else if (args[i].startsWith(QLatin1String("--data="))) {
            continue;
        } else if (args[i] == QLatin1String("--help") || args[i].startsWith(QLatin1String("--"))) {
            err << "usage: make-databases [--admin-password P] [--admin-user NAME] [--data FOLDER | FOLDER]\n"
                   "The data folder: --data or FOLDER, else $TOMEVALE_DATA, else ~/Tomevale.\n";
            return args[i] == QLatin1String("--help") ? 0 : 2;
        } else {
            // A bare argument is the folder; when several are given, the last one wins.
            folder = args[i];
        }
    }
    try {
        // A folder given outright is made absolute and cleaned. Otherwise the whole argument list
        // goes to sys::dataFolderFromArguments, which also sees any --data option.
        folder = folder.isEmpty() ? sys::dataFolderFromArguments(args) : QDir::cleanPath(QDir(folder).absolutePath());
        sys::setProgramFolder(folder);
        // A library an earlier version kept beside the executable is moved in
        // before anything is made, so that no first account lands beside it.
        const core::EarlierLibrary earlier = core::bringEarlierLibrary(folder, sys::installFolder());
        // Any lock state other than Held stops here, before a single file is touched.
        if (earlier.lock != sys::DeskLockState::Held) {
            err << "make-databases: another desk holds the data folder " << folder
                << " (a restore, or a start moving a library in), or it keeps no file locks; nothing was changed.\n";
            return 1;
        }
        if (!earlier.mayStart()) {
            err << "make-databases: " << earlier.message() << "\n";
            return 1;
        }
        // A move or any other outcome is printed and flushed first, and only then marked as told.
        if (earlier.outcome != core::EarlierLibrary::Outcome::None) {
            out << earlier.message() << "\n";
            out.flush();
            earlier.told();
        }
        // An earlier layout is brought up to this version as the program's
        // start does it: while no desk runs on the folder.
        QList<core::UpgradedFile> upgraded;
        // Fills upgraded with one entry for each file it brought up to date.
        const sys::DeskLockState lock = core::holdUpToDateLibrary(upgraded);
        // Each of these three states means another desk is working on the folder, so nothing is
        // created.
        if (lock == sys::DeskLockState::RestoreUnderWay || lock == sys::DeskLockState::OtherStartUnderWay ||
            lock == sys::DeskLockState::OtherDesksRun) {
            err << "make-databases: another desk holds the data folder " << folder
                << " (a restore or an upgrade, or desks running while the files need one); nothing was changed.\n";
            return 1;
        }
        if (lock == sys::DeskLockState::LockFileReadOnly) {
            err << "make-databases: this user may only read the lock file " << sys::DeskLockFile << " of the data folder "
                << folder << " (" << sys::deskLockFileAccess() << "); nothing was changed.\n";
            return 1;
        }
        // makeDatabases sees a folder whose files are already upgraded, so its own upgraded list
        // only adds to the one above.
        core::MadeDatabases made = core::makeDatabases(folder, password, user);
        QStringList details;
        for (const core::UpgradedFile& file : upgraded)
            details << file.detail();
        // The upgrade step's lines come before those that makeDatabases reports.
        made.upgraded = details + made.upgraded;
        // A library moved in counts as a change, even when nothing was created or upgraded.
        if (made.created.isEmpty() && made.schoolTemplate.isEmpty() && made.upgraded.isEmpty() &&
            earlier.outcome != core::EarlierLibrary::Outcome::Moved)
            out << "All databases already exist in " << folder << "; nothing was changed.\n";
        for (const QString& line : made.upgraded)
            out << "Upgraded " << line << "\n";
        for (const QString& path : made.created)
            out << "Created " << path << "\n";
        if (!made.schoolTemplate.isEmpty())
            out << "Created " << made.schoolTemplate << "\n";
        // A password is printed only when makeDatabases generated one; a password passed with
        // --admin-password is never echoed.
        if (made.passwordGenerated)
            out << "First account: user name \"" << user << "\", password \"" << made.adminPassword
                << "\" (shown once; change it under Users after logging in)\n";
    } catch (const AppError& e) {
        err << "make-databases: " << e.description() << "\n";
        return 1;
    }
    return 0;
}
