// Two checks of the legacy reader too slow for the tests, run by hand:
//
//   build/bench/xls_corpus_check libreoffice [ROWS]
// LibreOffice saves a school's list of ROWS rows (40,000 by default) in ten
// columns as "MS Excel 97": names in several scripts, amounts, large and small
// numbers, TRUE and FALSE, dates, codes and notes of up to 600 characters. Our
// reader must read every cell as LibreOffice reads the file back (its values
// written as CSV); prints the time of our reading and the cells that differ.
//
//   build/bench/xls_corpus_check damage
// Every legacy workbook of tests/fixtures, damaged as files are: each record's
// length set to 0, one less and one more, and 64 or 512 bytes of zeros at
// every 64th byte of the file. Counts the damaged files refused, read as the
// sound one and read with cells changed (what a school would import without a
// word), and among those the ones that lost a cell.
#include "platform/system/AppError.h"
#include "platform/workbook/Readers.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/CompoundFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

bool runOffice(const QStringList& arguments, const QString& profile) {
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(), QStringLiteral("--headless")}
                     + arguments);
    return office.waitForFinished(-1) && office.exitCode() == 0;
}

QString csvField(const QString& s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')))
        return s;
    return QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The list as CSV, as a school might keep it before saving it as a workbook.
void writeList(const QString& path, int rows) {
    static const QStringList names = {
        QStringLiteral("Asha Verma"), QStringLiteral("Приянка Иванова"), QStringLiteral("Δημήτρης Παπαδόπουλος"),
        QStringLiteral("محمد علي"), QStringLiteral("שרה כהן"), QStringLiteral("张伟"), QStringLiteral("田中 花子"),
        QStringLiteral("김민수"), QStringLiteral("अनिल शर्मा"), QStringLiteral("সুমন দাস"), QStringLiteral("Zoë Müller"),
        QStringLiteral("ஆனந்த் குமார்")};
    static const QStringList latin = QStringLiteral("library book loan card school class reading history science atlas grammar poetry").split(' ');
    static const QStringList other = QStringLiteral("चित्र किताब книга βιβλίο 书 本 책 كتاب পাঠ").split(' ');
    static const int lengths[] = {0, 12, 40, 120, 255, 256, 300, 450, 599, 600};
    static const double small[] = {1.23e-4, 1.5e-7, 3.25e-5, 4.2e-3, 1e-300};
    QRandomGenerator random(133);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray out = "ID,Name,Class,Amount,Large,Small,Returned,Issued,Code,Notes\n";
    for (int i = 1; i <= rows; ++i) {
        const int length = lengths[random.bounded(10)];
        const bool scripts = random.bounded(2);
        QString notes;
        while (notes.size() < length)
            notes += (scripts && random.bounded(3) == 0 ? other[random.bounded(int(other.size()))] : latin[random.bounded(int(latin.size()))])
                     + QLatin1Char(' ');
        notes = notes.left(length).trimmed();
        const QStringList row = {
            QString::number(i),
            names[random.bounded(int(names.size()))] + QStringLiteral(" %1").arg(i),
            QStringLiteral("Class %1-%2").arg(1 + random.bounded(12)).arg(QChar('A' + random.bounded(4))),
            QString::number(random.bounded(500000) / 100.0, 'f', 2),
            i % 97 == 0 ? QStringLiteral("1.2345678901234E+20") : QString::number(1000000000 + random.bounded(Q_INT64_C(99999000000000))),
            QString::number(small[random.bounded(5)] * (1 + random.bounded(9)), 'g', 6),
            random.bounded(2) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            QDate(2024, 1, 1).addDays(random.bounded(366)).toString(Qt::ISODate),
            QStringLiteral("C%1").arg(random.bounded(100000), 5, 10, QLatin1Char('0')),
            notes,
        };
        QStringList fields;
        for (const QString& s : row)
            fields << csvField(s);
        out += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    f.write(out);
}

// LibreOffice's CSV (commas, double quotes, UTF-8): a list of cells a row.
QList<QStringList> readCsv(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QList<QStringList> rows{{}};
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted && c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            cell += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(',')) {
            rows.last() << cell;
            cell.clear();
        } else if (!quoted && c == QLatin1Char('\n')) {
            rows.last() << cell;
            cell.clear();
            rows << QStringList{};
        } else {
            cell += c;
        }
    }
    if (rows.last().isEmpty() && cell.isEmpty())
        rows.removeLast();
    return rows;
}

