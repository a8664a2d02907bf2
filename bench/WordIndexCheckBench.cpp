// FTS5's own check of a school's word indexes as every start runs it beside
// the person's work (schema::wordIndexesPassTheirCheck: a copy of the file
// taken through SQLite's backup, so that no desk's save waits for the check,
// then 'integrity-check' of each index on the copy), beside the bare check:
// the same three 'integrity-check' statements on the school's file itself,
// holding it against every other desk's saves while they run. Real time of
// each, the median of 5, interleaved.
//
//   word_index_check_bench [copies ...]     (default 100000 200000)
#include "BenchSupport.h"
#include "SchoolData.h"

#include "core/Databases.h"
#include "platform/db/Schema.h"
#include "platform/db/WordIndexCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000})) {
        QTemporaryDir folder;
        bench::school::makeSchool(folder.path(), bench::school::Shape::ofCopies(copies));
        const QString path = core::mainDb().path();
        core::ReleaseDatabases();
        std::vector<double> ours, bare;
        bool oursPass = true, barePass = true;
        for (int run = 0; run < 5; ++run) {
            const QString copy = folder.filePath(QStringLiteral("copy-%1.mdb").arg(run));
            QElapsedTimer t;
            t.start();
            oursPass = schema::wordIndexesPassTheirCheck(path, copy) && oursPass;
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            QFile::remove(copy);
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            t.restart();
            for (const schema::WordIndex& index : schema::wordIndexes())
                barePass = sqlite3_exec(db, schema::wordIndexCheck(index).toUtf8().constData(), nullptr, nullptr, nullptr) ==
                               SQLITE_OK &&
                           barePass;
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
            sqlite3_close(db);
        }
        if (!oursPass || !barePass)
            std::printf("# a check failed: ours %d, bare %d\n", !oursPass, !barePass);
        std::printf("# %d copies: the file is %.1f MB\n", copies, double(QFile(path).size()) / 1048576.0);
        bench::line(QStringLiteral("word-index-check-%1").arg(copies).toUtf8().constData(), bench::median(ours) / 1000,
                    bench::median(bare) / 1000, "s", 2);
    }
    return 0;
}
