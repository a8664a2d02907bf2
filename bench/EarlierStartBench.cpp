// The first start on a school the release before the word indexes' mark
// saved: its word indexes and their triggers as this version makes them, but
// unmarked, and without the small indexes of texts holding U+0000 that came
// later. Ours is the whole program's start (startup_ours, as startup_bench
// runs it) on a fresh copy of that school's folder: the indexes added, the
// word indexes looked at, sampled and marked, the check of them started
// beside the work, to the login painted and the program quiet. Each bare, on
// another fresh copy, is what an engineer would write for the same answer
// with SQLite's C API, statements run once: in one transaction the same
// indexes made (their text read from the school's own layout) and each word
// index either filled afresh by FTS5's own 'rebuild' (bare-rebuild) or passed
// through FTS5's own full 'integrity-check' (bare-check, the cheapest check
// that proves an index holds what its rows give it), then marked; then the
// bare start program (startup_bare) to its login painted and quiet. Wall time
// from the launch, and processor time: ours the whole process's (the check
// beside the work included, as far as it got), the bare's its thread's for
// the index work plus its start program's. Runs interleave; medians.
//
//   QT_QPA_PLATFORM=offscreen build/bench/earlier_start_bench [copies ...]   (default 100000 200000; RUNS=3)
#include "BenchSupport.h"
#include "SchoolData.h"
#include "StartupLaunch.h"

#include "core/Databases.h"
#include "core/frmSplash.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/ProgramFolder.h"
#include "shell/ShellPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "# %s: %s\n", sql.c_str(), message ? message : "");
    sqlite3_free(message);
    return ok;
}

std::string mainFile(const QString& folder) { return (folder + QStringLiteral("/Vexmoor12.mdb")).toStdString(); }

std::string markOf(const schema::WordIndex& index) {
    return "INSERT OR REPLACE INTO \"" + index.name().toStdString() +
           "_config\"(k, v) SELECT 'tomevale-whole-at', schema_version FROM pragma_schema_version";
}

// Whether every word index of the school in `folder` carries the mark of its current layout.
bool marked(const QString& folder) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(mainFile(folder).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool all = true;
    for (const schema::WordIndex& index : schema::wordIndexes()) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "SELECT EXISTS (SELECT 1 FROM \"" + index.name().toStdString() +
                                "_config\" WHERE k = 'tomevale-whole-at' AND v = (SELECT schema_version FROM "
                                "pragma_schema_version))";
        all = all && sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
              sqlite3_column_int(s, 0) == 1;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return all;
}

// The school's layout made earlier: the small indexes dropped (their text
// returned, for the bare to make them), the marks taken out.
std::vector<std::string> toEarlierSchool(const QString& folder) {
    sqlite3* db = nullptr;
    sqlite3_open(mainFile(folder).c_str(), &db);
    std::vector<std::string> added;
    for (const schema::WordIndex& index : schema::wordIndexes()) {
        const std::string name = "idx_" + index.table.toStdString() + "_" + index.key.toStdString();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            added.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        run(db, "DROP INDEX IF EXISTS \"" + name + "\"");
        run(db, "DELETE FROM \"" + index.name().toStdString() + "_config\" WHERE k = 'tomevale-whole-at'");
    }
    sqlite3_close(db);
    return added;
}

void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            copyFolder(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
        else
            QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
    }
}

struct Figures {
    std::vector<double> wallMs, cpuMs;
};