// Whether our text holds the value LibreOffice wrote (its values, not as shown):
// the same text, the same number, TRUE or FALSE for its 1 or 0, the same day.
bool sameValue(const QString& ours, const QString& theirs) {
    if (ours == theirs)
        return true;
    bool a = false, b = false;
    const double x = ours.toDouble(&a), y = theirs.toDouble(&b);
    if (a && b)
        return std::abs(x - y) <= 1e-14 * std::max(std::abs(x), std::abs(y));
    if (ours == u"TRUE" || ours == u"FALSE")
        return theirs == (ours == u"TRUE" ? u"1" : u"0");
    const QDate day = QDate::fromString(theirs, Qt::ISODate);
    return day.isValid() && ours == day.toString(QStringLiteral("dd-MM-yyyy"));
}

int libreOffice(int rows) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        std::printf("# LibreOffice is missing (scripts/deps.sh --tests installs it)\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile"));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    writeList(csv, rows);
    QElapsedTimer timer;
    timer.start();
    if (!runOffice({QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                    QStringLiteral("--outdir"), dir.filePath(QStringLiteral("xls")), csv},
                   profile)) {
        std::printf("# LibreOffice did not save the list\n");
        return 1;
    }
    const QString xls = dir.filePath(QStringLiteral("xls/list.xls"));
    std::printf("# LibreOffice saved %d rows as .xls in %.1f s: %lld bytes\n", rows, timer.elapsed() / 1000.0, qlonglong(QFileInfo(xls).size()));
    if (!runOffice({QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"),
                    QStringLiteral("--outdir"), dir.filePath(QStringLiteral("back")), xls},
                   profile)) {
        std::printf("# LibreOffice did not read the .xls back\n");
        return 1;
    }
    const QList<QStringList> theirs = readCsv(dir.filePath(QStringLiteral("back/list.csv")));
    wb::Sheet ours;
    double best = 1e300;
    try {
        for (int i = 0; i < 3; ++i) {
            timer.restart();
            ours = wb::readActiveSheet(xls);
            best = std::min(best, timer.nsecsElapsed() / 1e6);
        }
    } catch (const AppError& e) {
        std::printf("libreoffice-xls-%d REFUSED: %s\n", rows, qPrintable(e.description()));
        return 1;
    }
    qint64 cells = 0, differ = 0;
    const int lastRow = std::max(int(theirs.size()), ours.rowCount());
    for (int row = 1; row <= lastRow; ++row)
        for (int column = 1; column <= 11; ++column) {
            const QString a = ours.cell(row, column), b = theirs.value(row - 1).value(column - 1);
            cells += !b.isEmpty();
            if (!sameValue(a, b) && differ++ < 10)
                std::printf("# row %d column %d: ours \"%s\", LibreOffice's \"%s\"\n", row, column, qPrintable(a.left(60)), qPrintable(b.left(60)));
        }
    std::printf("libreoffice-xls-%d read in %.1f ms: %lld cells of LibreOffice's, %lld of ours, %lld differ\n", rows, best,
                qlonglong(cells), qlonglong(ours.cellCount()), qlonglong(differ));
    return differ == 0 && cells == ours.cellCount() ? 0 : 1;
}

// The cells of a sheet, to tell a damaged file read with cells changed.
QStringList cellsOf(const wb::Sheet& sheet) {
    QStringList out;
    for (int row = 1; row <= sheet.rowCount(); ++row)
        for (int column = 1; column <= 64; ++column)
            out << sheet.cell(row, column);
    return out;
}

