// One desk's day on a library, in the real program, worked from inside by a
// timer: log in, issue a book, back the school up into the data folder,
// restore that backup, see the issue in the restored school, and exit. A test
// runs it as several users of one shared folder.
// Usage: tomevale_desk_driver USER PASSWORD ACCESSION [PROGRAM ARGUMENTS...]
// Every box is written to standard error as "box: <text>" and answered Yes.
// Exit status: the program's (1 when it did not start), 4 when the day's work failed.
#include "DriverSupport.h"
#include "administration/SchoolFiles.h"
#include "administration/SchoolRestore.h"
#include "administration/clsHuffman.h"
#include "circulation/CirculationLookups.h"
#include "circulation/IssueRules.h"
#include "core/Databases.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/system/DeskLock.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkingFiles.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using driver::mainWindow;
using driver::visibleScreen;

// The school's group, member and copies, the first time a desk needs them.
void ensureShelf(db::Database& main) {
    if (main.scalar(QStringLiteral("SELECT COUNT(*) FROM Card WHERE CardNo = 1")).toInt() > 0)
        return;
    db::Transaction tx(main);
    main.execute(QStringLiteral("INSERT INTO Group1 (GroupName, MaxBooks, MaxDays, FinePerDay, SessionID) "
                                "VALUES ('Readers', 10, 14, 1, 0)"));
    const qint64 group = main.lastInsertId();
    main.execute(QStringLiteral("INSERT INTO Card (CardNo, Name, GroupID, GroupName, SessionID) "
                                "VALUES (1, 'Asha', ?, 'Readers', 0)"),
                 {group});
    for (int n = 1; n <= 9; ++n)
        main.execute(QStringLiteral("INSERT INTO Book (AccessionNo, Title, Status, SessionID) VALUES (?, ?, 'Available', 0)"),
                     {QString::number(n), QStringLiteral("Book %1").arg(n)});
    tx.commit();
}

// An issue as the issue screen saves it.
void issue(db::Database& main, const QString& accession) {
    ensureShelf(main);
    const auto copy = circulation::copyByAccession(main, accession);
    const qint64 cardId = main.scalar(QStringLiteral("SELECT CardID FROM Card WHERE CardNo = 1")).toLongLong();
    const auto card = circulation::cardById(main, cardId);
    if (!copy || !card)
        throw AppError(3021, QStringLiteral("no copy %1 or no card").arg(accession));
    circulation::IssueForm form;
    form.cardId = QString::number(cardId);
    form.cardNo = QStringLiteral("1");
    form.accessionNo = accession;
    form.bookId = QString::number(copy->bookId);
    form.groupId = QString::number(card->groupId);
    form.name = card->name;
    form.date = sys::today();
    form.srNo = form.proposedSrNo = circulation::nextSrNo(main, circulation::IssueKind);
    const circulation::IssueResult saved = circulation::saveIssue(main, form);
    if (saved.refusal)
        throw AppError(5, QStringLiteral("the issue was refused: %1").arg(saved.refusal->text));
}

// A backup as the backup screen writes it, into the data folder, and its restore.
void backUpAndRestore() {
    const QString folder = sys::programFolder();
    const QString backup = administration::backupFileName(folder, QStringLiteral("1"), QStringLiteral("Shared"));
    administration::clsHuffman coder;
    {
        const sys::WorkingFile snapshot(QStringLiteral("backup"));
        administration::snapshotDatabase(folder + QStringLiteral("/Vexmoor12.mdb"), snapshot.path());
        if (!coder.EncodeFile(snapshot.path(), backup))
            throw AppError(5, QStringLiteral("the backup failed"));
    }
    const sys::SoleDesk sole;
    if (!sole.alone())
        throw AppError(5, QStringLiteral("another desk holds the folder"));
    const administration::SchoolDatabaseRelease release(folder);
    administration::SchoolRestore(coder).restore(backup, folder);
}

}

int main(int argc, char* argv[]) {
    const QStringList own = driver::ownArguments(argc, argv, "tomevale_desk_driver USER PASSWORD ACCESSION [PROGRAM ARGUMENTS...]");
    if (own.isEmpty())
        return 2;
    const QString user = own[0];
    const QString password = own[1];
    const QString accession = own[2];
    bool worked = false;
    const int status = driver::runDriven(argc, argv, [&] {
        auto* step = new QTimer(qApp);
        auto stage = std::make_shared<int>(0);
        QObject::connect(step, &QTimer::timeout, [=, &worked] {
            QWidget* login = visibleScreen("frmLogin");
            if (*stage == 0 && login) {
                driver::logIn(login, user, password);
                *stage = 1;
            } else if (*stage == 1 && visibleScreen("frmHome")) {
                step->stop();
                try {
                    issue(core::mainDb(), accession);
                    backUpAndRestore();
                    const qint64 issued = core::mainDb()
                                              .scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher v JOIN Book b ON "
                                                                     "b.BookID = v.BookID WHERE b.AccessionNo = ?"),
                                                      {accession})
                                              .toLongLong();
                    worked = issued == 1;
                    if (!worked)
                        std::fprintf(stderr, "failed: the restored school holds %lld issues of %s\n", issued,
                                     qPrintable(accession));
                } catch (const AppError& e) {
                    std::fprintf(stderr, "failed: %s\n", qPrintable(e.description()));
                }
                mainWindow()->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            }
        });
        step->start(20);
    });
    if (status != 0)
        return status;
    return worked ? 0 : 4;
}
