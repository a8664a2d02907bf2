// Where the program keeps a school's data, where it finds what it ships, and
// where its file boxes open.
#include "platform/system/Clock.h"
#include "platform/system/FolderMove.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/UserSettings.h"
#include "platform/ui/MessageBox.h"
#include "support/BoxResponder.h"
#include "support/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each case sets or clears TOMEVALE_DATA and checks the precedence: --data beats the environment,
// the environment beats the home folder, relative values resolve against the current folder, and
// results are cleaned, so "--data=/srv/desk/../shared/" gives "/srv/shared" even after unrelated
// "-style fusion".
TEST(DataFolder, ComesFromTheOptionElseTheEnvironmentElseTheHomeFolder) {
    struct Case {
        QStringList arguments;
        QString environment;
        QString folder;
    };
    const QString here = QDir::currentPath();
    const QString home = QDir::homePath() + QStringLiteral("/Tomevale");
    for (const Case& c : {
             Case{{"Tomevale"}, {}, home},
             Case{{"Tomevale"}, "/srv/library", "/srv/library"},
             Case{{"Tomevale", "--data", "/srv/desk"}, "/srv/library", "/srv/desk"},
             Case{{"Tomevale", "-style", "fusion", "--data=/srv/desk/../shared/"}, {}, "/srv/shared"},
             Case{{"Tomevale", "--data", "library"}, {}, QDir::cleanPath(here + "/library")},
             Case{{"Tomevale"}, "library", QDir::cleanPath(here + "/library")},
         }) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " / " + c.environment.toStdString());
        // An empty environment in a case removes the variable rather than setting it empty, so the
        // home-folder fallback is reached.
        if (c.environment.isEmpty())
            qunsetenv("TOMEVALE_DATA");
        else
            qputenv("TOMEVALE_DATA", c.environment.toUtf8());
        EXPECT_EQ(sys::dataFolderFromArguments(c.arguments), c.folder);
    }
    // With the environment set, a --data with no value, an empty value after "=", or another
    // option in the value's place must raise error number 5 instead of falling back to the
    // environment.
    qputenv("TOMEVALE_DATA", "/srv/library");
    for (const QStringList& arguments : {QStringList{"Tomevale", "--data"}, QStringList{"Tomevale", "--data="},
                                         QStringList{"Tomevale", "--data", "--other"}})
        EXPECT_EQ(errorNumberOf([&] { sys::dataFolderFromArguments(arguments); }), 5) << arguments.join(' ').toStdString();
    // Unset so later tests are not steered by this one's value.
    qunsetenv("TOMEVALE_DATA");
}

TEST(DataFolder, ASchoolsOwnCopyOfAShippedFileComesFirst) {
    QTemporaryDir data, install;
    // The program folder holds the school's own copies and the install folder holds what ships;
    // shippedFile prefers the former only once that file exists.
    sys::setProgramFolderForTesting(data.path());
    sys::setInstallFolderForTesting(install.path());
    const QString layout = QStringLiteral("Report/Catalogue.rpt");
    EXPECT_EQ(sys::shippedFile(layout), install.filePath(layout)) << "a missing file is named where it ships";
    writeFile(install.filePath(layout), "shipped");
    EXPECT_EQ(sys::shippedFile(layout), install.filePath(layout));
    writeFile(data.filePath(layout), "the school's");
    EXPECT_EQ(sys::shippedFile(layout), data.filePath(layout));
    // programFile names its path inside the program folder even though no such file was written.
    EXPECT_EQ(sys::programFile(QStringLiteral("Tomevale.ini")), data.filePath(QStringLiteral("Tomevale.ini")));
    // Empty paths clear both overrides before the temporary folders are deleted.
    sys::setProgramFolderForTesting({});
    sys::setInstallFolderForTesting({});
}

