#pragma once

#include "platform/db/Schema.h"
#include "platform/system/DeskLock.h"

#include <QString>
#include <QStringList>

namespace core {

struct MadeDatabases {
    QStringList created;         // paths of the files made
    QStringList upgraded;        // files of an earlier version brought up to date, with their versions
    QString adminPassword;       // the first account's password when a main database was made
    bool passwordGenerated = false;
    QString schoolTemplate;      // path of the new-school template when it was made
    QString sampleWorkbook;      // path of the sample workbook when it was put in place
};

// The sample workbook the import panes name "in your application folder": it
// ships beside the program and is copied into the program folder.
inline const char* SampleWorkbookFile = "Items Data Import.xls";

// The container a new school's database is unpacked from, below the program folder.
inline const char* SchoolTemplateFile = "DB/Vexmoor12_Backup.bk";

// Creates every delivered database file missing in `folder` with its fixed rows and,
// in a new main database, the first "SUPER USER" account ("admin"); and the
// new-school template (an empty school database without accounts, packed in the
// container format) when it is missing; and a copy of the shipped sample
// workbook (SampleWorkbookFile) when the folder has none. Never overwrites an existing file; one
// made by an earlier version is upgraded (a copy of it kept beside it), one of
// a newer version refused; a template an earlier version wrote is brought up
// to this version's layout with what it holds (listed in `upgraded`). Writes the database passwords it used into the settings store when
// the store has none. Throws AppError when the folder cannot be written.
MadeDatabases makeDatabases(const QString& folder, const QString& adminPassword = {},
                            const QString& adminUser = QStringLiteral("admin"));

// A file an upgrade brought to this version's layout.
struct UpgradedFile {
    QString path;
    int from = 0;   // the layout it had
    QString copy;   // the file as it was, kept beside it
    // "<path> (layout <a> to <b>; the old file kept as <copy>)", for the log.
    QString detail() const;
    // In words for a librarian, the files named within `folder`.
    QString words(const QString& folder) const;
};

// Brings every delivered database in `folder` to this version's layout, all
// of them or none: the room for every file's copy and change is checked before
// any is touched, and when one fails, those done before it are put back as
// they were from their copies. A file that cannot be opened is left to its
// opener to report. Throws AppError (a newer file, no room, a failed step),
// every file then as it was. Only while this desk holds the folder alone: the
// copies an earlier attempt left unfinished are removed before the room is asked.
QList<UpgradedFile> upgradeLibrary(const QString& folder);

// Whether a delivered file in `folder` is at an earlier layout, read as SQLite
// sees it (a journal a kill left rolled back).
bool libraryNeedsUpgrade(const QString& folder);
// Test seam: the read of a file's layout that rolls back a journal a kill
// left takes `ms` longer (0: as it is).
void setRollbackDelayForTesting(int ms);

// A desk's hold on the library of the program folder at its start: its desk
// lock (sys::holdDeskLock, `waiting` as there). While this desk holds the
// folder alone, and only then, what a restore cut short left in the data
// folder or a school's is set right (settleInterruptedRestores) and the
// library brought up to this version, so that two desks never settle or
// upgrade at once; the files it upgraded are added to `upgraded`. Folders that
// could not be settled go to `unsettled` (the library then not upgraded), or
// without it are thrown as AppError. Throws AppError when the upgrade fails or
// a file is newer, every file then as it was. It waits at most `waitMs`.
sys::DeskLockState holdUpToDateLibrary(QList<UpgradedFile>& upgraded, const sys::DeskWaiting& waiting = {},
                                       QStringList* unsettled = nullptr, int waitMs = sys::RestoreWaitMs);

}
