// A report layout read as each print reads it, beside Qt's bare parse of the
// same text (QJsonDocument, which keeps no lines and checks no keys): the
// shipped slip, and texts a damaged or hostile data folder may hold (lists or
// objects nested 40 KB deep, a long key over thousands of keys), in time and
// in how far each raises the process's peak memory. Then 40 issue slips with
// the school's name at the largest size a layout may give it (the page's
// height), beside the same slips at the shipped size.
// build/bench/layout_read_bench
#include "BenchSupport.h"
#include "SchoolData.h"
#include "platform/report/LayoutFile.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "platform/system/AppError.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <cstdio>

namespace {

QByteArray shippedText(const QString& name) {
    QFile file(QStringLiteral(TOMEVALE_REPORTS "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no %s in %s\n", qPrintable(name), TOMEVALE_REPORTS);
        std::exit(2);
    }
    return file.readAll();
}

// A layout whose sections hold `text` after the usual head, so both parsers read it all.
QByteArray hostile(const char* what, int bytes) {
    const QByteArray head = "{\n \"name\": \"Slip\",\n \"sections\": [\n";
    QByteArray body;
    if (QByteArray(what) == "arrays") {
        body = QByteArray(bytes / 2, '[') + QByteArray(bytes / 2, ']');
    } else if (QByteArray(what) == "objects") {
        const int levels = bytes / 10;
        body = QByteArray("{\"objects\": [").repeated(levels) + QByteArray("]}").repeated(levels);
    } else {   // a key of half the text over an object of short keys
        body = "{\"" + QByteArray(bytes / 2, 'k') + "\": {";
        for (int i = 0; body.size() < bytes; ++i)
            body += "\"k" + QByteArray::number(i) + "\": 1, ";
        body += "\"end\": 1}}";
    }
    return head + body + "\n ]\n}\n";
}

void ours(const QByteArray& text) {
    try {
        report::parseLayout(text, QStringLiteral("Bench.rpt"));
    } catch (const AppError&) {
        // refused, as a hostile text should be
    }
}

void bare(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    (void)doc;
}

// The slip's rows as a print fills them: the school's heading and one issue each.
report::RowSource slipRows(const report::Layout& layout, int count) {
    const std::vector<bench::school::Copy> copies = bench::school::copies(count);
    const std::vector<bench::school::Member> members = bench::school::members(count, 5);
    report::RowSource rows(layout.fieldColumns());
    for (int i = 0; i < count; ++i) {
        QHash<QString, QVariant> row{{QStringLiteral("c1"), QStringLiteral("Saint Xavier's Higher Secondary School, Library")},
                                     {QStringLiteral("c2"), QStringLiteral("14 Station Road")},
                                     {QStringLiteral("c3"), QStringLiteral("Nashik")}};
        const QStringList columns = layout.fieldColumns();
        for (const QString& column : columns)
            if (!row.contains(column))
                row.insert(column, column.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)
                                       ? QVariant(i % 2 ? copies[size_t(i)].title : members[size_t(i)].name)
                                       : QVariant(i + 1));
        rows.addRow(row);
    }
    return rows;
}

double printSlips(const report::Layout& layout, int count) {
    return bench::bestOf(3, [&] {
        const report::Report slips(layout, slipRows(layout, count));
        for (int page = 0; page < slips.pageCount(); ++page)
            slips.pageImage(page, 150);
    });
}

}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"layout-read-issue-slip", shippedText(QStringLiteral("IssueSlip.rpt"))},
        {"layout-read-arrays-40KB", hostile("arrays", 40000)},
        {"layout-read-objects-40KB", hostile("objects", 40000)},
        {"layout-read-arrays-200KB", hostile("arrays", 200000)},
        {"layout-read-long-key-40KB", hostile("key", 40000)},
    };
    for (const auto& c : cases) {
        bench::line(c.name, bench::bestOf(5, [&] { ours(c.text); }), bench::bestOf(5, [&] { bare(c.text); }));
        const double oursMb = bench::peakGrowthMb([&] { ours(c.text); });
        const double bareMb = bench::peakGrowthMb([&] { bare(c.text); });
        bench::line((QByteArray(c.name) + "-peak").constData(), oursMb, bareMb, "MB", 1);
    }

    report::Layout slip = report::parseLayout(shippedText(QStringLiteral("IssueSlip.rpt")), QStringLiteral("IssueSlip.rpt"));
    const double shipped = printSlips(slip, 40);
    for (report::Section& section : slip.sections)
        for (report::ReportObject& o : section.objects)
            if (o.field.compare(QLatin1String("c1"), Qt::CaseInsensitive) == 0)
                o.fontSize = slip.pageSize.height() / 20;
    bench::line("slips-40-largest-font", printSlips(slip, 40), shipped);
    return 0;
}
