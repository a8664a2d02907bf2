#include "core/Startup.h"

#include "core/Databases.h"
#include "core/EarlierLibrary.h"
#include "core/LibraryAccess.h"
#include "core/MakeDatabases.h"
#include "core/Procedures.h"
#include "core/frmSplash.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"
#include "platform/system/InputThrough.h"
#include "platform/system/DeskLock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Stillness.h"
#include "platform/system/WorkingFiles.h"
#include "platform/ui/ErrorTrap.h"
#include "platform/ui/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace core {
namespace {
constexpr qint64 SplashMs = 1000;
constexpr qint64 SplashShortest = 500;
constexpr int MainWindowAhead = 500;

// While a desk waits at its start, it says for what: without a word for half
// a minute, a librarian starts the program again. The person may leave the
// wait (Cancel, or closing the window): the start then ends, nothing changed.
class StartWait {
public:
    // Shows what is waited for, lets the person's clicks through; false once
    // the person left.
    bool operator()(sys::DeskWait awaited) {
        if (!window_)
            open();
        label_->setText(words(awaited));
        if (!window_->isVisible()) {
            window_->show();
            window_->repaint();
            // Its Cancel and its close reach it during the wait's pauses, and
            // it takes the keyboard. One wait from the window's showing to its
            // closing: Esc leaves it whenever it comes, in a pause between
            // two looks at the lock as well.
            through_ = std::make_unique<sys::InputThrough>(window_->windowHandle());
            still_ = std::make_unique<sys::StillWait>([this] { left_ = true; });
            window_->activateWindow();
        }
        sys::stillTurn();
        return !left_;
    }
    sys::DeskWaiting waiting() {
        return [this](sys::DeskWait awaited) { return (*this)(awaited); };
    }
    void close() {
        still_.reset();
        through_.reset();
        window_.reset();
    }

private:
    // A window's close (its title bar, Alt+F4) leaves the wait as Cancel does.
    class Window : public QWidget {
    public:
        explicit Window(bool& left) : left_(left) {}

    protected:
        void closeEvent(QCloseEvent* event) override {
            left_ = true;
            event->ignore();
        }

    private:
        bool& left_;
    };

    // What the desk at work said last of how far it is, on a line of its own.
    static QString progressLine(const sys::SoleWorkNote& note) {
        if (note.what.isEmpty())
            return {};
        if (note.permille < 0)
            return QStringLiteral("Now: %1.\n").arg(note.what);
        return QStringLiteral("Now: %1, %2% done.\n").arg(note.what).arg(note.permille / 10);
    }

    static QString words(sys::DeskWait awaited) {
        const int seconds = sys::RestoreWaitMs / 1000;
        const sys::SoleWorkNote note = sys::awaitedWork();
        // Work that notes its progress is waited for as long as it goes on.
        const QString limit = note.seen > 1 ? QStringLiteral("while it goes on, up to %1 seconds once it stops").arg(seconds)
                                            : QStringLiteral("up to %1 seconds").arg(seconds);
        switch (awaited) {
        case sys::DeskWait::Restore:
            break;
        case sys::DeskWait::OtherStart:
            if (note.sameUser)
                return QStringLiteral("The program is already starting for you on this computer, and is bringing the "
                                      "library up to this version of the program.\n%1"
                                      "This start waits for it to finish (%2) and then starts.")
                    .arg(progressLine(note), limit);
            return QStringLiteral("Another desk is bringing the library up to this version of the program.\n%1"
                                  "The program waits for it to finish (%2) and then starts.")
                .arg(progressLine(note), limit);
        case sys::DeskWait::OtherDesks:
            return QStringLiteral("The library's files must be brought up to this version of the program while no "
                                  "other desk runs it,\nand other desks run the program on the data folder.\n"
                                  "The program waits for them to close (up to %1 seconds) and then starts.")
                .arg(seconds);
        }
        if (note.sameUser)
            return QStringLiteral("You are restoring the library's data on this computer.\n%1"
                                  "The program waits for the restore to finish (%2) and then starts.")
                .arg(progressLine(note), limit);
        return QStringLiteral("A restore of the library's data is under way on another desk.\n%1"
                              "The program waits for it to finish (%2) and then starts.")
            .arg(progressLine(note), limit);
    }

