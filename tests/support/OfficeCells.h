#pragma once

// What LibreOffice reads in a workbook, to hold our reader to: LibreOffice
// converts the workbooks to flat OpenDocument files (many in one run), whose
// cells carry their kind and value beside the text they show, and a sheet of
// ours is compared with one of those cell by cell.
#include "platform/workbook/Sheet.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace office {

inline bool present() { return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(); }

struct Cell {
    QString type;    // office:value-type ("string", "float", "date", "time", "boolean" ...), or "error"
    QString value;   // the value of that kind as the file writes it (office:value, office:date-value ...)
    QString shown;   // the text the cell shows
};

struct Table {
    QString name;
    std::map<std::pair<int, int>, Cell> cells;   // by row and column, from 1; only cells with a value
    int lastColumn = 0;
};

// The tables of one flat OpenDocument spreadsheet; none when it cannot be read.
inline QList<Table> readFlat(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QList<Table> tables;
    int row = 0, column = 0;
    const auto number = [&](QLatin1StringView name) {
        const QString n = xml.attributes().value(name).toString();
        return n.isEmpty() ? 1 : n.toInt();
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.qualifiedName();
        if (name == u"table:table") {
            tables.append(Table{xml.attributes().value(QLatin1StringView("table:name")).toString(), {}, 0});
            row = 0;
        } else if (name == u"table:table-row" && !tables.isEmpty()) {
            // A repeated row holds no value but its style: only its count matters.
            row += 1;
            const int repeated = number(QLatin1StringView("table:number-rows-repeated"));
            column = 0;
            if (repeated > 1) {
                row += repeated - 1;
                xml.skipCurrentElement();
            }
        } else if ((name == u"table:table-cell" || name == u"table:covered-table-cell") && !tables.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            const int repeated = number(QLatin1StringView("table:number-columns-repeated"));
            Cell cell;
            cell.type = a.value(QLatin1StringView("calcext:value-type")) == u"error" ? QStringLiteral("error") : a.value(QLatin1StringView("office:value-type")).toString();
            // A boolean of a legacy file becomes the formula TRUE() or FALSE().
            const QStringView formula = a.value(QLatin1StringView("table:formula"));
            if (formula == u"of:=TRUE()" || formula == u"of:=FALSE()")
                cell.type = QStringLiteral("boolean");
            for (const char* attribute : {"office:value", "office:date-value", "office:time-value", "office:boolean-value",
                                          "office:string-value"})
                if (a.hasAttribute(QLatin1StringView(attribute)))
                    cell.value = a.value(QLatin1StringView(attribute)).toString();
            // The text shown: paragraphs one a line, spaces and tabs as the file marks them.
            QString shown;
            int depth = 0, paragraphs = 0;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    ++depth;
                    const QStringView inner = xml.qualifiedName();
                    if (inner == u"text:p" && paragraphs++ > 0)
                        shown += QLatin1Char('\n');
                    else if (inner == u"text:s")
                        shown += QString(number(QLatin1StringView("text:c")), QLatin1Char(' '));
                    else if (inner == u"text:tab")
                        shown += QLatin1Char('\t');
                    else if (inner == u"text:line-break")
                        shown += QLatin1Char('\n');
                    else if (inner == u"office:annotation") {
                        xml.skipCurrentElement();
                        --depth;
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    if (depth-- == 0)
                        break;
                } else if (token == QXmlStreamReader::Characters && depth > 0) {
                    shown += xml.text();
                }
            }
            cell.shown = shown;
            for (int i = 0; i < repeated; ++i) {
                ++column;
                if (!cell.type.isEmpty() && column <= wb::MaxColumns) {
                    tables.last().cells[{row, column}] = cell;
                    tables.last().lastColumn = std::max(tables.last().lastColumn, column);
                }
            }
        }
    }
    return xml.hasError() ? QList<Table>{} : tables;
}

// LibreOffice's reading of each workbook of `paths`, in one run of it, its
// files kept in `folder`. A workbook it could not read has no tables.
inline QList<QList<Table>> read(const QStringList& paths, const QString& folder) {
    // Copies of the workbooks under names of their own: "books.xls" and
    // "books.xlsx" would both convert to "books.fods".
    const QString in = folder + QStringLiteral("/in"), out = folder + QStringLiteral("/out");
    QDir().mkpath(in);
    QStringList copies;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        copies << QStringLiteral("%1/%2-%3").arg(in).arg(i).arg(QFileInfo(paths[i]).fileName().replace(QLatin1Char(' '), QLatin1Char('-')));
        QFile::remove(copies.last());
        QFile::copy(paths[i], copies.last());
    }
    QProcess soffice;
    // A profile of its own: the person's (or another test's) LibreOffice is never touched.
    soffice.start(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=")
                                                             + QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString(),
                                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                         QStringLiteral("fods"), QStringLiteral("--outdir"), out}
                                                 + copies);
    // Only a hung program takes this long; a loaded machine takes seconds.
    if (!soffice.waitForFinished(600000)) {
        soffice.kill();
        soffice.waitForFinished();
    }
    QList<QList<Table>> all;
    for (const QString& copy : copies)
        all.append(readFlat(out + QLatin1Char('/') + QFileInfo(copy).completeBaseName() + QStringLiteral(".fods")));
    return all;
}