class FileBoxes : public ::testing::Test {
protected:
    // Remembered folders live under the temporary user-settings folder, so each test starts with
    // none; the fixed clock makes every dated name predictable.
    void SetUp() override {
        sys::setUserSettingsFolderForTesting(dir.filePath(QStringLiteral("user")));
        sys::setClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); });
        // A use with no remembered folder opens here; it is created because a test machine may
        // lack it.
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        // These folders must exist, since a remembered folder that is gone is not offered.
        for (const char* sub : {"exports", "imports", "backups", "photos"})
            QDir().mkpath(dir.filePath(QLatin1String(sub)));
    }
    void TearDown() override {
        sys::setUserSettingsFolderForTesting({});
        sys::setClockForTesting({});
    }
    QString path(const char* relative) const { return dir.filePath(QLatin1String(relative)); }
    // Where the next box of this use opened, after answering it with `answer`.
    QString openedAt(ui::FileUse use, const QString& answer, const QString& preset = {}) {
        // The queued answer is what the box returns; an empty answer acts as a cancel, which
        // records nothing for the use.
        responder.answerText(answer);
        ui::saveFileName(QStringLiteral("Save"), {}, preset, use);
        return responder.last().folder;
    }

    QTemporaryDir dir;
    QString documents;
    BoxResponder responder;
};