    void open() {
        window_ = std::make_unique<Window>(left_);
        window_->setObjectName(QStringLiteral("startWait"));
        window_->setWindowTitle(sys::programBaseName());
        window_->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(24, 24, 24, 16);
        label_ = new QLabel(window_.get());
        label_->setObjectName(QStringLiteral("lblWaitFor"));
        label_->setAlignment(Qt::AlignCenter);
        layout->addWidget(label_);
        auto* note = new QLabel(QStringLiteral("Cancel ends the start; nothing is changed."), window_.get());
        note->setAlignment(Qt::AlignCenter);
        layout->addWidget(note);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), window_.get());
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        QObject::connect(cancel, &QPushButton::clicked, [this] { left_ = true; });
        layout->addWidget(cancel, 0, Qt::AlignCenter);
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<sys::InputThrough> through_;
    std::unique_ptr<sys::StillWait> still_;
    QLabel* label_ = nullptr;
    bool left_ = false;
};

// Why a desk cannot start on the data folder, and the box's icon.
std::pair<QString, int> deskLockRefusal(sys::DeskLockState lock, const QString& folder) {
    switch (lock) {
    case sys::DeskLockState::Held:
    case sys::DeskLockState::Left:
        break;
    case sys::DeskLockState::RestoreUnderWay:
        return {QStringLiteral("A restore of the library's data is under way on another desk. Start the program "
                               "again when it has finished."),
                ui::Exclamation};
    case sys::DeskLockState::OtherStartUnderWay:
        if (sys::awaitedWork().sameUser)
            return {QStringLiteral("The program's other start on this computer is bringing the library up to this "
                                   "version of the program and has not finished%1. Start the program again when it "
                                   "has finished.")
                        .arg(sys::awaitedWork().seen > 1 ? QStringLiteral(" (it has shown no progress for %1 seconds)")
                                                                  .arg(sys::RestoreWaitMs / 1000)
                                                         : QString()),
                    ui::Exclamation};
        return {QStringLiteral("Another desk is bringing the library up to this version of the program and has not "
                               "finished%1. Start the program again when it has finished.")
                    .arg(sys::awaitedWork().seen > 1 ? QStringLiteral(" (it has shown no progress for %1 seconds)")
                                                              .arg(sys::RestoreWaitMs / 1000)
                                                     : QString()),
                ui::Exclamation};
    case sys::DeskLockState::NoLockFile:
        return {QStringLiteral("The data folder %1 cannot hold the file %2 that tells the desks of one library "
                               "apart, so the program cannot start on it safely. Check that the folder exists "
                               "and can be written to.")
                    .arg(folder, QLatin1String(sys::DeskLockFile)),
                ui::Critical};
    case sys::DeskLockState::ReadOnlyFolder: {
        // A folder other users write may be closed to this one only: who may
        // write it says what to change.
        const QString access = sys::deskFolderAccess();
        if (access.isEmpty())
            return {QStringLiteral("The data folder %1 is read-only: the program can neither keep the library's "
                                   "records there nor tell its desks apart. Make the folder writable for this user "
                                   "(or start the program on another data folder) and start again.")
                        .arg(folder),
                    ui::Critical};
        return {QStringLiteral("This user may not write to the data folder %1: %2. The program can neither keep the "
                               "library's records there nor tell its desks apart. Let this user write to the folder "
                               "(for example, through its group), or start the program on another data folder, and "
                               "start again.")
                    .arg(folder, access),
                ui::Critical};
    }
    case sys::DeskLockState::NoLocks:
        return {QStringLiteral("The data folder %1 lies on a disk or share that keeps no file locks, so the desks "
                               "of one library could overwrite each other's work and the program cannot start on "
                               "it safely. Keep the data folder on this computer's own disk, or on a Windows or "
                               "Samba share with file locking, and start again.")
                    .arg(folder),
                ui::Critical};
    case sys::DeskLockState::LockFileReadOnly:
        return {QStringLiteral("Before it starts, the program must hold the data folder %1 alone (to bring the "
                               "library's files up to this version, or to set right a restore that was cut short), "
                               "and this user may only read the file %2 there that tells the desks of one library "
                               "apart: %3. Let every user of the program write that file (or delete it while no "
                               "desk runs the program) and start again.")
                    .arg(folder, QLatin1String(sys::DeskLockFile), sys::deskLockFileAccess()),
                ui::Critical};
    case sys::DeskLockState::OtherDesksRun:
        return {QStringLiteral("The library's files must be brought up to this version of the program while no "
                               "other desk runs it, and other desks run the program on the data folder %1. Close "
                               "the program on every other desk and start again.")
                    .arg(folder),
                ui::Exclamation};
    }
    return {};
}