// How our cell differs from LibreOffice's, or nothing when both hold the same
// value: a text the same text, a number the same number (ours shows at most 15
// digits), a date the same day (ours "dd-MM-yyyy"), a time the same second of
// the day (ours "hh:mm:ss"), a boolean "TRUE" or "FALSE", an error its name.
inline std::optional<QString> difference(const QString& ours, const Cell* theirs) {
    const auto differs = [&](const QString& what) { return std::optional<QString>(QStringLiteral("ours \"%1\", LibreOffice's %2").arg(ours.left(80), what)); };
    if (!theirs)
        return ours.isEmpty() ? std::nullopt : differs(QStringLiteral("none"));
    const QString& type = theirs->type;
    if (type == u"string" || type == u"error") {
        const QString& text = type == u"string" && !theirs->value.isNull() ? theirs->value : theirs->shown;
        return ours == text ? std::nullopt : differs(QStringLiteral("\"%1\" (%2 characters against %3)").arg(text.left(80)).arg(text.size()).arg(ours.size()));
    }
    if (type == u"boolean")
        return ours == (theirs->value == u"true" || theirs->value == u"1" ? u"TRUE" : u"FALSE") ? std::nullopt : differs(QStringLiteral("boolean ") + theirs->value);
    if (type == u"date") {
        const QDate day = QDate::fromString(theirs->value.left(10), Qt::ISODate);
        return ours == day.toString(QStringLiteral("dd-MM-yyyy")) ? std::nullopt : differs(QStringLiteral("date ") + theirs->value);
    }
    if (type == u"time") {
        static const QRegularExpression duration(QStringLiteral("^(-)?PT(\\d+)H(\\d+)M([\\d.]+)S$"));
        const auto m = duration.match(theirs->value);
        if (!m.hasMatch())
            return differs(QStringLiteral("time ") + theirs->value);
        const qint64 seconds = std::llround(m.captured(2).toLongLong() * 3600.0 + m.captured(3).toInt() * 60 + m.captured(4).toDouble());
        const qint64 day = ((seconds % 86400) + 86400) % 86400;
        const QString text = QStringLiteral("%1:%2:%3").arg(day / 3600, 2, 10, QLatin1Char('0')).arg(day / 60 % 60, 2, 10, QLatin1Char('0')).arg(day % 60, 2, 10, QLatin1Char('0'));
        return ours == text || (m.captured(1) == u"-" && ours.isEmpty()) ? std::nullopt : differs(QStringLiteral("time ") + theirs->value);
    }
    // A number of any format (float, percentage, currency).
    if (ours == theirs->shown)
        return std::nullopt;
    bool oursIsNumber = false, theirsIsNumber = false;
    const double a = ours.toDouble(&oursIsNumber), b = theirs->value.toDouble(&theirsIsNumber);
    if (oursIsNumber && theirsIsNumber && std::abs(a - b) <= 1e-14 * std::max(std::abs(a), std::abs(b)))
        return std::nullopt;
    return differs(QStringLiteral("number ") + theirs->value);
}

// Where `ours` differs from LibreOffice's `theirs`, at most `most` places
// named; empty when every cell holds the same value.
inline QStringList differences(const wb::Sheet& ours, const Table& theirs, int most = 20) {
    QStringList found;
    const auto note = [&](const QString& what) {
        if (found.size() < most)
            found << what;
    };
    int lastRow = ours.rowCount();
    if (!theirs.cells.empty())
        lastRow = std::max(lastRow, theirs.cells.rbegin()->first.first);
    // A column past LibreOffice's last, for a cell only ours holds.
    const int lastColumn = std::min(theirs.lastColumn + 1, wb::MaxColumns);
    qsizetype oursInRange = 0;
    for (int row = 1; row <= lastRow; ++row)
        for (int column = 1; column <= lastColumn; ++column) {
            const QString text = ours.cell(row, column);
            if (!text.isEmpty() || ours.number(row, column))
                ++oursInRange;
            const auto at = theirs.cells.find({row, column});
            if (const auto d = difference(text, at == theirs.cells.end() ? nullptr : &at->second))
                note(QStringLiteral("row %1 column %2: %3").arg(row).arg(column).arg(*d));
        }
    if (ours.cellCount() != oursInRange)
        note(QStringLiteral("ours holds %1 cells past LibreOffice's last column").arg(ours.cellCount() - oursInRange));
    return found;
}

}