void print(const char* name, const char* bare, const Figures& ours, const Figures& theirs) {
    const double o = bench::median(ours.wallMs) / 1000, b = bench::median(theirs.wallMs) / 1000;
    const double oc = bench::median(ours.cpuMs) / 1000, bc = bench::median(theirs.cpuMs) / 1000;
    std::printf("%s ours=%.2fs %s=%.2fs ratio=%.2f\n", name, o, bare, b, b > 0 ? o / b : 0.0);
    std::printf("%s-cpu ours=%.2fs %s=%.2fs ratio=%.2f\n", name, oc, bare, bc, bc > 0 ? oc / bc : 0.0);
    std::fflush(stdout);
}

}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = std::max(1, qEnvironmentVariableIntValue("RUNS") > 0 ? qEnvironmentVariableIntValue("RUNS") : 3);
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString ours = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_ours");
    const QString bareStart = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_bare");
    for (const int copies : bench::sizesFrom(argc, argv, {100000, 200000})) {
        QTemporaryDir dir;
        const QString school = dir.filePath(QStringLiteral("school"));
        bench::school::makeSchool(school, bench::school::Shape::ofCopies(copies));
        core::ReleaseDatabases();
        const std::vector<std::string> added = toEarlierSchool(school);
        {
            // What of ours the bares do not do: the look and the sample that mark the indexes.
            const QString sampled = dir.filePath(QStringLiteral("sampled.mdb"));
            QFile::copy(QString::fromStdString(mainFile(school)), sampled);
            const db::DatabasePtr database = db::Database::open(sampled, core::mainDatabasePassword());
            bool marks = false;
            const bench::Spent spent = bench::spent([&] { marks = schema::markNeverMarkedWordIndexes(*database); });
            std::printf("# the look and the sample that mark the word indexes: %.1f ms (%.1f ms processor)%s\n", spent.wall,
                        spent.cpu, marks ? "" : ", and they did not mark them");
        }
        db::closeAllConnections();
        sys::setProgramFolderForTesting({});
        QProcess::execute(build + QStringLiteral("/make-databases"), {QStringLiteral("--data"), school});
        const QString picture = dir.filePath(QStringLiteral("splash.png"));
        core::frmSplash::builtInPicture().save(picture);
        const QString background = dir.filePath(QStringLiteral("background.png"));
        shell::designBackground().save(background);
        std::printf("# %d copies: the main database %.1f MB, %zu indexes to add\n", copies,
                    double(QFileInfo(QString::fromStdString(mainFile(school))).size()) / 1048576.0, added.size());

        const QString fresh = dir.filePath(QStringLiteral("fresh"));
        Figures oursFigures, rebuildFigures, checkFigures;
        for (int i = 0; i < runs; ++i) {
            copyFolder(school, fresh);
            const bench::Launch o = bench::launch(ours, {QStringLiteral("--data"), fresh});
            oursFigures.wallMs.push_back(o.loginIdleMs);
            oursFigures.cpuMs.push_back(o.cpuMs);
            if (!marked(fresh))
                std::printf("# ours left the word indexes unmarked\n");

            for (const bool rebuild : {true, false}) {
                copyFolder(school, fresh);
                const double wall0 = double(bench::monotonicNs()) / 1e6, cpu0 = bench::threadCpuMs();
                sqlite3* db = nullptr;
                sqlite3_open(mainFile(fresh).c_str(), &db);
                bool sound = run(db, "BEGIN IMMEDIATE");
                for (const std::string& sql : added)
                    sound = run(db, sql) && sound;
                for (const schema::WordIndex& index : schema::wordIndexes()) {
                    const std::string name = index.name().toStdString();
                    sound = run(db, rebuild ? "INSERT INTO \"" + name + "\"(\"" + name + "\") VALUES ('rebuild')"
                                            : "INSERT INTO \"" + name + "\"(\"" + name + "\", rank) VALUES ('integrity-check', 1)") &&
                            sound;
                }
                for (const schema::WordIndex& index : schema::wordIndexes())
                    sound = run(db, markOf(index)) && sound;
                sound = run(db, "COMMIT") && sound;
                sqlite3_close(db);
                const double indexWall = double(bench::monotonicNs()) / 1e6 - wall0, indexCpu = bench::threadCpuMs() - cpu0;
                if (!sound || !marked(fresh))
                    std::printf("# the bare %s failed\n", rebuild ? "rebuild" : "check");
                const bench::Launch b = bench::launch(bareStart, {fresh, picture, background});
                Figures& f = rebuild ? rebuildFigures : checkFigures;
                f.wallMs.push_back(indexWall + b.loginIdleMs);
                f.cpuMs.push_back(indexCpu + b.cpuMs);
            }
        }
        QDir(fresh).removeRecursively();
        const std::string name = "earlier-school-first-start-" + std::to_string(copies / 1000) + "k";
        print(name.c_str(), "bare-rebuild", oursFigures, rebuildFigures);
        print(name.c_str(), "bare-check", oursFigures, checkFigures);
    }
    return 0;
}