// Says why the start cannot hold its desk lock, unless the person left the wait.
void refuseStart(sys::DeskLockState lock) {
    if (lock == sys::DeskLockState::Left)
        return;
    const auto [text, icon] = deskLockRefusal(lock, QDir::toNativeSeparators(sys::programFolder()));
    ui::msgBox(text, ui::OKOnly | icon);
}

std::function<QWidget*()>& mainWindowFactory() {
    static std::function<QWidget*()> f;
    return f;
}

// The spare columns of Path that later versions keep the backup folder and
// future settings in.
QList<QPair<QString, QString>> pathSpareColumns() {
    QList<QPair<QString, QString>> columns{{QStringLiteral("BackupPath"), QStringLiteral("TEXT")}};
    for (int i = 1; i <= 20; ++i) columns.append({QStringLiteral("OT%1").arg(i), QStringLiteral("TEXT")});
    for (int i = 1; i <= 20; ++i) columns.append({QStringLiteral("OM%1").arg(i), QStringLiteral("TEXT")});
    for (int i = 1; i <= 20; ++i) columns.append({QStringLiteral("OD%1").arg(i), QStringLiteral("TEXT")});
    for (int i = 1; i <= 20; ++i) columns.append({QStringLiteral("ON%1").arg(i), QStringLiteral("REAL")});
    return columns;
}
}

void setMainWindowFactory(std::function<QWidget*()> factory) { mainWindowFactory() = std::move(factory); }
QWidget* createMainWindow() { return mainWindowFactory() ? mainWindowFactory()() : nullptr; }

void UpgradePathTable() {
    OpenCompanyList();
    if (!isOpen(Handle::CompanyList))
        return;
    db::Database& list = companyListDb();
    if (!list.tableExists(QStringLiteral("Path")))
        return;
    const auto missingColumns = [&list] {
        // Read from the file itself: another desk may have added them.
        QStringList have;
        QSqlQuery q = list.query(QStringLiteral("SELECT name FROM pragma_table_info('Path')"));
        while (q.next())
            have << q.value(0).toString().toLower();
        QList<QPair<QString, QString>> missing;
        for (const auto& column : pathSpareColumns())
            if (!have.contains(column.first.toLower()))
                missing << column;
        return missing;
    };
    if (missingColumns().isEmpty())
        return;
    // SQLite adds one column per statement; all of them land or none. What is
    // missing is read again under the write lock: desks starting together
    // would otherwise both add the same column.
    db::Transaction tx(list);
    for (const auto& column : missingColumns())
        list.execute(QStringLiteral("ALTER TABLE Path ADD COLUMN %1 %2").arg(column.first, column.second));
    tx.commit();
}

void UpdateDatabaseSchema() { UpgradePathTable(); }