TEST_F(FileBoxes, OpenInTheDocumentsFolderThenWhereTheLastOfTheSameUseWasChosen) {
    // The first export box opens in the documents folder with a dated proposed name; its answer
    // records the exports folder for WorkbookExport only.
    responder.answerText(path("exports/books.xlsx"));
    ui::saveFileName(QStringLiteral("Export to Excel"), QStringLiteral("Excel Workbook (*.xlsx)"),
                     ui::datedFileName(QStringLiteral("Books List"), QStringLiteral(".xlsx")), ui::FileUse::WorkbookExport);
    EXPECT_EQ(responder.last().kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(responder.last().folder, documents);
    EXPECT_EQ(responder.last().fileName, QStringLiteral("Books List 14-12-2026.xlsx"));

    responder.answerText(path("imports/cards.xls"));
    ui::openFileName({}, QStringLiteral("Excel Files (*.xls *.xlsx)"), {}, ui::FileUse::WorkbookImport);
    EXPECT_EQ(responder.last().folder, documents) << "each use keeps its own folder";
    EXPECT_EQ(responder.last().fileName, QString());

    // This import box opens in the folder holding the previous import's file, the imports folder.
    responder.answerText(path("imports/more.xlsx"));
    ui::openFileName({}, {}, {}, ui::FileUse::WorkbookImport);
    EXPECT_EQ(responder.last().folder, path("imports"));
    // Two cancelled export boxes in a row both open at exports, so cancelling never overwrites the
    // remembered folder.
    EXPECT_EQ(openedAt(ui::FileUse::WorkbookExport, {}), path("exports"));
    EXPECT_EQ(openedAt(ui::FileUse::WorkbookExport, {}), path("exports")) << "a cancelled box forgets nothing";
    // PdfExport was never answered, so it still opens in the documents folder.
    EXPECT_EQ(openedAt(ui::FileUse::PdfExport, {}), documents);

    // A folder box remembers the chosen folder itself, not its parent: answering backups makes the
    // next box of that use open at backups.
    responder.answerText(path("backups"));
    ui::folderName(QStringLiteral("Please select a folder"), {}, ui::FileUse::BackupFolder);
    EXPECT_EQ(responder.last().kind, ui::BoxKind::Folder);
    responder.answerText({});
    ui::folderName(QStringLiteral("Please select a folder"), {}, ui::FileUse::BackupFolder);
    EXPECT_EQ(responder.last().folder, path("backups"));

    // Once the remembered folder is removed, the box falls back to the documents folder.
    ASSERT_TRUE(QDir(path("exports")).removeRecursively());
    EXPECT_EQ(openedAt(ui::FileUse::WorkbookExport, {}), documents) << "a folder that is gone is not offered";
}

TEST_F(FileBoxes, APresetPathOpensAtThatFileAndABareNameIsProposedInTheUsesFolder) {
    responder.answerText(path("photos/asha.jpg"));
    // A preset with a folder overrides the remembered one: the box opens at photos proposing
    // asha.jpg.
    ui::openFileName({}, {}, path("photos/asha.jpg"), ui::FileUse::Photo);
    EXPECT_EQ(responder.last().folder, path("photos"));
    EXPECT_EQ(responder.last().fileName, QStringLiteral("asha.jpg"));

    responder.answerText({});
    // A bare preset name is proposed inside the use's remembered folder, photos from the answer
    // above; the empty answer cancels without changing it.
    ui::openFileName({}, {}, QStringLiteral("ravi.jpg"), ui::FileUse::Photo);
    EXPECT_EQ(responder.last().folder, path("photos"));
    EXPECT_EQ(responder.last().fileName, QStringLiteral("ravi.jpg"));
}

TEST_F(FileBoxes, AProposedNameIsTheTitleAndTodayMadeSafe) {
    struct Case {
        const char* title;
        const char* suffix;
        const char* name;
    };
    // Leading and trailing spaces are trimmed; each of / : " ? becomes "_", so "Class 5/B:
    // \"Fines\"?" gives "Class 5_B_ _Fines__"; ".." becomes "__"; an empty title drops the
    // separating space, leaving only the stamp and suffix.
    for (const Case& c : {Case{"Books List", ".pdf", "Books List 14-12-2026.pdf"},
                          Case{"  Issue Register ", ".pdf", "Issue Register 14-12-2026.pdf"},
                          Case{"Class 5/B: \"Fines\"?", ".xlsx", "Class 5_B_ _Fines__ 14-12-2026.xlsx"},
                          Case{"..", ".pdf", "__ 14-12-2026.pdf"},
                          Case{"", ".xlsx", "14-12-2026.xlsx"}})
        EXPECT_EQ(ui::datedFileName(QString::fromUtf8(c.title), QLatin1String(c.suffix)), QString::fromUtf8(c.name)) << c.title;
}

// Moving a library's files from one folder into another: all of them or none.
class FolderMove : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter picks copying moves or renaming moves; the instantiation at the end runs
        // every test both ways.
        sys::setCopyingMovesForTesting(GetParam());
        // What a school's folder holds: databases, settings, folders of pictures.
        writeFile(from("Vexmoor12.mdb"), QByteArray(300 * 1024, 'v'));
        writeFile(from("Vexmoor12.mdb-journal"), "hot journal");
        writeFile(from("Tomevale.ini"), "[Database]\nPassword=abc\n");
        writeFile(from("Bar/1001.jpg"), "bars of 1001");
        // An empty picture checks that zero-length files arrive too.
        writeFile(from("Bar/1002.jpg"), QByteArray());
        writeFile(from("BarDB/dbCake.mdb"), QByteArray(5000, 'c'));
        // Not in entries, so every move must leave it in place.
        writeFile(from("unrelated.txt"), "not moved");
        before = tree(source.path());
    }
    void TearDown() override {
        sys::setCopyingMovesForTesting(false);
        // Minus one switches the cut-off off again.
        sys::setMoveCutOffForTesting(-1);
    }
    QString from(const char* relative) const { return source.filePath(QLatin1String(relative)); }
    // The target is a data subfolder that does not exist yet, so the move must create it.
    QString to() const { return target.filePath(QStringLiteral("data")); }

    // Every file and folder below `folder` with what the file holds.
    static QMap<QString, QByteArray> tree(const QString& folder) {
        QMap<QString, QByteArray> found;
        // Hidden and system entries are included so that anything a move leaves behind, such as
        // its working folder, shows up in comparisons.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            found.insert(QDir(folder).relativeFilePath(path),
                         it.fileInfo().isDir() ? QByteArray("<folder>") : (file.open(QIODevice::ReadOnly), file.readAll()));
        }
        return found;
    }

    // Five entries are moved; unrelated.txt is deliberately absent.
    const QStringList entries{"Tomevale.ini", "Bar", "BarDB", "Vexmoor12.mdb", "Vexmoor12.mdb-journal"};
    QTemporaryDir source, target;
    QMap<QString, QByteArray> before;
};

