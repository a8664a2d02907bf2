#pragma once

// What the list benchmarks share: the best time of a few runs, a bare read of
// every row of a statement, and a program folder with fresh databases.
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "platform/system/ProgramFolder.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Reads every row of `sql` into memory, as a bare program would.
inline std::vector<QVariantList> readAllRows(const QString& sql, const QVariantList& params) {
    QSqlQuery q(core::mainDb().connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    q.exec();
    std::vector<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.append(q.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Fresh databases in `folder`, made the program's folder, the main one open.
inline void openFreshDatabases(const QString& folder) {
    sys::setProgramFolderForTesting(folder);
    core::makeDatabases(folder, QStringLiteral("bench"));
    core::OpenMainDatabase();
}

}
