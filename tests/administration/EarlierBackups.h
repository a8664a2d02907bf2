#pragma once

#include "core/Databases.h"
#include "platform/db/Database.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/Settings.h"

#include <QString>
#include <QStringList>

// Files the version before this one (commit aeb94c1, before the indexes that
// find texts holding U+0000) wrote with its own programs, in a data folder
// whose database password was EarlierPassword: the new-school template
// its make-databases wrote (Vexmoor12_Backup.bk) and the backup its backup
// screen's writer made of a school holding books, cards and an issue
// (filled-school.bk: "Elephant tales" issued to card 101, "Asha Rao").
inline constexpr const char* EarlierPassword = "olderpassw";

inline QString earlierFile(const char* name) { return QStringLiteral(TOMEVALE_FIXTURES "/earlier-version/") + QLatin1String(name); }

// This installation takes the earlier one's password, as a school that kept
// its data folder does: its backups then restore without the question about
// another installation.
inline void takeEarlierPassword(const QStringList& schools = {}) {
    core::mainDb().setPassword(QLatin1String(EarlierPassword));
    core::companyListDb().setPassword(QLatin1String(EarlierPassword));
    db::Database::open(sys::programFile(QStringLiteral("SMS.mdb")), core::mainDatabasePassword())
        ->setPassword(QLatin1String(EarlierPassword));
    for (const QString& folder : schools)
        db::Database::open(folder + QStringLiteral("/Vexmoor12.mdb"), core::mainDatabasePassword())
            ->setPassword(QLatin1String(EarlierPassword));
    sys::setSetting(QLatin1String(core::MainPasswordKey), QLatin1String(EarlierPassword));
}