TEST_P(FolderMove, MovesEveryEntryWholeAndLeavesTheRest) {
    // An empty returned list is what a full success gives here.
    EXPECT_TRUE(sys::moveEntries(source.path(), to(), entries).isEmpty());
    QMap<QString, QByteArray> expected = before;
    expected.remove(QStringLiteral("unrelated.txt"));
    // Equality of whole trees also proves nothing extra, such as the working folder, remains in
    // the target.
    EXPECT_EQ(tree(to()), expected) << "every file arrives whole, and no working folder stays";
    EXPECT_EQ(tree(source.path()), (QMap<QString, QByteArray>{{"unrelated.txt", "not moved"}}));
}

// A move that fails leaves the earlier folder as it was and the target
// without any part of it.
TEST_P(FolderMove, AFailedMoveLeavesTheOriginalsWholeAndNothingInTheTarget) {
    struct Case {
        const char* name;
        std::function<QString()> target;   // made ready, returns the target folder
        std::function<void()> during;      // set for the move, undone after it
        std::function<void()> after;
        bool copyingOnly;
        qint64 error;
    };
    // A plain file, so a target folder below it cannot be created.
    const QString blocked = target.filePath(QStringLiteral("a file"));
    // The current file-size limit is saved so the midway-failure case can restore it.
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const Case cases[] = {
        {"a target that cannot be made (below a file)",
         [&] {
             writeFile(blocked, "x");
             return blocked + QStringLiteral("/data");
         },
         [] {}, [] {}, false, 76},
        {"an entry the target already has",
         [&] {
             // The target already holds Bar, so the move is refused with error 58 and the target's
             // own Bar/9.jpg must survive unchanged.
             writeFile(to() + QStringLiteral("/Bar/9.jpg"), "the data folder's own");
             return to();
         },
         [] {}, [] {}, false, 58},
        // The copy of the database runs past what the disk takes, after the
        // settings and the pictures were copied.
        {"a write that fails midway",
         [&] { return to(); },
         [&] {
             // Ignoring SIGXFSZ makes an oversized write fail with an error instead of killing the
             // test process.
             std::signal(SIGXFSZ, SIG_IGN);
             // The soft limit drops to 64 KiB while the hard limit stays, so the limit can be
             // raised back afterwards.
             const rlimit small{64 * 1024, usual.rlim_max};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &usual); },
         true, 75},
    };
    for (const Case& c : cases) {
        // A renaming move writes no file bytes, so the size limit only trips copying moves.
        if (c.copyingOnly && !GetParam())
            continue;
        SCOPED_TRACE(c.name);
        const QString folder = c.target();
        // Snapshotted after setup, so a failure must leave the target exactly as prepared,
        // pre-existing files included.
        const QMap<QString, QByteArray> there = tree(folder);
        c.during();
        const qint64 error = errorNumberOf([&] { sys::moveEntries(source.path(), folder, entries); });
        c.after();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(tree(source.path()), before);
        EXPECT_EQ(tree(folder), there);
        // Clears the data folder between cases; the blocking file outside it stays but no later
        // case uses it.
        QDir(to()).removeRecursively();
    }
}