// The offsets in the file of each record of its workbook stream, found by
// walking the stream and mapping each offset through the stream's sectors.
QList<qsizetype> recordOffsets(const QString& path, const QByteArray& file) {
    const wb::detail::CompoundFile compound(path, file);
    const std::optional<QByteArray> stream = compound.stream(QStringLiteral("Workbook"));
    if (!stream)
        return {};
    QList<qsizetype> inStream;
    for (qsizetype at = 0; at + 4 <= stream->size(); at += 4 + qFromLittleEndian<quint16>(stream->constData() + at + 2))
        inStream << at;
    // Each record's first 16 bytes found in the file (the fixtures keep their streams in order).
    QList<qsizetype> inFile;
    qsizetype from = 0;
    for (qsizetype at : inStream) {
        const QByteArray head = stream->mid(at, 16);
        const qsizetype found = file.indexOf(head, from);
        if (found >= 0) {
            inFile << found;
            from = found + 1;
        }
    }
    return inFile;
}

int damage() {
    const QDir fixtures(QStringLiteral(TOMEVALE_FIXTURES));
    QTemporaryDir dir;
    qint64 refused = 0, same = 0, changed = 0;
    for (const QString& name : fixtures.entryList({QStringLiteral("*.xls")}, QDir::Files, QDir::Name)) {
        QFile f(fixtures.filePath(name));
        f.open(QIODevice::ReadOnly);
        const QByteArray sound = f.readAll();
        const QStringList whole = cellsOf(wb::readActiveSheet(fixtures.filePath(name)));
        QList<QByteArray> mutants;
        QList<int> kinds;   // 0: a length, 1: zeros
        for (qsizetype at : recordOffsets(fixtures.filePath(name), sound)) {
            const quint16 length = qFromLittleEndian<quint16>(sound.constData() + at + 2);
            for (const int to : {0, length - 1, length + 1}) {
                if (to < 0 || to == length)
                    continue;
                QByteArray m = sound;
                qToLittleEndian<quint16>(quint16(to), m.data() + at + 2);
                mutants << m;
                kinds << 0;
            }
        }
        for (const int count : {64, 512})
            for (qsizetype at = 512; at + count <= sound.size(); at += 64) {
                QByteArray m = sound;
                m.replace(at, count, QByteArray(count, '\0'));
                mutants << m;
                kinds << 1;
            }
        qint64 r = 0, s = 0, c = 0, changedLengths = 0, lost = 0;
        const QString path = dir.filePath(QStringLiteral("damaged.xls"));
        for (qsizetype i = 0; i < mutants.size(); ++i) {
            QFile out(path);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(mutants[i]);
            out.close();
            try {
                const QStringList got = cellsOf(wb::readActiveSheet(path));
                if (got == whole) {
                    ++s;
                } else {
                    ++c;
                    changedLengths += kinds[i] == 0;
                    for (qsizetype k = 0; k < whole.size(); ++k)
                        if (!whole[k].isEmpty() && got.value(k).isEmpty()) {
                            ++lost;
                            break;
                        }
                }
            } catch (const AppError&) {
                ++r;
            }
        }
        std::printf("xls-damage %s files=%lld refused=%lld same=%lld changed=%lld (by a length %lld, by zeros %lld; "
                    "with a cell lost %lld)\n",
                    qPrintable(name), qlonglong(mutants.size()), qlonglong(r), qlonglong(s), qlonglong(c), qlonglong(changedLengths),
                    qlonglong(c - changedLengths), qlonglong(lost));
        refused += r;
        same += s;
        changed += c;
    }
    std::printf("xls-damage all refused=%lld same=%lld changed=%lld\n", qlonglong(refused), qlonglong(same), qlonglong(changed));
    return 0;
}

}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray("libreoffice");
    if (what == "damage")
        return damage();
    if (what == "libreoffice")
        return libreOffice(argc > 2 ? std::atoi(argv[2]) : 40000);
    std::fprintf(stderr, "usage: %s libreoffice [ROWS] | damage\n", argv[0]);
    return 2;
}
