#pragma once

#include <QString>
#include <QStringList>

namespace core {

// A restore keeps the school database it replaces under this name, beside it,
// until the restored one has opened.
inline const char* ReplacedSchoolDatabase = "Vexmoor12_replaced.mdb";

// A restored file decoded on another disk is copied beside the school's under
// this name and a random end before it takes the school database's name.
inline const char* RestoredCopyPrefix = ".~Vexmoor12.mdb.";

// Settles what a restore cut short left in the school folder `folder`: the
// school's database back when the restored one never reached its name, and
// the kept file gone once either stands whole there. Throws AppError when a
// file cannot be moved; the folder is then as it was found.
void settleInterruptedRestore(const QString& folder);

// Whether a restore cut short left anything in the school folder `folder`
// that settleInterruptedRestore would set right.
bool restoreLeftBehind(const QString& folder);

// The data folder and every school folder the school list names that exists.
QStringList schoolFolders();

// settleInterruptedRestore for each of schoolFolders(); a folder that cannot
// be settled is named in the list returned, with why. Only while this desk
// holds the data folder alone: a running desk's files in a school folder go
// by names like a restore's, and two desks must not settle one folder at once.
QStringList settleInterruptedRestores();

}