// A crash midway is undone by the next move into the same folder (and by the
// start that looks at it), so no desk ever works on half a library.
TEST_P(FolderMove, AMoveCutOffByACrashIsUndoneNextTime) {
    // Each pass cuts the move off after 0, 2 or 4 entries; undoInterruptedMove reports true when
    // it restored something and false when nothing is left.
    for (const int placed : {0, 2, 4}) {
        SCOPED_TRACE(placed);
        sys::setMoveCutOffForTesting(placed);
        EXPECT_THROW(sys::moveEntries(source.path(), to(), entries), sys::MoveCutOffForTesting);
        sys::setMoveCutOffForTesting(-1);
        EXPECT_TRUE(sys::undoInterruptedMove(to()));
        EXPECT_EQ(tree(source.path()), before);
        // An empty target shows the undo also removed its working folder.
        EXPECT_TRUE(tree(to()).isEmpty());
        EXPECT_FALSE(sys::undoInterruptedMove(to())) << "nothing left to undo";
    }
    sys::setMoveCutOffForTesting(2);
    EXPECT_THROW(sys::moveEntries(source.path(), to(), entries), sys::MoveCutOffForTesting);
    sys::setMoveCutOffForTesting(-1);
    // Here the interrupted move is left in place, and the next ordinary move must undo it first,
    // then complete.
    EXPECT_TRUE(sys::moveEntries(source.path(), to(), entries).isEmpty()) << "the next move undoes it, then moves";
    EXPECT_EQ(tree(source.path()).keys(), QStringList{"unrelated.txt"});
    // The largest file arrives byte for byte after the undo and second move.
    EXPECT_EQ(tree(to()).value(QStringLiteral("Vexmoor12.mdb")), before.value(QStringLiteral("Vexmoor12.mdb")));
}

// Another desk's move under way (its list locked) is neither undone nor joined.
TEST_P(FolderMove, AMoveUnderWayAtAnotherDeskIsLeftAlone) {
    // Leaves an interrupted move, with its working folder and list, in the target.
    sys::setMoveCutOffForTesting(2);
    EXPECT_THROW(sys::moveEntries(source.path(), to(), entries), sys::MoveCutOffForTesting);
    sys::setMoveCutOffForTesting(-1);
    const QMap<QString, QByteArray> sourceMidway = tree(source.path());
    const QMap<QString, QByteArray> targetMidway = tree(to());

    // The other desk: a process that holds the list locked until told to end.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const QByteArray list = QFile::encodeName(to() + "/" + sys::MoveWorkingFolder + "/entries");
    // fcntl record locks never conflict within one process, so the lock must be held by a separate
    // process to be seen as another desk's.
    const pid_t desk = fork();
    ASSERT_GE(desk, 0);
    if (desk == 0) {
        close(ready[0]);
        close(done[1]);
        const int fd = open(list.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // 'y' only when the list opened and the non-blocking write lock was granted.
        const char said = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &said, 1);
        char end;
        (void)!read(done[0], &end, 1);
        // _exit skips the exit-time handlers inherited from the parent process.
        _exit(0);
    }
    // Closing the unused ends lets each side see end of file when the other closes.
    close(ready[1]);
    close(done[0]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    EXPECT_EQ(said, 'y');
    // While the list is locked, both undo and move stop with error 75 and change neither folder.
    EXPECT_EQ(errorNumberOf([&] { sys::undoInterruptedMove(to()); }), 75);
    EXPECT_EQ(errorNumberOf([&] { sys::moveEntries(source.path(), to(), entries); }), 75);
    EXPECT_EQ(tree(source.path()), sourceMidway);
    EXPECT_EQ(tree(to()), targetMidway);
    // Releases the child; its exit drops the lock, and waitpid reaps it before the undo below.
    close(done[1]);
    close(ready[0]);
    int status = 0;
    waitpid(desk, &status, 0);

    EXPECT_TRUE(sys::undoInterruptedMove(to())) << "once that desk is gone, its cut-off move is undone";
    EXPECT_EQ(tree(source.path()), before);
}

// Bool gives false then true, named Renaming and Copying in the test names.
INSTANTIATE_TEST_SUITE_P(ByRenameAndByCopy, FolderMove, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Copying" : "Renaming"; });

}
