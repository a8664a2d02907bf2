// Makes a school's databases in FOLDER with the shared generator, for looking
// at by hand, and prints how the titles' first letters spread over the copies.
// Run: build/bench/school_data FOLDER [copies [cards [vouchers]]]
#include "SchoolData.h"

#include "core/Databases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: school_data FOLDER [copies [cards [vouchers]]]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bench::school::Shape shape;
    if (argc > 2)
        shape.copies = QString::fromLocal8Bit(argv[2]).toInt();
    if (argc > 3)
        shape.cards = QString::fromLocal8Bit(argv[3]).toInt();
    if (argc > 4)
        shape.vouchers = QString::fromLocal8Bit(argv[4]).toInt();
    QElapsedTimer t;
    t.start();
    bench::school::makeSchool(folder, shape);
    std::printf("made in %.1f s\n", double(t.elapsed()) / 1000);
    QSqlQuery q = core::mainDb().query(QStringLiteral(
        "SELECT upper(substr(Title, 1, 1)) AS L, count(*) * 100.0 / (SELECT count(*) FROM Book) FROM Book "
        "GROUP BY L ORDER BY 2 DESC LIMIT 8"));
    while (q.next())
        std::printf("%s %.1f%%\n", qPrintable(q.value(0).toString()), q.value(1).toDouble());
    q = QSqlQuery();
    core::ReleaseDatabases();
    return 0;
}