bool Main() {
    QElapsedTimer started;
    started.start();
    StartWait wait;
    // A library an earlier version kept beside the executable comes into the
    // data folder first; one that cannot come gets no empty library beside it.
    // Its lock is taken in two steps, and the person sees one wait: one window
    // through both, and one limit, what the first step waited counting against
    // the second (the work a step does holding the folder alone does not).
    const EarlierLibrary earlier = bringEarlierLibrary(sys::programFolder(), sys::installFolder(), wait.waiting());
    if (earlier.lock != sys::DeskLockState::Held) {
        wait.close();
        refuseStart(earlier.lock);
        return false;
    }
    if (!earlier.message().isEmpty())
        wait.close();
    if (!earlier.tell())
        return false;
    const int waitLeft = int(std::max<qint64>(0, sys::RestoreWaitMs - earlier.waitedMs));
    // Held for the whole run: a restore elsewhere waits until this desk closes.
    // Every file of the library is brought up to this version before any is
    // used, or none is, while no other desk runs; a library that cannot be
    // leaves the program unstarted.
    // A restore cut short (a kill, a power cut) leaves each school whole, its
    // old database or the restored one, before anything opens it (a school
    // file put back here is brought up to date by its first open).
    QStringList unsettled;
    try {
        QList<UpgradedFile> upgraded;
        const sys::DeskLockState lock = holdUpToDateLibrary(upgraded, wait.waiting(), &unsettled, waitLeft);
        wait.close();
        for (const UpgradedFile& file : upgraded)
            qInfo("Tomevale: upgraded %s", qPrintable(file.detail()));
        if (lock != sys::DeskLockState::Held) {
            refuseStart(lock);
            return false;
        }
    } catch (const AppError& e) {
        wait.close();
        ui::msgBox(QStringLiteral("The library's files could not be brought up to this version of the program:\n%1"
                                  "\n\nEvery file keeps the data it had. The program ends; start it again once this "
                                  "is mended.")
                       .arg(e.description()),
                   ui::OKOnly | ui::Critical);
        return false;
    }
    if (!unsettled.isEmpty()) {
        ui::msgBox(QStringLiteral("A restore that was cut short could not be set right:\n%1\n\nThe files were left as "
                                  "they were found. The program ends; start it again once this is mended.")
                       .arg(unsettled.join(QLatin1Char('\n'))),
                   ui::OKOnly | ui::Critical);
        return false;
    }
    // What backups and restores cut short left behind; a running desk's files stay.
    sys::removeStaleWorkingFiles();
    // A file another user's desk made that this one may not write would fail
    // at the login, naming none; it is named now, with whose it is.
    if (const QStringList outOfReach = libraryFilesOutOfReach(); !outOfReach.isEmpty()) {
        ui::msgBox(outOfReachWords(sys::programFolder(), outOfReach), ui::OKOnly | ui::Critical);
        return false;
    }
    // The password checks of the main database and the company list run side
    // by side on other threads; each open below waits only for what is left of its own.
    for (const schema::DbFile file : {schema::DbFile::Main, schema::DbFile::CompanyList})
        db::Database::verifyAhead(sys::programFile(schema::fileName(file)), mainDatabasePassword());
    // The person may leave the start's wait for another desk: the program
    // then does not start.
    if (!ui::errorTrap([] { OpenMainDatabase(); }))
        return false;
    checkMainDatabaseBeside();
    try {
        UpdateDatabaseSchema();
    } catch (const AppError& e) {
        // A failed upgrade leaves the company list as it was; the program still starts.
        ShowErrorInfo(double(e.number()), e.description());
    }
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    // The splash's second counts from the start, so that opening the files and
    // loading its picture fall inside it rather than before it. It stays up
    // at least half a second even when a message before it kept the person.
    const int left = int(std::max<qint64>(SplashShortest, SplashMs - started.elapsed()));
    splash->timer()->start(left);
    splash->show();
    splash->repaint();
    // The main window is made in the second half of the splash's second, hidden,
    // so that the tick only shows it; its login screen's count starts less than
    // its first step before the person sees it.
    QTimer::singleShot(std::max(0, left - MainWindowAhead), splash, &frmSplash::prepareMainWindow);
    return true;
}

}
